/*
 * Checks the conversions between a picture of 64 column bytes and its text forms: typed text,
 * hexadecimal or decimal, and a file with one decimal number per line. Tables feed
 * parseGraphicText and parseGraphicFile and compare the bytes or, for a refused file, its line and
 * reason. Other tests pass what graphicText and graphicFileText write back to the matching parser.
 * The two parsers differ in strictness: typed text turns a decimal field it cannot read into 0,
 * while a file with such a line is refused.
 */
#include "tools/graphic_designer.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using kx::GraphicBytes;

// Columns that are not listed stay 0 because the array starts value-initialised. A column must lie
// in 0 to 63, since the index is not checked.
GraphicBytes bytesWith(std::initializer_list<std::pair<int, std::uint8_t>> set) {
    GraphicBytes bytes{};
    for (const auto& [column, value] : set) {
        bytes[static_cast<std::size_t>(column)] = value;
    }
    return bytes;
}

// Row 0 is the lowest bit, so 0x01 is the top pixel of a column and 0x80 the bottom one.
bool pixel(const GraphicBytes& bytes, int column, int row) {
    return ((bytes[static_cast<std::size_t>(column)] >> row) & 1) != 0;
}

struct TextCase {
    const char* name;
    std::string text;
    bool decimal;
    // No value means that the text leaves the picture as it is, which differs from a picture of
    // zeros.
    std::optional<GraphicBytes> expected;
};

TEST(GraphicDesigner, TypedTextGivesTheseBytes) {
    // Hexadecimal text is read in pairs, one per column: in G1zZ the G counts as 0, so the first
    // pair gives 01. With 126 zeros before 12F, characters 127 and 128 form column 63 = 12 and the
    // F is past the limit. Decimal fields keep their place even when invalid: in ",x,5,3 " the 5
    // lands in column 2, and the 3 with a blank after it counts as 0. 4294967297 is invalid and
    // gives 0, not its low byte 1.
    const std::array<TextCase, 20> cases{{
        {"FF then zeros: black first column", "FF" + std::string(126, '0'), false,
         bytesWith({{0, 0xFF}})},
        {"01 alone: top-left pixel", "01", false, bytesWith({{0, 0x01}})},
        {"80: bottom pixel of column 0", "80", false, bytesWith({{0, 0x80}})},
        {"lower case ff", "ff", false, bytesWith({{0, 0xFF}})},
        {"mixed case pairs", "aB0c", false, bytesWith({{0, 0xAB}, {1, 0x0C}})},
        {"odd length drops the last digit", "12F", false, bytesWith({{0, 0x12}})},
        {"other characters count as 0", "G1zZ", false, bytesWith({{0, 0x01}})},
        {"only the first 128 characters", std::string(128, '0') + "FF", false, GraphicBytes{}},
        {"129 characters: the odd one is past the limit", std::string(126, '0') + "12F", false,
         bytesWith({{63, 0x12}})},
        {"single hex character: no change", "F", false, std::nullopt},
        {"empty hex text: no change", "", false, std::nullopt},
        {"decimal 1,2,3", "1,2,3", true, bytesWith({{0, 1}, {1, 2}, {2, 3}})},
        {"decimal 300 keeps the low 8 bits", "300", true, bytesWith({{0, 44}})},
        {"decimal -1 gives 255", "-1", true, bytesWith({{0, 255}})},
        {"leading blanks allowed", " 7,  8", true, bytesWith({{0, 7}, {1, 8}})},
        {"empty and invalid fields count", ",x,5,3 ", true, bytesWith({{2, 5}})},
        {"decimal empty text: no change", "", true, std::nullopt},
        {"outside 32 bits is invalid", "4294967297,2147483647,-2147483648", true,
         bytesWith({{1, 0xFF}, {2, 0}})},
        {"hex text read as decimal", "0A", true, bytesWith({{0, 0}})},
        {"decimal text read as hex", "10,", false, bytesWith({{0, 0x10}})},
    }};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GraphicBytes> got = kx::parseGraphicText(c.text, c.decimal);
        // Stops the test on a mismatch, so that below a present result always has an expected
        // picture to compare with.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

TEST(GraphicDesigner, MoreThan64DecimalValuesUseTheFirst64) {
    std::string text;
    for (int i = 1; i <= 70; ++i) {
        // Column i must hold i + 1, so 65 to 70 are dropped and neither wrap round to column 0 nor
        // make the text invalid.
        text += std::to_string(i) + ",";
    }
    const auto got = kx::parseGraphicText(text, true);
    ASSERT_TRUE(got);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ((*got)[static_cast<std::size_t>(i)], i + 1) << i;
    }
}

TEST(GraphicDesigner, PixelsFollowTheBits) {
    // 2 is binary 10, so column 1 has row 1 set and row 0 clear; 3 sets both rows of column 2.
    const auto got = kx::parseGraphicText("1,2,3", true);
    ASSERT_TRUE(got);
    EXPECT_TRUE(pixel(*got, 0, 0));
    EXPECT_FALSE(pixel(*got, 0, 1));
    EXPECT_TRUE(pixel(*got, 1, 1));
    EXPECT_FALSE(pixel(*got, 1, 0));
    EXPECT_TRUE(pixel(*got, 2, 0));
    EXPECT_TRUE(pixel(*got, 2, 1));
    for (int column = 3; column < 64; ++column) {
        EXPECT_EQ((*got)[static_cast<std::size_t>(column)], 0) << column;
    }
}

TEST(GraphicDesigner, TextOfBytes) {
    const GraphicBytes bytes = bytesWith({{0, 0x0A}, {1, 0xFF}, {63, 0x80}});
    const std::string hex = kx::graphicText(bytes, false);
    // 64 bytes at two digits each; a byte below 10h needs its leading zero, or the pairs after it
    // would shift.
    EXPECT_EQ(hex.size(), 128u);
    EXPECT_EQ(hex.substr(0, 4), "0AFF");
    EXPECT_EQ(hex.substr(126), "80");
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // Switching to decimal renders the same picture: "0A" becomes 10 then 63 values.
    const std::string dec = kx::graphicText(bytes, true);
    EXPECT_EQ(dec.substr(0, 7), "10,255,");
    // 63 commas separate 64 values, so none follows the last one.
    EXPECT_EQ(std::count(dec.begin(), dec.end(), ','), 63);
    EXPECT_EQ(dec.substr(dec.size() - 4), ",128");
    EXPECT_EQ(dec.find(' '), std::string::npos);
}

TEST(GraphicDesigner, TextRoundTripsInBothForms) {
    GraphicBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The factor 37 is odd, so the 64 values all differ modulo 256 and a swapped or lost
        // column shows up.
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    for (const bool decimal : {false, true}) {
        SCOPED_TRACE(decimal);
        const auto back = kx::parseGraphicText(kx::graphicText(bytes, decimal), decimal);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
    }
}

TEST(GraphicDesigner, FileHas64CrLfLinesAndReadsBack) {
    GraphicBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Falls from 255 to 255 - 63 * 3 = 66, so the first line is known to be 255.
        bytes[i] = static_cast<std::uint8_t>(255 - i * 3);
    }
    const std::string file = kx::graphicFileText(bytes);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 64);
    EXPECT_EQ(file.substr(0, 5), "255\r\n");
    EXPECT_EQ(file.find("\n\n"), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    const kx::GraphicFileResult back = kx::parseGraphicFile(file);
    ASSERT_TRUE(back.ok) << back.reason;
    EXPECT_EQ(back.bytes, bytes);
}

// Line i + 1 holds the value i, so 64 lines give the bytes 0 to 63.
std::string lines(int count, const std::string& ending = "\r\n") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::to_string(i) + ending;
    }
    return text;
}

struct FileCase {
    const char* name;
    std::string text;
    int badLine; // 0 when the file reads
    const char* reasonPart;
};

TEST(GraphicDesigner, FileReadingNamesTheLineAndWhy) {
    std::string badLine10 = lines(64);
    badLine10.replace(badLine10.find("9\r\n"), 1, "nine");
    std::string emptyLine3 = lines(64);
    emptyLine3.replace(emptyLine3.find("2\r\n"), 1, "");
    const std::array<FileCase, 12> cases{{
        {"64 CR LF lines", lines(64), 0, ""},
        {"LF lines", lines(64, "\n"), 0, ""},
        {"CR lines", lines(64, "\r"), 0, ""},
        {"byte-order mark", "\xEF\xBB\xBF" + lines(64), 0, ""},
        {"CR lines, one empty", "0\r\r" + lines(62, "\r"), 2, "empty"},
        {"no line end after the last", lines(63) + "63", 0, ""},
        {"lines after the 64th are not read", lines(64) + "junk\r\n", 0, ""},
        {"too short", lines(20), 21, "64 lines"},
        {"empty file", "", 1, "64 lines"},
        {"not a number", badLine10, 10, "\"nine\""},
        {"empty line", emptyLine3, 3, "empty"},
        {"huge number", "99999999999\r\n" + lines(63), 1, "too large"},
    }};
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kx::GraphicFileResult got = kx::parseGraphicFile(c.text);
        EXPECT_EQ(got.ok, c.badLine == 0);
        EXPECT_EQ(got.line, c.badLine);
        // The rows that read have an empty reasonPart, which is found in any text, so this checks
        // only the refused ones.
        EXPECT_NE(got.reason.find(c.reasonPart), std::string::npos) << got.reason;
        if (got.ok) {
            for (std::size_t i = 0; i < 64; ++i) {
                EXPECT_EQ(got.bytes[i], i);
            }
        }
    }
}

// The designer's window speaks the interface language: every reason the
// reader gives has a German text, and the offending text stays in it.
TEST(GraphicDesigner, FileReasonsInBothLanguages) {
    std::string badLine2 = lines(64);
    badLine2.replace(badLine2.find("1\r\n"), 1, "x1");
    // The last German part ends in the single byte DF, which is the sharp s in Latin-1; the same
    // letter in UTF-8 would not match.
    const std::array<std::pair<std::string, std::string>, 4> cases{{
        {lines(5), "endet hier"},
        {"\r\n" + lines(63), "leer"},
        {badLine2, "\"x1\" ist keine"},
        {"99999999999\r\n" + lines(63), "zu gro\xDF"},
    }};
    for (const auto& [text, germanPart] : cases) {
        SCOPED_TRACE(germanPart);
        const kx::GraphicFileResult got = kx::parseGraphicFile(text);
        ASSERT_FALSE(got.ok);
        EXPECT_EQ(kx::graphicFileReason(got, false), got.reason);
        EXPECT_NE(kx::graphicFileReason(got, true).find(germanPart), std::string::npos)
            << kx::graphicFileReason(got, true);
    }
}

TEST(GraphicDesigner, FileValuesKeepTheirLowBits) {
    // Four special lines and 60 plain ones make the 64 a file needs. 300 keeps 300 - 256 = 44.
    // Blanks after a number are accepted here, unlike in typed decimal text.
    std::string text = "300\r\n-1\r\n  5\r\n6  \r\n" + lines(60);
    const kx::GraphicFileResult got = kx::parseGraphicFile(text);
    ASSERT_TRUE(got.ok) << got.reason;
    EXPECT_EQ(got.bytes[0], 44);
    EXPECT_EQ(got.bytes[1], 255);
    EXPECT_EQ(got.bytes[2], 5);
    EXPECT_EQ(got.bytes[3], 6);
}

} // namespace
