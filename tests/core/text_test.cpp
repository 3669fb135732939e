/*
 * Checks the small text helpers: splitting and joining lines, converting between code page 1252
 * and UTF-8, filtering characters and reading numbers. Most tests run a table of inputs with
 * expected results. Where two functions are inverses, the output of one also goes into the other.
 * The number readers return -1 for a failure, which is also a possible value, so a caller can't
 * tell the two apart by the result.
 */
#include "text/cp1252.h"
#include "text/filters.h"
#include "text/lines.h"
#include "text/number_literal.h"

#include <gtest/gtest.h>

#include <array>

namespace kx {
namespace {

TEST(Lines, SplitsAtEveryKindOfBreak) {
    struct Case {
        std::string_view text;
        std::vector<std::string> lines;
    };
    // A break ends a line and doesn't open another, so a final CR LF adds no empty line, while a
    // lone one gives one empty line. CR LF counts as one break, but LF CR as two: "A\n\r" gives A
    // and an empty line.
    const std::array cases = {
        Case{"", {}},
        Case{"A", {"A"}},
        Case{"A\r\nB\r\n", {"A", "B"}},
        Case{"A\r\nB", {"A", "B"}},
        Case{"A\nB\rC\r\nD", {"A", "B", "C", "D"}},
        Case{"A\n\nB", {"A", "", "B"}},
        Case{"\r\n", {""}},
        Case{"A\r\r\nB", {"A", "", "B"}},
        Case{"A\n\r", {"A", ""}},
    };
    for (const auto& c : cases) {
        // Prints the breaks as escapes, so the cases can be told apart in the output.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(splitLines(c.text), c.lines);
    }
}

TEST(Lines, JoinEndsEveryLineWithCrLf) {
    EXPECT_EQ(joinLines({}), "");
    EXPECT_EQ(joinLines({"A"}), "A\r\n");
    EXPECT_EQ(joinLines({"A", "", "B"}), "A\r\n\r\nB\r\n");
    EXPECT_EQ(splitLines(joinLines({"x", "", "y"})), (std::vector<std::string>{"x", "", "y"}));
}

TEST(Cp1252, DecodesTheHighControlsAndLatin1) {
    EXPECT_EQ(cp1252ToUtf8("\x80\x9f\xe4\xdf"), "\u20ac\u0178\u00e4\u00df");
    EXPECT_EQ(cp1252ToUtf8("plain"), "plain");
    // Undefined bytes survive a round trip.
    const std::string undefined = "\x81\x8d\x8f\x90\x9d";
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(undefined)).bytes, undefined);
}

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    // The counter is an int because an 8-bit one would never reach 256. The zero byte is included,
    // so the converters must go by length.
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const Cp1252Encoding back = utf8ToCp1252(cp1252ToUtf8(all));
    EXPECT_TRUE(back.lossless());
    EXPECT_EQ(back.bytes, all);
}

TEST(Cp1252, ReportsWhatTheCodePageCannotHold) {
    const Cp1252Encoding result = utf8ToCp1252("A\u03a9B\U0001F600");
    // One question mark stands for each character, not each byte: the omega has two bytes in UTF-8
    // and the emoji four. The characters lost are listed in text order.
    EXPECT_EQ(result.bytes, "A?B?");
    EXPECT_EQ(result.unmappable, (std::vector<char32_t>{0x03A9, 0x1F600}));
    EXPECT_FALSE(result.lossless());

    const Cp1252Encoding broken = utf8ToCp1252("A\xC3");
    EXPECT_TRUE(broken.invalidUtf8);
    EXPECT_EQ(broken.bytes, "A?");
    EXPECT_TRUE(utf8ToCp1252("\xED\xA0\x80").invalidUtf8); // a surrogate
    EXPECT_TRUE(utf8ToCp1252("\xC0\x80").invalidUtf8);     // overlong
}

TEST(Filters, KeepOnlyTheirCharacters) {
    EXPECT_EQ(nurzahlen("a1-2 b3"), "123");
    // Only capital A to F count as hex digits, so the small a is dropped.
    EXPECT_EQ(nurhex("&h1aF9g"), "1F9");
    EXPECT_EQ(nurbin("b1021 0"), "1010");
    EXPECT_EQ(nurzahlen(""), "");
}

TEST(Filters, HexconvReadsTheHexDigitsLeft) {
    struct Case {
        std::string_view text;
        std::int32_t value;
    };
    // Other characters are skipped, so "1a" reads as 1. Only the low 32 bits remain: 123456789
    // loses its leading 1, and FFFFFFFF gives the same -1 as a text without digits.
    const std::array cases = {
        Case{"&1A", 26},        Case{"1A", 26},           Case{"1a", 1},
        Case{"", -1},           Case{"xyz", -1},          Case{"&H4000", 16384},
        Case{"FFFFFFFF", -1},   Case{"80000000", INT32_MIN}, Case{"123456789", 0x23456789},
        Case{"7FFFFFFF", INT32_MAX}, Case{"0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(hexconv(c.text), c.value);
    }
}

TEST(NumberLiteral, ParsesEveryForm) {
    struct Case {
        std::string_view word;
        std::int32_t value;
    };
    // The prefixes differ at the edges. H, & and B alone give 0, but $, 0X and D alone give -1. H
    // and B keep the low 32 bits, so H100000005 is 5, while $ and decimal numbers beyond the int32
    // range give -1. A sign may stand before the prefix, as in -$10, or after D.
    const std::array cases = {
        Case{"&1F", 31},        Case{"H1F", 31},         Case{"$1F", 31},
        Case{"X1F", 31},        Case{"0X1F", 31},        Case{"0x1f", 31},
        Case{"&H1F", -1},       Case{"&1f", -1},         Case{"B101", 5},
        Case{"B102", -1},       Case{"D12", 12},         Case{"12", 12},
        Case{"H", 0},           Case{"&", 0},            Case{"B", 0},
        Case{"D", -1},          Case{"", -1},            Case{"H100000005", 5},
        Case{"+7", 7},          Case{"-7", -7},          Case{"D-7", -7},
        Case{"-$10", -16},      Case{"2147483647", INT32_MAX}, Case{"2147483648", -1},
        Case{"-2147483648", INT32_MIN}, Case{"$7FFFFFFF", INT32_MAX}, Case{"$80000000", -1},
        Case{"12A", -1},        Case{"1,2", -1},         Case{"+", -1},
        Case{"$", -1},          Case{"0X", -1},          Case{"START", -1},
        Case{"B11100000000000000000000000000000101", 5}, Case{"00012", 12},
        Case{"99999999999999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(ParseNumber(c.word), c.value);
    }
}

TEST(NumberLiteral, ByteAndWordRanges) {
    struct Case {
        std::string_view word;
        bool byte;
        bool word16;
    };
    // The limits are 255 and 65535, both included. A negative number and a word that is no number
    // fail both checks.
    const std::array cases = {
        Case{"0", true, true},       Case{"255", true, true},   Case{"&FF", true, true},
        Case{"256", false, true},    Case{"65535", false, true}, Case{"65536", false, false},
        Case{"-1", false, false},    Case{"X", false, false},   Case{"&FFFF", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(IsByteValue(c.word), c.byte);
        EXPECT_EQ(IsWordValue(c.word), c.word16);
    }
}

} // namespace
} // namespace kx
