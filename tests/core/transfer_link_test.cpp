/*
 * Checks the rules of the serial link that need no open port: the OPEN text for the pocket
 * computer, the end code, the baud rate, the parity, the connection test and the pacing of writes.
 * The functions get plain values and return their answer, so each test is a table or a few direct
 * calls. The end code has three separate checks, for what the dialog takes, what can be used and
 * which byte it means, and they don't agree on every text.
 */
#include "transfer/line_end.h"
#include "transfer/link_rules.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace kx {
namespace {

TEST(TransferOpenText, MatchesTheLinkSettings) {
    struct Case {
        std::string_view baud, parity, dataBits, stopBits, crtyp, endCode;
        std::string_view expected;
    };
    // The fields keep their places: when no line-end letter is shown, its field stays empty
    // between two commas. The end code is copied as typed, so "26" and "&F" are neither converted
    // nor padded.
    const std::array cases = {
        Case{"1200", "N", "8", "1", "C", "&1A", R"(OPEN "1200,N,8,1,A,C,&1A")"},
        Case{"1200", "N", "8", "1", "I", "&1A", R"(OPEN "1200,N,8,1,A,,&1A")"},
        Case{"1200", "N", "8", "1", "L", "&1A", R"(OPEN "1200,N,8,1,A,L,&1A")"},
        Case{"9600", "E", "7", "2", "F", "&0D", R"(OPEN "9600,E,7,2,A,F,&0D")"},
        Case{"300", "O", "8", "2", "C", "26", R"(OPEN "300,O,8,2,A,C,26")"},
        Case{"4800", "N", "8", "1", "C", "&F", R"(OPEN "4800,N,8,1,A,C,&F")"},
        // While a reception into the editor runs the letter is not one the
        // pocket computer knows: none is shown rather than "E".
        Case{"1200", "N", "8", "1", "E", "&1A", R"(OPEN "1200,N,8,1,A,,&1A")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        LinkSettings link;
        link.Baudrate = c.baud;
        link.Parity = c.parity;
        link.Datenbits = c.dataBits;
        link.Stoppbits = c.stopBits;
        link.Crtyp = c.crtyp;
        link.Endcode = c.endCode;
        EXPECT_EQ(openText(link), c.expected);
    }
}

TEST(TransferOpenText, StartValues) {
    // Settings nobody has changed must already give a complete OPEN text.
    EXPECT_EQ(openText(LinkSettings{}), "OPEN \"1200,N,8,1,A,C,&1A\"");
}

TEST(TransferEndCode, DialogValidation) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    // Two forms are valid: & with one or two capital hex digits, or a decimal number from 0 to 255
    // without sign or blank. Leading zeros are allowed, as in 007. The long number must fail and
    // not wrap into the range.
    const std::array cases = {
        Case{"&1A", true},  Case{"&F", true},    Case{"&00", true},  Case{"&FF", true},
        Case{"255", true},  Case{"0", true},     Case{"26", true},   Case{"007", true},
        Case{"&1a", false}, Case{"&f", false},   Case{"256", false}, Case{"", false},
        Case{"&", false},   Case{"&123", false}, Case{"&G", false},  Case{"-1", false},
        Case{" 5", false},  Case{"1A", false},   Case{"&&1", false}, Case{"99999999999", false},
        Case{"+5", false},  Case{"5 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(isValidEndCode(c.text), c.valid);
    }
}

TEST(TransferEndCode, UsableCodesNameAByte) {
    struct Case {
        std::string_view text;
        bool usable;
    };
    // Stricter than the dialog check: two digits at most, with or without &. 255 is valid in the
    // dialog but not usable here, because its digits are read as hexadecimal and 255 is then more
    // than a byte. Letters need the &, so 1A fails.
    const std::array cases = {
        Case{"&00", true}, Case{"&FF", true},  Case{"&1A", true},  Case{"26", true},
        Case{"99", true},  Case{"0", true},    Case{"255", false}, Case{"100", false},
        Case{"ZZ", false}, Case{"&ZZ", false}, Case{"&1a", false}, Case{"&100", false},
        Case{"", false},   Case{"&", false},   Case{"1A", false},  Case{"-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(isUsableEndCode(c.text), c.usable);
    }
}

TEST(TransferEndCode, ByteIsTheHexadecimalReading) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> byte;
    };
    // The & makes no difference to the value: 26 is read as hex 26, which is 38, and not as
    // decimal 26.
    const std::array cases = {
        Case{"&1A", 26},
        Case{"26", 38}, // the digits are read as hexadecimal
        Case{"&F", 15},
        Case{"&FF", 255},
        Case{"0", 0},
        Case{"99", 0x99},
        // 0x255 is no byte: nothing rather than a truncated wrong byte.
        Case{"255", std::nullopt},
        Case{"&", std::nullopt},
        Case{"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(endCodeByte(c.text), c.byte);
    }
}

TEST(TransferBaudRate, ValueOfTheText) {
    struct Case {
        std::string_view text;
        std::optional<std::int32_t> value;
    };
    // The range is 50 to 115200, both included, and the whole text must be digits: "12a" isn't cut
    // to 12. Numbers too large for 32 bits give nothing and don't wrap into the range.
    const std::array cases = {
        Case{"1200", 1200},
        Case{"4800", 4800},
        Case{"115200", 115200},
        Case{"50", 50},
        Case{"2400", 2400},
        Case{"19200", 19200},
        // Outside what the machines' lines and the ports use.
        Case{"49", std::nullopt},
        Case{"5", std::nullopt},
        Case{"1", std::nullopt},
        Case{"115201", std::nullopt},
        Case{"230400", std::nullopt},
        Case{"2147483648", std::nullopt},
        Case{"abc-5", std::nullopt},
        Case{"", std::nullopt},
        Case{"0", std::nullopt},
        Case{"12a", std::nullopt},
        Case{"-300", std::nullopt},
        Case{" 300", std::nullopt},
        Case{"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(baudRateValue(c.text), c.value);
    }
}

TEST(TransferBaudRate, DialogButton) {
    EXPECT_EQ(baudButtonIndex("300"), 0);
    EXPECT_EQ(baudButtonIndex("600"), 1);
    EXPECT_EQ(baudButtonIndex("1200"), 2);
    EXPECT_EQ(baudButtonIndex("9600"), 3);
    // Index 4 belongs to 4800 and is also the answer for a text that matches no button. The text
    // is compared, not its value, so "01200" doesn't find the button of 1200.
    EXPECT_EQ(baudButtonIndex("4800"), 4);
    EXPECT_EQ(baudButtonIndex("01200"), 4);
    EXPECT_EQ(baudButtonIndex(""), 4);
}

TEST(TransferParity, FromTheDialog) {
    struct Case {
        bool checked, even, odd;
        std::string_view parity;
    };
    // The even and odd choices count only while parity is checked. Checked with neither chosen
    // gives N.
    const std::array cases = {
        Case{false, false, false, "N"}, Case{false, true, false, "N"},
        Case{false, false, true, "N"},  Case{true, true, false, "E"},
        Case{true, false, true, "O"},   Case{true, false, false, "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checked << c.even << c.odd);
        EXPECT_EQ(parityFromDialog(c.checked, c.even, c.odd), c.parity);
    }
}

TEST(TransferConnectionTest, SendsTestAndTheLineEnd) {
    EXPECT_EQ(connectionTestBytes("C"), "TEST\r");
    EXPECT_EQ(connectionTestBytes("L"), "TEST\n");
    EXPECT_EQ(connectionTestBytes("F"), "TEST\r\n");
    EXPECT_EQ(connectionTestBytes("I"), "TEST");
}

TEST(TransferByteWriter, PauseOnlyAfterLineEndsWithoutCts) {
    struct Case {
        std::uint8_t byte;
        bool cts;
        bool pause;
    };
    // The pause gives the receiver time to deal with a finished line. With CTS the receiver can
    // hold the sender back itself, so no pause is made even after a line end.
    const std::array cases = {
        Case{13, false, true}, Case{10, false, true}, Case{'A', false, false},
        Case{13, true, false}, Case{10, true, false}, Case{'A', true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.byte) << " cts " << c.cts);
        EXPECT_EQ(pausesAfter(c.byte, c.cts), c.pause);
    }
}

TEST(TransferByteWriter, StallMeansMoreThanOneSecond) {
    using std::chrono::milliseconds;
    EXPECT_FALSE(isStalledWrite(milliseconds(5)));
    // The limit itself is no stall: exactly 1000 ms still passes, and only a longer write counts.
    EXPECT_FALSE(isStalledWrite(milliseconds(1000)));
    EXPECT_TRUE(isStalledWrite(milliseconds(1010)));
    EXPECT_TRUE(isStalledWrite(milliseconds(1100)));
}

} // namespace
} // namespace kx
