/*
 * Runs the caret conversions over tables of short texts. check calls convertAtCaret, has after
 * apply the returned replacement to a copy of the text, and compares the status, the resulting
 * text and the run found at the caret. convertAtCaret only describes a replacement, so the round
 * trip at the end applies each step itself and passes the new caret on.
 */
#include "editor/conversions.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kx {
namespace {

using K = CaretConversion;
using S = ConversionStatus;

struct Case {
    K kind;
    std::string_view text;
    std::size_t caret;
    S status;
    std::string_view result; // the text afterwards
    std::size_t runStart;    // the run the command selected
    std::size_t runLength;
};

// start to end is a half-open range, replaced only on Converted. With another status the text
// comes back as it was, so those table rows repeat their input as the result.
std::string after(std::string_view text, const ConversionResult& r) {
    std::string out(text);
    if (r.status == S::Converted) {
        out.replace(r.start, r.end - r.start, r.text);
    }
    return out;
}

void check(const Case& c) {
    // PrintToString escapes line breaks and control characters, which keeps the trace on one line.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " caret " + std::to_string(c.caret) +
                 " kind " + std::to_string(static_cast<int>(c.kind)));
    const ConversionResult r = convertAtCaret(c.kind, c.text, c.caret);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(after(c.text, r), c.result);
    // Checked for every status: a number that is too large is still reported as the run, 0 and 10
    // for "2147483648".
    EXPECT_EQ(r.runStart, c.runStart);
    EXPECT_EQ(r.runLength, c.runLength);
    if (r.status == S::Converted) {
        EXPECT_EQ(r.caret, r.start + r.text.size()); // behind the inserted text
    }
}

// The run takes in the digits on both sides of the caret, so "1234" gives &4D2 from 0, 2 or 4.
// Leading zeros go, and 2147483647 is the largest value converted; one more leaves the text alone.
TEST(Conversion, Hexadecimal) {
    const std::array cases = {
        Case{K::Hexadecimal, "1234", 4, S::Converted, "&4D2", 0, 4},
        Case{K::Hexadecimal, "1234", 0, S::Converted, "&4D2", 0, 4},
        Case{K::Hexadecimal, "1234", 2, S::Converted, "&4D2", 0, 4},
        Case{K::Hexadecimal, "LD A,255", 8, S::Converted, "LD A,&FF", 5, 3},
        Case{K::Hexadecimal, "x 0", 2, S::Converted, "x &0", 2, 1},
        Case{K::Hexadecimal, "007", 3, S::Converted, "&7", 0, 3},
        // The character before the caret decides first: "12" stays, "34" goes.
        Case{K::Hexadecimal, "12 34", 3, S::Converted, "12 &22", 3, 2},
        Case{K::Hexadecimal, "A\r\n65\r\nB", 5, S::Converted, "A\r\n&41\r\nB", 3, 2},
        Case{K::Hexadecimal, "2147483647", 0, S::Converted, "&7FFFFFFF", 0, 10},
        Case{K::Hexadecimal, "2147483648", 0, S::Unchanged, "2147483648", 0, 10},
        Case{K::Hexadecimal, "A 12", 1, S::Unchanged, "A 12", 1, 0},
        Case{K::Hexadecimal, "", 0, S::Unchanged, "", 0, 0},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// A run may carry "&" in front or "h" behind: "1Fh" is 16 + 15 = 31. The limit is on the value,
// not the digit count: &000000100 is 256, while &100000000 no longer fits 32 bits and stays.
TEST(Conversion, Decimal) {
    const std::array cases = {
        Case{K::Decimal, "&4D2", 4, S::Converted, "1234", 0, 4},
        Case{K::Decimal, "&4d2", 4, S::Converted, "1234", 0, 4},
        Case{K::Decimal, "1Fh", 3, S::Converted, "31", 0, 3},
        Case{K::Decimal, "&FF", 0, S::Converted, "255", 0, 3},
        Case{K::Decimal, "LD A,&FF", 8, S::Converted, "LD A,255", 5, 3},
        Case{K::Decimal, "LD A,&FF\r\nX", 6, S::Converted, "LD A,255\r\nX", 5, 3},
        // "H" is not part of a run, only the suffix "h" is.
        Case{K::Decimal, "H1F", 3, S::Converted, "H31", 1, 2},
        Case{K::Decimal, "&FFFFFFFF", 9, S::Converted, "4294967295", 0, 9},
        Case{K::Decimal, "&000000100", 10, S::Converted, "256", 0, 10},
        Case{K::Decimal, "&0", 2, S::Converted, "0", 0, 2},
        Case{K::Decimal, "&100000000", 10, S::Unchanged, "&100000000", 0, 10},
        Case{K::Decimal, "&h", 2, S::Unchanged, "&h", 0, 2},
        Case{K::Decimal, "xyz", 1, S::Unchanged, "xyz", 1, 0},
        Case{K::Decimal, "", 0, S::Unchanged, "", 0, 0},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// Works on the character behind the caret, read as unsigned: \xe4 gives 228, not -28. At the end
// of a text that is not empty, 0 is inserted and the run is empty.
TEST(Conversion, Ascii) {
    const std::array cases = {
        Case{K::Ascii, "A", 0, S::Converted, "65", 0, 1},
        Case{K::Ascii, "AB", 1, S::Converted, "A66", 1, 1},
        Case{K::Ascii, "AB", 2, S::Converted, "AB0", 2, 0},
        Case{K::Ascii, "\xe4", 0, S::Converted, "228", 0, 1},
        Case{K::Ascii, "\t", 0, S::Converted, "9", 0, 1},
        // The line break stays; its code goes in front of it.
        Case{K::Ascii, "A\r\nB", 1, S::Converted, "A13\r\nB", 1, 1},
        Case{K::Ascii, "", 0, S::Unchanged, "", 0, 0},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// Values are taken modulo 256: 321 gives 65, "A". Codes 13 and 10 both insert a whole line break,
// 266 being 10 after the reduction. Text without a number is NotANumber, but an empty text is
// Unchanged.
TEST(Conversion, Byte) {
    const std::array cases = {
        Case{K::Byte, "65", 2, S::Converted, "A", 0, 2},
        Case{K::Byte, "x321y", 1, S::Converted, "xAy", 1, 3},
        Case{K::Byte, "9", 1, S::Converted, "\t", 0, 1},
        Case{K::Byte, "228", 0, S::Converted, "\xe4", 0, 3},
        Case{K::Byte, "13", 2, S::Converted, "\r\n", 0, 2},
        Case{K::Byte, "266", 0, S::Converted, "\r\n", 0, 3},
        Case{K::Byte, "x", 0, S::NotANumber, "x", 0, 0},
        Case{K::Byte, "99999999999", 0, S::NotANumber, "99999999999", 0, 11},
        Case{K::Byte, "", 0, S::Unchanged, "", 0, 0},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// Splits into value mod 256 and value / 256, low part first: 4660 = 18 * 256 + 52. The high part
// is not cut to a byte, so 65536 gives "0 256".
TEST(Conversion, LowHigh) {
    const std::array cases = {
        Case{K::LowHigh, "4660", 4, S::Converted, "52 18", 0, 4},
        Case{K::LowHigh, "65535", 0, S::Converted, "255 255", 0, 5},
        Case{K::LowHigh, "65536", 5, S::Converted, "0 256", 0, 5},
        Case{K::LowHigh, "DW 300\r\n", 6, S::Converted, "DW 44 1\r\n", 3, 3},
        Case{K::LowHigh, "2147483647", 0, S::Converted, "255 8388607", 0, 10},
        Case{K::LowHigh, "abc", 1, S::NotANumber, "abc", 1, 0},
        Case{K::LowHigh, "2147483648", 0, S::NotANumber, "2147483648", 0, 10},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(Conversion, RoundTripsAtTheCaret) {
    // Hexadecimal then Decimal brings the number back, the caret staying at
    // its end after each step.
    std::string text = "LD A,4660\r\n";
    std::size_t caret = 9;
    for (const K kind : {K::Hexadecimal, K::Decimal}) {
        const ConversionResult r = convertAtCaret(kind, text, caret);
        ASSERT_EQ(r.status, S::Converted);
        text.replace(r.start, r.end - r.start, r.text);
        // After the first step the caret is 10, behind "&1234", so the second step meets the same
        // number again.
        caret = r.caret;
        if (kind == K::Hexadecimal) {
            EXPECT_EQ(text, "LD A,&1234\r\n");
        }
    }
    EXPECT_EQ(text, "LD A,4660\r\n");
    EXPECT_EQ(caret, 9u);
}

} // namespace
} // namespace kx
