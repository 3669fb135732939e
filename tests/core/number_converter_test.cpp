/*
 * Checks two sets of field conversions: decimal, hexadecimal, binary and byte fields, and numbers
 * stored as seven BCD bytes. In the first set the field that was typed into decides which function
 * runs, and the result holds the text for all three fields plus a status. In the second, nrChange
 * turns number text into bytes and bcdText turns bytes back into text, with one test sending
 * values through both. Input that does not fit is reported as such and never trimmed into
 * something valid.
 */
#include "tools/bcd_number.h"
#include "tools/number_converter.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kx {
namespace {

enum class Field { D, H, B };
using Status = DhbFields::Status;

struct DhbCase {
    Field typed;
    std::string_view text;
    std::string_view d;
    std::string_view h;
    std::string_view b;
    Status status;
};

TEST(NumberConverter, FieldsFollowTheTypedOne) {
    // The typed field keeps its digits even where the others use only the low 32 bits: hexadecimal
    // 123456789 is read as 23456789, which is 591751049, and its binary form drops the two leading
    // zeros. Decimal input of ten digits gives no binary even when the value would fit, as
    // 1000000000 shows. Hexadecimal letters are shown in upper case.
    static constexpr std::array kCases{
        DhbCase{Field::D, "255", "255", "FF", "11111111", Status::Value},
        DhbCase{Field::D, "1000000000", "1000000000", "3B9ACA00", "", Status::Value},
        DhbCase{Field::D, "0", "0", "0", "0", Status::Value},
        // Ten digits and more: the low 32 bits, and no binary.
        DhbCase{Field::D, "4294967296", "4294967296", "0", "", Status::Value},
        DhbCase{Field::D, "4294967295", "4294967295", "FFFFFFFF", "", Status::Value},
        // More than a 64-bit number holds: nothing follows.
        DhbCase{Field::D, "99999999999999999999", "99999999999999999999", "", "", Status::TooLarge},
        DhbCase{Field::D, "", "", "", "", Status::Empty},
        DhbCase{Field::H, "ff", "255", "FF", "11111111", Status::Value},
        DhbCase{Field::H, "80000000", "2147483648", "80000000", "10000000000000000000000000000000",
                Status::Value},
        DhbCase{Field::H, "FFFFFFFF", "4294967295", "FFFFFFFF", "11111111111111111111111111111111",
                Status::Value},
        DhbCase{Field::H, "123456789", "591751049", "123456789", "100011010001010110011110001001",
                Status::Value},
        DhbCase{Field::B, "0", "0", "0", "0", Status::Value},
        DhbCase{Field::B, "101", "5", "5", "101", Status::Value},
        // Only the last 32 digits count.
        DhbCase{Field::B, "111111111111111111111111111111111", "4294967295", "FFFFFFFF",
                "111111111111111111111111111111111", Status::Value},
    };
    for (const DhbCase& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        // Calls the change function of the field that was typed into; the other two fields are
        // results of that call.
        const DhbFields fields = c.typed == Field::D   ? dChange(c.text)
                                 : c.typed == Field::H ? hChange(c.text)
                                                       : bChange(c.text);
        EXPECT_EQ(fields.d, c.d);
        EXPECT_EQ(fields.h, c.h);
        EXPECT_EQ(fields.b, c.b);
        EXPECT_EQ(fields.status, c.status);
    }
}

struct NotANumberCase {
    Field typed;
    std::string_view text;
};

TEST(NumberConverter, TextThatIsNoNumberOfTheFieldGivesNoValue) {
    // No character is dropped to make a number: the typed field keeps its
    // text and the other two are empty.
    static constexpr std::array kCases{
        NotANumberCase{Field::D, "-1"},   NotANumberCase{Field::D, "3.5"},
        NotANumberCase{Field::D, "abc"},  NotANumberCase{Field::D, "12a3"},
        NotANumberCase{Field::D, " 12"},  NotANumberCase{Field::D, "+7"},
        NotANumberCase{Field::H, "1G2"},  NotANumberCase{Field::H, "gz"},
        NotANumberCase{Field::H, "&FF"},  NotANumberCase{Field::H, "-1"},
        NotANumberCase{Field::B, "1012"}, NotANumberCase{Field::B, "2"},
        NotANumberCase{Field::B, "1 0"},
    };
    for (const NotANumberCase& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const DhbFields fields = c.typed == Field::D   ? dChange(c.text)
                                 : c.typed == Field::H ? hChange(c.text)
                                                       : bChange(c.text);
        EXPECT_EQ(fields.status, Status::NotANumber);
        // All three operands are std::string members of fields, so the reference binds to the
        // member itself and not to a temporary copy.
        const std::string& typed = c.typed == Field::D   ? fields.d
                                   : c.typed == Field::H ? fields.h
                                                         : fields.b;
        EXPECT_EQ(typed, c.text);
        // The typed field is already known to equal the text, so a total length equal to the
        // text's length leaves nothing for the other two.
        EXPECT_EQ(fields.d.size() + fields.h.size() + fields.b.size(), c.text.size())
            << "the other fields are empty";
    }
}

TEST(NumberConverter, ByteField) {
    using K = ByteFieldResult::Kind;
    struct Case {
        std::string_view text;
        K kind;
        int byte;
    };
    // "&" marks hexadecimal, so &41 is 65, and leading zeros are allowed. An empty field means
    // Clear, which is different from Set with the value 0. 321 and &141 are both 256 + 65: cutting
    // them to their low byte would pass them off as 65. The byte of 0 in the Clear and NotAByte
    // rows is a filler.
    static constexpr std::array kCases{
        Case{"65", K::Set, 65},
        Case{"&41", K::Set, 65},
        Case{"0", K::Set, 0},
        Case{"255", K::Set, 255},
        Case{"&FF", K::Set, 255},
        Case{"&ff", K::Set, 255},
        Case{"&0", K::Set, 0},
        Case{"0255", K::Set, 255},
        Case{"", K::Clear, 0},
        // A value past 255 is no byte: not its low byte.
        Case{"300", K::NotAByte, 0},
        Case{"256", K::NotAByte, 0},
        Case{"321", K::NotAByte, 0},
        Case{"&141", K::NotAByte, 0},
        Case{"&100", K::NotAByte, 0},
        Case{"-1", K::NotAByte, 0},
        Case{"&4x1", K::NotAByte, 0},
        Case{"6a", K::NotAByte, 0},
        Case{"-", K::NotAByte, 0},
        Case{"&", K::NotAByte, 0},
        Case{"+5", K::NotAByte, 0},
        Case{"99999999999", K::NotAByte, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const ByteFieldResult r = btChange(c.text);
        EXPECT_EQ(r.kind, c.kind);
        // The byte is compared for Set alone, because the other kinds carry no value a caller may
        // rely on.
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
    // In hexadecimal, 123 is 00 20 12 30: the exponent 02 straddles the first two bytes, and the
    // digits follow from the third. A negative exponent is stored as 100 + X with a 9 in front, so
    // -0.5 with exponent -1 begins 99 9. The low half of the second byte is 8 for a negative
    // number, which makes it 98. Five bytes hold ten digits; rounding 12345678909 would end in 145
    // and not 144.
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
        Case{"+2e1", {0, 16, 32, 0, 0, 0, 0}},
        Case{".5", {153, 144, 80, 0, 0, 0, 0}},
        Case{"5.", {0, 0, 80, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const BcdFromNumber r = nrChange(c.text);
        // The bytes are meaningful for this kind alone, so the test stops here if the text was not
        // converted.
        ASSERT_EQ(r.kind, BcdFromNumber::Kind::Bytes);
        EXPECT_EQ(r.bytes, c.bytes);
    }
}

TEST(BcdNumber, TextsThatGiveNoBytes) {
    struct Case {
        std::string_view text;
        BcdFromNumber::Kind kind;
        int exponent;
        bool isNumber;
    };
    using K = BcdFromNumber::Kind;
    // Unchanged covers two situations that isNumber tells apart: zero or an empty field, and text
    // that is no number. The range check uses the exponent after the number is brought to one
    // digit before the point, so 123E98 is 1.23E100 and 0.001E-97 is 1E-100, both just outside -99
    // to 99.
    static constexpr std::array kCases{
        Case{"0", K::Unchanged, 0, true},
        Case{"0.000", K::Unchanged, 0, true},
        Case{"-0E5", K::Unchanged, 0, true},
        Case{"", K::Unchanged, 0, true},
        Case{"1E100", K::OutOfRange, 100, true},
        Case{"1E-100", K::OutOfRange, -100, true},
        Case{"123E98", K::OutOfRange, 100, true},
        Case{"0.001E-97", K::OutOfRange, -100, true},
        // No number: no stray character is dropped to make one.
        Case{"abc", K::Unchanged, 0, false},
        Case{"-", K::Unchanged, 0, false},
        Case{"E5", K::Unchanged, 0, false},
        Case{"1a2", K::Unchanged, 0, false},
        Case{"2E1x5", K::Unchanged, 0, false},
        Case{"1E", K::Unchanged, 0, false},
        Case{"1.2.3", K::Unchanged, 0, false},
        Case{"1,5.0", K::Unchanged, 0, false},
        Case{"--1", K::Unchanged, 0, false},
        Case{" 1", K::Unchanged, 0, false},
        Case{".", K::Unchanged, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text));
        const BcdFromNumber r = nrChange(c.text);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.isNumber, c.isNumber);
        if (c.kind == K::OutOfRange) {
            // The normalized exponent is reported, not the typed one: 100 for 123E98. The 0 in the
            // other rows is a filler and is not compared.
            EXPECT_EQ(r.exponent, c.exponent);
        }
    }
}

TEST(BcdNumber, BytesToNumber) {
    struct Case {
        std::array<std::string, 7> fields;
        std::optional<std::string> text;
    };
    // Eight of the ten stored digits are shown and the rest are cut: ten nines read 9,9999999,
    // where rounding would give 10. A positive exponent has two digits, E02, while a negative one
    // has no leading zero, E-1. The byte 255 consists of two halves of 15, so 15 stands on both
    // sides of the comma. One field that is empty, above 255 or not a number voids the whole text.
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
    // Entry k of this array belongs to entry k of kShown, so additions must be made to both at the
    // same position. No text has more than eight digits, because bcdText would not show the rest
    // and the number could not be recognized.
    static constexpr std::array<std::string_view, 6> kTexts{"123",   "-0.5",    "5E-3",
                                                            "1E-99", "-4.25E7", "31415926"};
    static constexpr std::array<std::string_view, 6> kShown{"1,2300000E02",  "-5,0000000E-1",
                                                            "5,0000000E-3",  "1,0000000E-99",
                                                            "-4,2500000E07", "3,1415926E07"};
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
        SCOPED_TRACE(std::string(kTexts[k]));
        const BcdFromNumber r = nrChange(kTexts[k]);
        ASSERT_EQ(r.kind, BcdFromNumber::Kind::Bytes);
        // Here bcdText takes the bytes themselves, not field texts. The bytes from nrChange go
        // straight back in, so both sides must agree on where the signs and exponent digits lie;
        // -4.25E7 covers a negative number with a positive exponent.
        EXPECT_EQ(bcdText(r.bytes), kShown[k]);
    }
}

} // namespace
} // namespace kx
