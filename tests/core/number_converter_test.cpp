#include "tools/bcd_number.h"
#include "tools/number_converter.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kx {
namespace {

enum class Field { D, H, B };

struct DhbCase {
    Field typed;
    std::string_view text;
    std::string_view d;
    std::string_view h;
    std::string_view b;
};

TEST(NumberConverter, FieldsFollowTheTypedOne) {
    static constexpr std::array kCases{
        DhbCase{Field::D, "255", "255", "FF", "11111111"},
        DhbCase{Field::D, "1000000000", "1000000000", "3B9ACA00", ""},
        DhbCase{Field::D, "0", "0", "0", "0"},
        DhbCase{Field::D, "12a3", "123", "7B", "1111011"},
        // Ten digits and more: the low 32 bits, and no binary.
        DhbCase{Field::D, "4294967296", "4294967296", "0", ""},
        DhbCase{Field::D, "4294967295", "4294967295", "FFFFFFFF", ""},
        // More than a 64-bit number holds: nothing follows.
        DhbCase{Field::D, "99999999999999999999", "99999999999999999999", "", ""},
        // Nothing left after the filter: the field keeps its text.
        DhbCase{Field::D, "xy", "xy", "", ""},
        DhbCase{Field::D, "", "", "", ""},
        DhbCase{Field::H, "ff", "255", "FF", "11111111"},
        DhbCase{Field::H, "1G2", "18", "12", "10010"},
        DhbCase{Field::H, "80000000", "2147483648", "80000000", "10000000000000000000000000000000"},
        DhbCase{Field::H, "FFFFFFFF", "4294967295", "FFFFFFFF", "11111111111111111111111111111111"},
        DhbCase{Field::H, "123456789", "591751049", "123456789", "100011010001010110011110001001"},
        DhbCase{Field::H, "gz", "", "gz", ""},
        DhbCase{Field::B, "1012", "5", "5", "101"},
        DhbCase{Field::B, "0", "0", "0", "0"},
        // Only the last 32 digits count.
        DhbCase{Field::B, "111111111111111111111111111111111", "4294967295", "FFFFFFFF",
                "111111111111111111111111111111111"},
        DhbCase{Field::B, "2", "", "", "2"},
    };
    for (const DhbCase& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const DhbFields fields = c.typed == Field::D   ? dChange(c.text)
                                 : c.typed == Field::H ? hChange(c.text)
                                                       : bChange(c.text);
        EXPECT_EQ(fields.d, c.d);
        EXPECT_EQ(fields.h, c.h);
        EXPECT_EQ(fields.b, c.b);
    }
}

TEST(NumberConverter, ByteField) {
    using K = ByteFieldResult::Kind;
    struct Case {
        std::string_view text;
        K kind;
        int byte;
    };
    static constexpr std::array kCases{
        Case{"65", K::Set, 65},     Case{"&41", K::Set, 65},  Case{"321", K::Set, 65},
        Case{"&", K::Set, 0},       Case{"&4x1", K::Set, 65}, Case{"-1", K::Set, 255},
        Case{"&141", K::Set, 65},   Case{"", K::Clear, 0},    Case{"6a", K::Unchanged, 0},
        Case{"-", K::Unchanged, 0}, Case{"255", K::Set, 255},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const ByteFieldResult r = btChange(c.text);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == K::Set) {
            EXPECT_EQ(r.byte, c.byte);
        }
    }
}

using Bytes = BcdBytes;

TEST(BcdNumber, NumberToBytes) {
    struct Case {
        std::string_view text;
        Bytes bytes;
    };
    static const std::array kCases{
        Case{"123", {0, 32, 18, 48, 0, 0, 0}},
        Case{"-0.5", {153, 152, 80, 0, 0, 0, 0}},
        Case{"5E-3", {153, 112, 80, 0, 0, 0, 0}},
        Case{"0.005", {153, 112, 80, 0, 0, 0, 0}},
        Case{"0,005", {153, 112, 80, 0, 0, 0, 0}},
        Case{"1", {0, 0, 16, 0, 0, 0, 0}},
        Case{"-1e2", {0, 40, 16, 0, 0, 0, 0}},
        Case{"1.5E+12", {1, 32, 21, 0, 0, 0, 0}},
        // Eleven digits: the eleventh is dropped, not rounded.
        Case{"12345678909", {1, 0, 18, 52, 86, 120, 144}},
        Case{"9.999999999E99", {9, 144, 153, 153, 153, 153, 153}},
        Case{"1E-99", {144, 16, 16, 0, 0, 0, 0}},
        // The written exponent is read up to its first character that is no digit.
        Case{"2E1x5", {0, 16, 32, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const BcdFromNumber r = nrChange(c.text);
        ASSERT_EQ(r.kind, BcdFromNumber::Kind::Bytes);
        EXPECT_EQ(r.bytes, c.bytes);
    }
}

TEST(BcdNumber, TextsThatLeaveTheBytesAlone) {
    struct Case {
        std::string_view text;
        BcdFromNumber::Kind kind;
        int exponent;
    };
    using K = BcdFromNumber::Kind;
    static constexpr std::array kCases{
        Case{"0", K::Unchanged, 0},         Case{"0.000", K::Unchanged, 0},
        Case{"", K::Unchanged, 0},          Case{"-", K::Unchanged, 0},
        Case{"E5", K::Unchanged, 0},        Case{"abc", K::Unchanged, 0},
        Case{"1E100", K::OutOfRange, 100},  Case{"1E-100", K::OutOfRange, -100},
        Case{"123E98", K::OutOfRange, 100}, Case{"0.001E-97", K::OutOfRange, -100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const BcdFromNumber r = nrChange(c.text);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == K::OutOfRange) {
            EXPECT_EQ(r.exponent, c.exponent);
        }
    }
}

TEST(BcdNumber, BytesToNumber) {
    struct Case {
        std::array<std::string, 7> fields;
        std::optional<std::string> text;
    };
    const std::array kCases{
        Case{{"0", "32", "18", "48", "0", "0", "0"}, "1,2300000E02"},
        Case{{"153", "152", "80", "0", "0", "0", "0"}, "-5,0000000E-1"},
        // A negative exponent shows as its value, not as the stored 100 + X.
        Case{{"153", "112", "80", "0", "0", "0", "0"}, "5,0000000E-3"},
        Case{{"9", "144", "153", "153", "153", "153", "153"}, "9,9999999E99"},
        // Halves above 9 are written as their numbers.
        Case{{"0", "0", "255", "0", "0", "0", "0"}, "15,15000000E00"},
        Case{{"0", "0", "0", "0", "0", "0", "0"}, "0,0000000E00"},
        Case{{"300", "0", "0", "0", "0", "0", "0"}, std::nullopt},
        Case{{"0", "", "0", "0", "0", "0", "0"}, std::nullopt},
        Case{{"0", "0", "0", "0", "0", "0", "1a"}, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fields[0] + " " + c.fields[1] + " " + c.fields[2]);
        EXPECT_EQ(bcdText(c.fields), c.text);
    }
}

TEST(BcdNumber, BytesOfANumberReadBackAsTheNumber) {
    static constexpr std::array<std::string_view, 6> kTexts{"123",   "-0.5",    "5E-3",
                                                            "1E-99", "-4.25E7", "31415926"};
    static constexpr std::array<std::string_view, 6> kShown{"1,2300000E02",  "-5,0000000E-1",
                                                            "5,0000000E-3",  "1,0000000E-99",
                                                            "-4,2500000E07", "3,1415926E07"};
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
        SCOPED_TRACE(std::string(kTexts[k]));
        const BcdFromNumber r = nrChange(kTexts[k]);
        ASSERT_EQ(r.kind, BcdFromNumber::Kind::Bytes);
        EXPECT_EQ(bcdText(r.bytes), kShown[k]);
    }
}

} // namespace
} // namespace kx
