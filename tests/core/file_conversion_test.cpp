/*
 * Checks the conversions between raw bytes and lists with one number per line. The table tests
 * send their rows through convertCodeFile and compare either the output or the line, text and
 * reason of a refusal. The round trip feeds the result of one conversion to the next, so the lists
 * the code writes are also tested as lists it reads.
 */
#include "tools/file_conversion.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kx {
namespace {

using F = FileConversion;

struct Case {
    F conversion;
    std::string_view input;
    std::string_view output;
};

TEST(FileConversion, ConvertsEveryLineOrByte) {
    using namespace std::string_view_literals;
    // The sv suffix carries the length, so a row such as 00 FF is not cut at its zero byte.
    // Results in bytes or hexadecimal keep the low 8 bits: 300 - 256 = 44 = 2C, and -1 becomes FF.
    // HexToDec keeps all 32 bits, so FFFFFFFF gives 4294967295.
    static constexpr std::array kCases{
        Case{F::BinToDec, "\x02\x05\x37"sv, "2\r\n5\r\n55\r\n"sv},
        Case{F::BinToHex, "\x02\x05\x37"sv, "02\r\n05\r\n37\r\n"sv},
        Case{F::BinToDec, "\x00\xFF"sv, "0\r\n255\r\n"sv},
        Case{F::BinToHex, "\x00\xAB"sv, "00\r\nAB\r\n"sv},
        Case{F::BinToDec, ""sv, ""sv},
        Case{F::DecToBin, "300\r\n"sv, "\x2C"sv},
        Case{F::DecToBin, "2\r\n5\r\n55"sv, "\x02\x05\x37"sv},
        Case{F::DecToBin, " -1 \n$41\r0x42\r\n"sv, "\xFF\x41\x42"sv},
        Case{F::DecToHex, "300\r\n"sv, "2C\r\n"sv},
        Case{F::DecToHex, "  65 rest\r\n-1\r\n"sv, "41\r\nFF\r\n"sv},
        Case{F::DecToHex, "1000000000000000000000\r\n"sv, "00\r\n"sv},
        Case{F::HexToBin, "02\r\n05\r\n37\r\nFF\r\nab\r\n"sv, "\x02\x05\x37\xFF\xAB"sv},
        Case{F::HexToBin, "&41\r\n$142\r\n0X43\r\n"sv, "\x41\x42\x43"sv},
        Case{F::HexToDec, "02\r\n2C\r\nFFFFFFFF\r\n"sv, "2\r\n44\r\n4294967295\r\n"sv},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.input));
        const FileConversionResult r = convertCodeFile(c.conversion, c.input);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(r.output, c.output);
    }
}

TEST(FileConversion, NamesTheFirstLineItCannotRead) {
    struct Bad {
        F conversion;
        std::string_view input;
        std::size_t line;
        std::string_view text;
    };
    // Lines count from 1, and an empty one is an error rather than skipped. Nine hexadecimal
    // digits are refused, while the eight of FFFFFFFF are still read in the table above.
    static constexpr std::array kCases{
        Bad{F::DecToBin, "1\r\n\r\n3\r\n", 2, ""},
        Bad{F::DecToBin, "1\r\n2x\r\n", 2, "2x"},
        Bad{F::DecToBin, "9999999999\r\n", 1, "9999999999"},
        Bad{F::DecToHex, "12\r\nabc\r\n", 2, "abc"},
        Bad{F::HexToBin, "0A\r\n0G\r\n", 2, "0G"},
        Bad{F::HexToDec, "123456789\r\n", 1, "123456789"},
        Bad{F::HexToDec, "&\r\n", 1, "&"},
    };
    for (const Bad& c : kCases) {
        SCOPED_TRACE(std::string(c.input));
        const FileConversionResult r = convertCodeFile(c.conversion, c.input);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.lineText, c.text);
        EXPECT_FALSE(r.reason.empty());
        EXPECT_TRUE(r.output.empty());
    }
}

TEST(FileConversion, RoundTripsKeepEveryByte) {
    std::string bytes;
    for (int k = 0; k < 256; ++k) {
        // Runs from 255 down to 0, so CR, LF and the zero byte all occur as data.
        bytes.push_back(static_cast<char>(255 - k));
    }
    struct Trip {
        F there;
        F back;
    };
    static constexpr std::array kTrips{Trip{F::BinToDec, F::DecToBin},
                                       Trip{F::BinToHex, F::HexToBin}};
    for (const Trip& t : kTrips) {
        const FileConversionResult list = convertCodeFile(t.there, bytes);
        ASSERT_TRUE(list.ok);
        const FileConversionResult again = convertCodeFile(t.back, list.output);
        ASSERT_TRUE(again.ok) << again.reason;
        EXPECT_EQ(again.output, bytes);
    }
    // Going through the other list form must give the same text as converting the bytes directly.
    const FileConversionResult hex = convertCodeFile(F::BinToHex, bytes);
    const FileConversionResult dec = convertCodeFile(F::HexToDec, hex.output);
    const FileConversionResult dec2 = convertCodeFile(F::BinToDec, bytes);
    EXPECT_EQ(dec.output, dec2.output);
    const FileConversionResult hex2 = convertCodeFile(F::DecToHex, dec2.output);
    EXPECT_EQ(hex2.output, hex.output);
}

TEST(FileConversion, KnowsItsCommandLineNames) {
    EXPECT_EQ(fileConversionNamed("bin2dec"), F::BinToDec);
    EXPECT_EQ(fileConversionNamed("hex2dec"), F::HexToDec);
    EXPECT_EQ(fileConversionNamed("dec2hex"), F::DecToHex);
    // An unknown name gives no value instead of some default conversion.
    EXPECT_EQ(fileConversionNamed("bin2bin"), std::nullopt);
}

} // namespace
} // namespace kx
