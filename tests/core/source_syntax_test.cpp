/*
 * Checks two layers of the assembler with tables of small cases: the text helpers that tidy a
 * source line, cut its comment, take words off it and classify them, and the table that gives 256
 * opcodes a mnemonic and a length. The helpers are tried one at a time, not chained. The table is
 * read both ways, from opcode to row and from mnemonic back to opcode, and then counted as a whole
 * so that an entry outside the named lists is noticed.
 */
#include "assembler/opcode_table.h"
#include "assembler/source_syntax.h"

#include <gtest/gtest.h>

#include <array>

namespace kx {
namespace {

// A run of spaces and tabs becomes one space, at the ends of the line too, so an indented line
// still starts with a blank afterwards.
TEST(SourceSyntax, NormaliseLine) {
    struct Case {
        std::string_view line;
        bool upper;
        std::string_view normalised;
    };
    const std::array cases = {
        Case{"lia 5", true, "LIA 5"},
        Case{"\tlia\t\t5  ", true, " LIA 5 "},
        Case{"  a  b  ", false, " a b "},
        Case{"ds \"Hi\"", false, "ds \"Hi\""},
        Case{"\xe4\xfc z", true, "\xe4\xfc Z"}, // only a to z change case
        Case{"", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(NormaliseLine(c.line, c.upper), c.normalised);
    }
}

// The cut falls at the first ; # or ' and takes no account of quotes, so DS "a;b" keeps just DS
// "a. Blanks and control characters go from both ends.
TEST(SourceSyntax, StripComment) {
    struct Case {
        std::string_view line;
        std::string_view text;
    };
    const std::array cases = {
        Case{"RTN;x", "RTN"},     Case{"RTN ;x", "RTN"},     Case{"RTN;", "RTN"},
        Case{";", ""},            Case{"   ;", ""},          Case{" RTN # c", "RTN"},
        Case{"RTN 'c", "RTN"},    Case{"DS \"a;b\"", "DS \"a"}, Case{"\x01 X \x1f", "X"},
        Case{"", ""},             Case{"#", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const StrippedLine stripped = StripComment(c.line);
        EXPECT_EQ(stripped.text, c.text);
        // A line holding just a comment counts as having no content, the same as an empty one.
        EXPECT_EQ(stripped.hasContent, !c.text.empty());
    }
    // Unlike StripComment, this form keeps the indentation and drops the blanks in front of the
    // comment.
    EXPECT_EQ(withoutComment("  lidp 300   ; pointer"), "  lidp 300");
}

TEST(SourceSyntax, NextWordTakesOneWordAndOneSpace) {
    std::string_view rest = "DB 1 2";
    std::string_view word;
    ASSERT_TRUE(NextWord(rest, word));
    EXPECT_EQ(word, "DB");
    EXPECT_EQ(rest, "1 2");
    ASSERT_TRUE(NextWord(rest, word));
    ASSERT_TRUE(NextWord(rest, word));
    EXPECT_EQ(word, "2");
    EXPECT_EQ(rest, "");
    // The last word, "2", was still a success although no space followed it. Only now, with
    // nothing left, does the call fail, and it clears word so that the old "2" does not linger.
    EXPECT_FALSE(NextWord(rest, word));
    EXPECT_EQ(word, "");
}

// The three answers are independent: LB@X is both a plain name and something to evaluate, while
// 1START: is none of the three. HB@ needs no evaluation because nothing follows the @, and a: is
// no label because of its lower case.
TEST(SourceSyntax, NamesAndOperators) {
    struct Case {
        std::string_view word;
        bool plain;
        bool evaluate;
        bool label;
    };
    const std::array cases = {
        Case{"START", true, false, false},  Case{"START:", false, false, true},
        Case{"1START:", false, false, false}, Case{"A+B:", false, true, false},
        Case{"X+1", false, true, false},    Case{"(X)", false, true, false},
        Case{"LB@X", true, true, false},    Case{"HB@", true, false, false},
        Case{"XLB@", true, false, false},   Case{"A*B", false, true, false},
        Case{"A/B", false, true, false},    Case{"A-B", false, true, false},
        Case{":", false, false, false},     Case{"A::", false, false, false},
        Case{"$JR", true, false, false},    Case{"a:", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(IsPlainName(c.word), c.plain);
        EXPECT_EQ(NeedsEvaluation(c.word), c.evaluate);
        EXPECT_EQ(hasLabelForm(c.word), c.label);
    }
}

// An opcode without an instruction still has a row of length 1, named by its decimal number: 0x16
// is 22 and so ?022?. These names can be looked up like the others.
TEST(OpcodeTable, RowsAndLengths) {
    struct Case {
        int opcode;
        std::string_view mnemonic;
        int length;
    };
    const std::array cases = {
        Case{0x00, "LII", 2},   Case{0x0F, "SBW", 1},   Case{0x10, "LIDP", 3},
        Case{0x16, "?022?", 1}, Case{0x1F, "FILD", 1},  Case{0x2E, "?046?", 1},
        Case{0x2F, "LOOP", 2},  Case{0x3F, "?063?", 1}, Case{0x4E, "WAIT", 2},
        Case{0x4F, "WAITI", 1}, Case{0x5F, "OUTF", 1},  Case{0x6B, "TEST", 2},
        Case{0x6F, "?111?", 1}, Case{0x78, "CALL", 3},  Case{0x7F, "JPC", 3},
        Case{0x80, "LP00", 1},  Case{0xBF, "LP63", 1},  Case{0xC0, "INCJ", 1},
        Case{0xCF, "?207?", 1}, Case{0xD4, "ANID", 2},  Case{0xD8, "LEAVE", 1},
        Case{0xDF, "OUTC", 1},  Case{0xE0, "CAL00", 2}, Case{0xFF, "CAL31", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(OpcodeTable()[c.opcode].mnemonic, c.mnemonic);
        EXPECT_EQ(OpcodeTable()[c.opcode].length, c.length);
        EXPECT_EQ(lookupMnemonic(c.mnemonic), c.opcode);
    }
    // The look-up is exact: lower case, a mere prefix of LP00 and an empty name all give -1.
    EXPECT_EQ(lookupMnemonic("lia"), -1);
    EXPECT_EQ(lookupMnemonic("LP"), -1);
    EXPECT_EQ(lookupMnemonic(""), -1);
}

TEST(OpcodeTable, LengthSummary) {
    const std::string_view three[] = {"LIDP", "CALL", "JP", "JPNZ", "JPNC", "JPZ", "JPC"};
    const std::string_view two[] = {"LII",  "LIJ",  "LIA",  "LIB",  "LIDL",  "LIP",  "LIQ",
                                    "JRNZP", "JRNZM", "JRNCP", "JRNCM", "JRP", "JRM", "LOOP",
                                    "JRZP", "JRZM", "JRCP", "JRCM", "WAIT", "ANIM", "ORIM",
                                    "TSIM", "CPIM", "ANIA", "ORIA", "TSIA", "CPIA", "TEST",
                                    "ADIM", "SBIM", "ADIA", "SBIA", "ANID", "ORID", "TSID"};
    int counted[4] = {};
    for (const auto& entry : OpcodeTable()) {
        // The range is asserted before the length is used as an index into counted, which has room
        // for 0 to 3.
        ASSERT_GE(entry.length, 1);
        ASSERT_LE(entry.length, 3);
        ASSERT_LE(entry.mnemonic.size(), 5u);
        ++counted[entry.length];
    }
    for (const auto m : three) {
        EXPECT_EQ(OpcodeTable()[lookupMnemonic(m)].length, 3) << m;
    }
    for (const auto m : two) {
        EXPECT_EQ(OpcodeTable()[lookupMnemonic(m)].length, 2) << m;
    }
    // Matching totals show that no opcode outside the lists is this long; the other 182 of the 256
    // take one byte.
    EXPECT_EQ(counted[3], 7);
    EXPECT_EQ(counted[2], 35 + 32); // the named ones and CAL00..CAL31
    // Every mnemonic is unique, so the look-up finds each entry's own opcode.
    for (int op = 0; op < 256; ++op) {
        EXPECT_EQ(lookupMnemonic(OpcodeTable()[op].mnemonic), op);
    }
}

TEST(OpcodeTable, RelativeJumps) {
    for (const auto m : {"JRNZP", "JRNCP", "JRP", "JRZP", "JRCP"}) {
        EXPECT_EQ(relativeJumpDirection(lookupMnemonic(m)), JumpDirection::Forward) << m;
    }
    for (const auto m : {"JRNZM", "JRNCM", "JRM", "LOOP", "JRZM", "JRCM"}) {
        EXPECT_EQ(relativeJumpDirection(lookupMnemonic(m)), JumpDirection::Backward) << m;
    }
    int jumps = 0;
    for (int op = 0; op < 256; ++op) {
        jumps += relativeJumpDirection(op) != JumpDirection::None;
    }
    // Five forward and six backward jumps were named above, so a total of 11 leaves no further
    // opcode with a direction.
    EXPECT_EQ(jumps, 11);
}

} // namespace
} // namespace kx
