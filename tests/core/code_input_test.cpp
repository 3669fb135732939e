// What a code input is, and the strict reading of a decimal code list.

#include "text/code_input.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

using kx::CodeInputKind;
using kx::CodeInputReading;

// The filler is 0x01, so apart from the 0xFF in front the zeros at 7, 10 and 14 are what sets a
// header apart from 16 equal bytes.
std::string imageHeader() {
    // 0xFF, the model code, machine code (kind byte 4 = 0x01 is not needed:
    // the probe looks at bytes 0, 7, 10 and 14).
    std::string header(16, '\x01');
    header[0] = '\xFF';
    header[7] = header[10] = header[14] = '\0';
    return header;
}

// A forced reading decides alone: the hex text is a plain code list under
// CodeInputReading::CodeList. Under Decide a .bin ending comes next and outranks even an image
// header; the bytes are judged last.
TEST(CodeInput, KindFollowsOptionsThenNameThenContent) {
    struct Case {
        const char* name;
        std::string bytes;
        CodeInputReading reading;
        CodeInputKind kind;
    };
    const std::string list = "2\r\n5\r\n55\r\n";
    const std::string hex = ":0100000037C8\r\n:00000001FF\r\n";
    const std::string control("\x02\x05\x37", 3);
    // The ending is matched without regard to case and must end the last path part, so "dir.bin/p"
    // and a file named just "bin" still hold lists. The length given for "7\0" keeps the zero
    // byte, which a plain C string would lose and which makes the content Binary.
    const std::array<Case, 14> cases = {{
        {"p.txt", list, CodeInputReading::Decide, CodeInputKind::CodeList},
        {"p.txt", "2,5,xyz", CodeInputReading::Decide, CodeInputKind::CodeList},
        {"p.bin", list, CodeInputReading::Decide, CodeInputKind::Binary},
        {"P.BIN", "2A7", CodeInputReading::Decide, CodeInputKind::Binary},
        {"dir.bin/p", list, CodeInputReading::Decide, CodeInputKind::CodeList},
        {"bin", list, CodeInputReading::Decide, CodeInputKind::CodeList},
        {"p.bin", list, CodeInputReading::CodeList, CodeInputKind::CodeList},
        {"p.txt", list, CodeInputReading::Binary, CodeInputKind::Binary},
        {"p.dat", control, CodeInputReading::Decide, CodeInputKind::Binary},
        {"p.dat", std::string("7\0", 2), CodeInputReading::Decide, CodeInputKind::Binary},
        {"p.sbx", imageHeader() + "7", CodeInputReading::Decide, CodeInputKind::Image},
        {"p.bin", imageHeader() + "7", CodeInputReading::Decide, CodeInputKind::Binary},
        {"p.hex", hex, CodeInputReading::Decide, CodeInputKind::IntelHex},
        {"p.hex", hex, CodeInputReading::CodeList, CodeInputKind::CodeList},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.bytes.substr(0, 12));
        EXPECT_EQ(kx::codeInputKind(c.name, c.bytes, c.reading), c.kind);
    }
}

// The comments run parallel to the bytes: one entry per value, empty when the line has none, and
// kept with its marker. Blank lines add to neither list, and an empty text is a valid empty list.
TEST(CodeInput, CodeListValuesBlanksAndComments) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> comments;
    };
    const std::array<Case, 6> cases = {{
        {"2\r\n5\r\n55\r\n", {2, 5, 55}, {"", "", ""}},
        {"0\n255", {0, 255}, {"", ""}},
        {"\r\n  7 \r\n\r\n\t12\t\r\r\n", {7, 12}, {"", ""}},
        {"2 ; load 16\r\n5#x\r\n55 'end", {2, 5, 55}, {"; load 16", "#x", "'end"}},
        {"007\r\n", {7}, {""}},
        {"", {}, {}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const kx::CodeList list = kx::readCodeList(c.text);
        EXPECT_FALSE(list.fault.has_value());
        EXPECT_FALSE(list.tooLong);
        EXPECT_EQ(list.bytes, c.bytes);
        EXPECT_EQ(list.comments, c.comments);
    }
}

TEST(CodeInput, CodeListFaultNamesTheFirstBadLine) {
    struct Case {
        const char* text;
        std::size_t line;
        const char* shown;
    };
    const std::array<Case, 10> cases = {{
        {"2,5,xyz,55", 1, "2,5,xyz,55"},
        {"2\r\nB7\r\n", 2, "B7"},
        {"300", 1, "300"},
        {"256", 1, "256"},
        {"1x2", 1, "1x2"},
        {"+5", 1, "+5"},
        {"1 2", 1, "1 2"},
        {"0005", 1, "0005"},
        {"\r\n; only a comment\r\n", 2, "; only a comment"},
        {"1\n2\n\n 3a \n4", 4, " 3a "},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const kx::CodeList list = kx::readCodeList(c.text);
        // The fault is dereferenced below, so the test has to stop here when there is none.
        ASSERT_TRUE(list.fault.has_value());
        EXPECT_EQ(list.fault->line, c.line);
        EXPECT_EQ(list.fault->text, c.shown);
    }
}

// The limit counts values, not lines: blank lines behind a full list change nothing, while one
// more "1" sets tooLong.
TEST(CodeInput, CodeListHoldsAtMost64KValues) {
    std::string text;
    for (std::size_t i = 0; i < kx::kMaxCodeBytes; ++i) {
        text += "1\r\n";
    }
    EXPECT_FALSE(kx::readCodeList(text).tooLong);
    EXPECT_TRUE(kx::readCodeList(text + "\r\n  \r\n").fault == std::nullopt);
    EXPECT_FALSE(kx::readCodeList(text + "\r\n  \r\n").tooLong);
    EXPECT_TRUE(kx::readCodeList(text + "1\r\n").tooLong);
}

} // namespace
