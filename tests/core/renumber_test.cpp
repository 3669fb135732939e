// Renumbering, the jump-target scan it shares with the image writer, and
// the BASIC program size and line limit.

#include "basic/program_size.h"
#include "basic/renumber.h"
#include "test_support.h"

#include <array>
#include <gtest/gtest.h>

namespace kx {
namespace {

using Lines = std::vector<std::string>;

// Relies on findModel knowing this model, as the result is dereferenced directly.
const ModelProfile& pc1360() {
    return *findModel("1360");
}

// Built on first use and shared by the tests that renumber. The tables are static as well and
// declared before the reader, so they are ready when it is built and stay alive should it refer to
// them later.
const BasicLineReader& reader1360() {
    static const CommandTables tables = test::shippedTables(pc1360());
    static const BasicLineReader reader(pc1360(), tables);
    return reader;
}

// The line numbers renumbering changes are the ones the image writer
// stores as line numbers: the same reader finds both.
TEST(JumpTargets, RenumberingFollowsTheLineNumbersTheMachineReads) {
    struct Case {
        std::string_view line;
        std::string_view result; // 10 -> 100, 20 -> 110, 30 -> 120
    };
    // What decides is the place of a number, not its value: after CURSOR, BEEP or WAIT, 20 is a
    // plain argument and stays, even behind THEN. A comma list is followed only after ON, so GOSUB
    // 20,30 changes its first number alone, while in ON A GOTO the X is stepped over and 30 still
    // changes. A range such as 20-30 has both ends changed, but 20+A is an expression and is kept
    // whole.
    const std::array cases = {
        Case{"10 goto 20:gosub 30", "100 goto 110:gosub 120"},
        Case{"10 IF A THEN CURSOR 20,30", "100 IF A THEN CURSOR 20,30"},
        Case{"10 IF A THEN BEEP 1,20", "100 IF A THEN BEEP 1,20"},
        Case{"10 IF A THEN GOTO 20", "100 IF A THEN GOTO 110"},
        Case{"10 REM GOTO 20", "100 REM GOTO 20"},
        Case{"10 PRINT \"GOTO 20\":GOTO 20", "100 PRINT \"GOTO 20\":GOTO 110"},
        Case{"10 GOTO20", "100 GOTO110"},
        Case{"10 ON A GOTO 10, 20,X,30", "100 ON A GOTO 100, 110,X,120"},
        Case{"10 GOSUB 20,30", "100 GOSUB 110,30"},
        Case{"10 A=1:RUN 20:RESTORE 30", "100 A=1:RUN 110:RESTORE 120"},
        Case{"10 LIST 20:LLIST 20-30", "100 LIST 110:LLIST 110-120"},
        Case{"10 CHAIN \"PART2\",30", "100 CHAIN \"PART2\",120"},
        Case{"10 GOTO 20+A", "100 GOTO 20+A"},
        Case{"10 WAIT 20", "100 WAIT 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const RenumberResult result =
            renumber({std::string(c.line), "20 A", "30 B", ""}, 100, 10, reader1360());
        ASSERT_FALSE(result.refused());
        EXPECT_EQ(result.lines[0], c.result);
    }
}

TEST(ParseWholeNumber, BlanksAndSignBeforeDigitsOnly) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // Blanks are skipped in front but refused behind, and a sign must touch its digits. The
    // largest 64-bit value still parses; one more gives no value instead of a clipped one.
    const std::array cases = {
        Case{"12", 12},
        Case{"  12", 12},
        Case{"-5", -5},
        Case{"+7", 7},
        Case{" -0", 0},
        Case{"9223372036854775807", INT64_MAX},
        Case{"9223372036854775808", std::nullopt},
        Case{"12 ", std::nullopt},
        Case{"1a", std::nullopt},
        Case{"", std::nullopt},
        Case{"   ", std::nullopt},
        Case{"-", std::nullopt},
        Case{"- 5", std::nullopt},
        Case{"$10", std::nullopt},
        Case{"&10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parseWholeNumber(c.text), c.value);
    }
}

TEST(Renumber, ClosingEmptyLine) {
    // Only the last line is looked at: an empty line at the front does not spare the program a
    // closing one. A program without lines stays without, and one that is closed already gets no
    // second empty line.
    EXPECT_EQ(withClosingEmptyLine({}), Lines{});
    EXPECT_EQ(withClosingEmptyLine({"10 A"}), (Lines{"10 A", ""}));
    EXPECT_EQ(withClosingEmptyLine({"10 A", ""}), (Lines{"10 A", ""}));
    EXPECT_EQ(withClosingEmptyLine({"", "10 A"}), (Lines{"", "10 A", ""}));
}

TEST(Renumber, NewNumbersAndJumpTargets) {
    struct Case {
        std::string_view name;
        Lines lines;
        std::int64_t start;
        std::int64_t step;
        Lines result;
    };
    // The line at index i gets start + i * step. In the on goto list case, index 2 gives 1000 + 2
    // * 5 = 1010, and its targets 10 and 20 become 1000 and 1005. Targets may lie ahead or behind,
    // so the new numbers have to be known before the jumps are rewritten. A number right behind
    // THEN is a jump without any GOTO, and in 010 the zero is replaced along with the other
    // digits, yet GOTO 10 still finds that line.
    const std::array cases = {
        Case{"goto",
             {"10 PRINT \"A\"", "20 GOTO 10", ""},
             100,
             10,
             {"100 PRINT \"A\"", "110 GOTO 100", ""}},
        Case{"on goto list",
             {"10 A=1", "20 B=2", "30 ON A GOTO 10,20", ""},
             1000,
             5,
             {"1000 A=1", "1005 B=2", "1010 ON A GOTO 1000,1005", ""}},
        Case{"every jump word",
             {"10 IF A THEN 30", "20 RESTORE 10: GOSUB 30", "30 RUN 20", ""},
             100,
             10,
             {"100 IF A THEN 120", "110 RESTORE 100: GOSUB 120", "120 RUN 110", ""}},
        Case{"jump words after colons",
             {"10 A=1:GOTO 20", "20 B=2:GOSUB 10:RUN 10", ""},
             100,
             10,
             {"100 A=1:GOTO 110", "110 B=2:GOSUB 100:RUN 100", ""}},
        // Only the digits change; a sign makes an expression.
        Case{"blanks and sign",
             {"10 ON A GOTO  10, 20", "20 GOTO +10", ""},
             100,
             10,
             {"100 ON A GOTO  100, 110", "110 GOTO +10", ""}},
        Case{"quotes",
             {"10 PRINT \"GOTO 10\":GOTO 10", ""},
             5,
             5,
             {"5 PRINT \"GOTO 10\":GOTO 5", ""}},
        Case{"expression kept",
             {"10 GOTO A*10", "20 GOTO 10 ", ""},
             100,
             10,
             {"100 GOTO A*10", "110 GOTO 100 ", ""}},
        Case{"number only", {"10 A=1", "40", ""}, 100, 10, {"100 A=1", "110", ""}},
        // Blank lines keep their text and their number slot.
        Case{"blank line slot",
             {"10 A=1", "   ", "30 B=2", ""},
             100,
             10,
             {"100 A=1", "   ", "120 B=2", ""}},
        // The first of two equal numbers is the one jumped to.
        Case{"duplicate number",
             {"10 A", "10 B", "20 GOTO 10", ""},
             100,
             10,
             {"100 A", "110 B", "120 GOTO 100", ""}},
        // Only the digits of a number change: blanks before them stay, and
        // text right behind them is no part of it.
        Case{"indented", {"  10 A", " 20 GOTO 10", ""}, 100, 10, {"  100 A", " 110 GOTO 100", ""}},
        Case{"text behind the digits",
             {"10PRINT A", "20GOTO 10", ""},
             100,
             10,
             {"100PRINT A", "110GOTO 100", ""}},
        Case{"leading zeros", {"010 A", "20 GOTO 10", ""}, 100, 10, {"100 A", "110 GOTO 100", ""}},
        // The last line is left alone, even when it is not empty.
        Case{"last line", {"10 A", "20 GOTO 10"}, 100, 10, {"100 A", "20 GOTO 10"}},
        // The limit itself is allowed.
        Case{"at the limit", {"10 A", ""}, 64750, 10, {"64750 A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const RenumberResult result = renumber(c.lines, c.start, c.step, reader1360());
        // A bad line would leave this at None too; here the comparison of the lines below rules
        // that out.
        EXPECT_EQ(result.refusal, RenumberRefusal::None);
        EXPECT_EQ(result.lines, c.result);
        EXPECT_TRUE(result.notFound.empty());
    }
}

TEST(Renumber, ReportsTargetsThatNameNoLine) {
    const Lines lines = {"10 GOTO 999", "20 A=1", "", "40 ON A GOSUB 20,40", "50 GOTO 10", ""};
    const RenumberResult result = renumber(lines, 100, 10, reader1360());
    ASSERT_EQ(result.refusal, RenumberRefusal::None);
    // The empty line ends the search: 40 and 50 lie behind it.
    EXPECT_EQ(result.lines,
              (Lines{"100 GOTO 999", "110 A=1", "", "130 ON A GOSUB 110,40", "140 GOTO 100", ""}));
    ASSERT_EQ(result.notFound.size(), 2u);
    EXPECT_EQ(result.notFound[0].lineIndex, 0u);
    EXPECT_EQ(result.notFound[0].oldNumber, "10");
    EXPECT_EQ(result.notFound[0].newNumber, "100");
    EXPECT_EQ(result.notFound[0].target, 999);
    EXPECT_EQ(result.notFound[1].lineIndex, 3u);
    EXPECT_EQ(result.notFound[1].oldNumber, "40");
    EXPECT_EQ(result.notFound[1].newNumber, "130");
    EXPECT_EQ(result.notFound[1].target, 40);
}

TEST(Renumber, RefusesAndLeavesTheLinesAsTheyWere) {
    // 69 numbered lines and the closing empty one. With start 100 and step 1000 the last numbered
    // line would get 100 + 68 * 1000 = 68100, while the highest number allowed is 64750.
    const Lines seventy = [] {
        Lines lines;
        for (int i = 1; i < 70; ++i) {
            lines.push_back(std::to_string(i * 10) + " GOTO 10");
        }
        lines.emplace_back();
        return lines;
    }();
    struct Case {
        std::string_view name;
        Lines lines;
        std::int64_t start;
        std::int64_t step;
        RenumberRefusal refusal;
    };
    // The huge step is refused although the only numbered line would get the number 1. The
    // INT64_MAX cases also demand that the limit is tested without a plain addition: 1 + INT64_MAX
    // overflows a signed 64-bit number, which is undefined in C++.
    const std::array cases = {
        Case{"start 0", {"10 A", ""}, 0, 10, RenumberRefusal::StartNotPositive},
        Case{"start negative", {"10 A", ""}, -10, 10, RenumberRefusal::StartNotPositive},
        Case{"step 0", {"10 A", ""}, 10, 0, RenumberRefusal::StepNotPositive},
        Case{"step negative", {"10 A", ""}, 100, -10, RenumberRefusal::StepNotPositive},
        Case{"70 lines", seventy, 100, 1000, RenumberRefusal::BeyondLimit},
        Case{"one past the limit", {"10 A", ""}, 64751, 10, RenumberRefusal::BeyondLimit},
        Case{"huge step", {"10 A", ""}, 1, INT64_MAX, RenumberRefusal::BeyondLimit},
        Case{"huge start", {"10 A", ""}, INT64_MAX, 1, RenumberRefusal::BeyondLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const RenumberResult result = renumber(c.lines, c.start, c.step, reader1360());
        EXPECT_EQ(result.refusal, c.refusal);
        // A refusal hands the lines back unchanged rather than an empty list, so a caller that
        // stores the result loses nothing.
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_TRUE(result.notFound.empty());
    }
}

// A line without a proper number would be destroyed ("PRINT A" becoming
// "100 A", a 20-digit number cut): such a program is refused untouched.
TEST(Renumber, RefusesLinesWithoutAProperNumber) {
    struct Case {
        std::string_view name;
        Lines lines;
        // Counts from zero; badLineText prints it one higher.
        std::size_t lineIndex;
        RenumberLineProblem problem;
        // The digits as they stand in the line, so 000 is not shortened to 0. Empty when the line
        // has no number.
        std::string_view number;
    };
    // Blank lines are passed over but still counted, so B=2 is reported at index 2. Twenty digits
    // do not fit into 64 bits and must still come out as too large, not as missing. A minus sign
    // makes -20 no line number at all, rather than a negative one.
    const std::array cases = {
        Case{"statement", {"PRINT A", ""}, 0, RenumberLineProblem::NoLineNumber, ""},
        Case{"jump", {"10 A=1", "GOTO 10", ""}, 1, RenumberLineProblem::NoLineNumber, ""},
        Case{"assembler", {"\tLIA\t5", ""}, 0, RenumberLineProblem::NoLineNumber, ""},
        Case{"sign", {"10 A", "-20 B", ""}, 1, RenumberLineProblem::NoLineNumber, ""},
        Case{"after a blank line",
             {"10 A", "  ", "B=2", ""},
             2,
             RenumberLineProblem::NoLineNumber,
             ""},
        Case{"twenty digits",
             {"99999999999999999999 PRINT A", ""},
             0,
             RenumberLineProblem::LineNumberTooLarge,
             "99999999999999999999"},
        Case{"seven digits",
             {"10 A", "1234567 A", ""},
             1,
             RenumberLineProblem::LineNumberTooLarge,
             "1234567"},
        Case{"one past", {"65536 A", ""}, 0, RenumberLineProblem::LineNumberTooLarge, "65536"},
        Case{"zero", {"0 A", "10 B", ""}, 0, RenumberLineProblem::LineNumberZero, "0"},
        Case{"zeros", {"10 A", " 000 B", ""}, 1, RenumberLineProblem::LineNumberZero, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const RenumberResult result = renumber(c.lines, 100, 10, reader1360());
        EXPECT_TRUE(result.refused());
        // The reasons for a refusal are kept in two places: refusal for start, step and limit,
        // badLine for a line of the program. A caller that looks at refusal alone would take this
        // result for a success, so it has to ask refused().
        EXPECT_EQ(result.refusal, RenumberRefusal::None);
        ASSERT_TRUE(result.badLine);
        EXPECT_EQ(result.badLine->lineIndex, c.lineIndex);
        EXPECT_EQ(result.badLine->problem, c.problem);
        EXPECT_EQ(result.badLine->number, c.number);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_TRUE(result.notFound.empty());
        // The search can also be called by itself and must then name the same line as renumber
        // does.
        ASSERT_TRUE(findBadLineNumber(c.lines));
        EXPECT_EQ(findBadLineNumber(c.lines)->lineIndex, c.lineIndex);
        EXPECT_TRUE(badLineText(*result.badLine)
                        .starts_with("line " + std::to_string(c.lineIndex + 1) + " has "));
    }
    // The closing line, blank lines and numbers up to 65535 are fine.
    EXPECT_FALSE(findBadLineNumber(Lines{"1 A", "   ", "65535 B", "PRINT"}));
    EXPECT_FALSE(findBadLineNumber(Lines{}));
    EXPECT_EQ(badLineText({2, RenumberLineProblem::NoLineNumber, ""}), "line 3 has no line number");
    EXPECT_EQ(badLineText({0, RenumberLineProblem::LineNumberTooLarge, "70000"}),
              "line 1 has the line number 70000, above 65535");
}

TEST(Renumber, ReportsJumpsToNumbersTooLongForAnyLine) {
    // A number that is too long refuses the program only in front of a line. As a jump target it
    // is left as written and reported, and the rest is renumbered: the 10 in the second line still
    // becomes 100.
    const Lines lines = {"10 GOTO 99999999999999999999", "20 ON A GOSUB 10,123456789012", ""};
    const RenumberResult result = renumber(lines, 100, 10, reader1360());
    ASSERT_FALSE(result.refused());
    EXPECT_EQ(result.lines,
              (Lines{"100 GOTO 99999999999999999999", "110 ON A GOSUB 100,123456789012", ""}));
    ASSERT_EQ(result.notFound.size(), 2u);
    EXPECT_EQ(result.notFound[0].lineIndex, 0u);
    EXPECT_EQ(result.notFound[0].targetText, "99999999999999999999");
    // Twenty digits exceed 64 bits, so the value is held at INT64_MAX and only targetText tells
    // what the line says. The twelve digits of the other target fit and come through exactly.
    EXPECT_EQ(result.notFound[0].target, INT64_MAX);
    EXPECT_EQ(result.notFound[1].lineIndex, 1u);
    EXPECT_EQ(result.notFound[1].targetText, "123456789012");
    EXPECT_EQ(result.notFound[1].target, 123456789012);
}

TEST(Renumber, TwoThousandLines) {
    constexpr int kCount = 2000;
    Lines lines;
    // The first line reads 10 GOSUB 20000: PRINT "GOTO 0". The quoted GOTO must survive unchanged,
    // even where its number is also that of a line, as with 10.
    for (int i = 0; i < kCount; ++i) {
        // Every line jumps to its mirror image: the first to the last.
        lines.push_back(std::to_string(10 * (i + 1)) + " GOSUB " +
                        std::to_string(10 * (kCount - i)) + ": PRINT \"GOTO " + std::to_string(i) +
                        "\"");
    }
    lines = withClosingEmptyLine(std::move(lines));
    // The highest number given is 5 + 30 * 1999 = 59975, which stays below the limit of 64750.
    const RenumberResult result = renumber(lines, 5, 30, reader1360());
    ASSERT_EQ(result.refusal, RenumberRefusal::None);
    EXPECT_TRUE(result.notFound.empty());
    ASSERT_EQ(result.lines.size(), static_cast<std::size_t>(kCount + 1));
    for (int i = 0; i < kCount; ++i) {
        // Line i jumps to the line at index kCount - 1 - i, so the first one becomes 5 GOSUB
        // 59975.
        const std::string expected = std::to_string(5 + 30 * i) + " GOSUB " +
                                     std::to_string(5 + 30 * (kCount - 1 - i)) + ": PRINT \"GOTO " +
                                     std::to_string(i) + "\"";
        // Asserted so that the test stops at the first wrong line instead of printing up to 2000
        // of them.
        ASSERT_EQ(result.lines[static_cast<std::size_t>(i)], expected) << "line " << i;
    }
    EXPECT_EQ(result.lines.back(), "");
}

// A table with just the two keywords the size and limit tests use, so that their byte counts do
// not depend on the shipped tables. PRINT stands in it twice, which lets one table serve the
// PC-1360 and the PC-1350.
CommandTables pc1360Tables() {
    CommandTables tables;
    // Has to come before the entries below, which it would otherwise wipe out.
    tables.commands.fill(std::string(kUnusedCode));
    tables.commands[0x2B] = "GOTO";
    tables.commands[0x60] = "PRINT";
    // One-byte models have their tokens from 0x80 on.
    tables.commands[0xDE] = "PRINT";
    return tables;
}

TEST(ProgramSize, CountsEveryRecordAndItsClosingByte) {
    const ModelProfile& pc1360 = *findModel("1360");
    const ModelProfile& pc1350 = *findModel("1350");
    const CommandTables tables = pc1360Tables();
    struct Case {
        std::string_view name;
        const ModelProfile& model;
        Lines lines;
        std::size_t size;
    };
    // A record is 3 bytes of number and length, the body and 0x0D. PRINT A has a body of 2 + 1
    // bytes, which makes 7, and the empty line adds 1. A jump target takes 3 bytes however many
    // digits it has, so GOTO 100 and GOTO 70000 both give 3 + 2 + 3 + 1 = 9. After a colon the
    // same holds: 3 + 4 + 2 + 3 + 1 = 13. A line with nothing but a number counts a single byte,
    // just like an empty one.
    const std::array cases = {
        // 6 record bytes and 0x0D, then 0x0D for the empty line.
        Case{"print", pc1360, {"10 PRINT A", ""}, 8},
        // A one-byte token on the PC-1350.
        Case{"one byte", pc1350, {"10 PRINT A", ""}, 7},
        Case{"jump", pc1360, {"20 GOTO 100"}, 9},
        Case{"empty", pc1360, {}, 0},
        Case{"short lines", pc1360, {"", "1", "10"}, 3},
        // Lines the image cannot hold still count their record's bytes.
        Case{"number too large", pc1360, {"70000 PRINT A"}, 7},
        Case{"target too large", pc1360, {"10 GOTO 70000"}, 9},
        Case{"body too long", pc1360, {"10 " + std::string(300, 'X')}, 304},
        // A keyword after a colon is a two-byte token, not four letters.
        Case{"keyword after colon", pc1360, {"10 A=1:GOTO 10"}, 13},
        // Blanks alone are an empty line, as in the image.
        Case{"blank line", pc1360, {"10 PRINT A", "    "}, 8},
        Case{"indented number", pc1360, {"  10 PRINT A"}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(basicProgramSize(c.model, tables, c.lines), c.size);
    }
}

TEST(LineLimit, RecordsLongerThanEightyBytes) {
    const ModelProfile& pc1360 = *findModel("1360");
    const CommandTables tables = pc1360Tables();
    struct Case {
        std::string line;
        bool exceeds;
    };
    // Exactly 80 bytes are still allowed, and the closing 0x0D is not among them: 3 + 77 = 80
    // passes, 3 + 78 = 81 does not. With PRINT in front it is 3 + 2 + 75 = 80, and with a colon
    // and PRINT behind, 3 + 74 + 1 + 2 = 80.
    const std::array cases = {
        // 3 bytes of number and length, then the body.
        Case{"10 " + std::string(77, 'X'), false},
        Case{"10 " + std::string(78, 'X'), true},
        // A token counts with its two bytes, not with its letters.
        Case{"10 PRINT " + std::string(75, 'X'), false},
        Case{"10 PRINT " + std::string(76, 'X'), true},
        Case{"10 " + std::string(400, 'X'), true},
        // Keywords after a colon count as tokens.
        Case{"10 " + std::string(74, 'X') + ":PRINT", false},
        Case{"10 " + std::string(75, 'X') + ":PRINT", true},
        Case{"", false},
    };
    for (const Case& c : cases) {
        // The length is enough to tell the cases apart in a failure report; the longest line has
        // 403 characters.
        SCOPED_TRACE(c.line.size());
        EXPECT_EQ(exceedsLineLimit(pc1360, tables, c.line), c.exceeds);
    }
    // No table, nothing to measure.
    EXPECT_FALSE(exceedsLineLimit(pc1360, CommandTables{}, "10 " + std::string(100, 'X')));
}

} // namespace
} // namespace kx
