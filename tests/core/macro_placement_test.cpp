// Where "&Einsetzen" puts a macro's start lines in a program that already
// has an ORG line, and when it leaves the program alone: whatever it does,
// the program still assembles.

#include "assembler/assembler.h"
#include "assembler/source_syntax.h"
#include "macros/macro_insertion.h"
#include "macros/macro_library.h"
#include "macros/macro_record.h"
#include "test_support.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kx {
namespace {

using test::readData;

// Takes the real files instead of short made-up lists, because the programs built from them have
// to assemble.
RegisterFiles shippedRegisterFiles() {
    RegisterFiles files;
    files.readX = splitLines(readData("Makros/readORx.txt"));
    files.readY = splitLines(readData("Makros/readORy.txt"));
    files.readXY = splitLines(readData("Makros/readORxy.txt"));
    files.start = splitLines(readData("Makros/orXYstart.txt"));
    return files;
}

MacroRecord germanMacro(std::string_view path) {
    const LibraryReadResult read = readMacroLibrary(readData("Makros/Deutschmakros.mak"));
    const MacroEntry* entry = findMacroEntry(read.library, path);
    EXPECT_NE(entry, nullptr) << path;
    // entry points into read.library, which ends with this function, so the record is decoded
    // before returning. EXPECT_NE does not stop the test, so a path that was not found needs the
    // empty record here.
    return entry ? decodeMacroRecord(entry->record) : MacroRecord{};
}

// A program with a model, relative jumps and its own ORG, as the editor
// holds it; the caret waits on the line of its RTN.
const std::string kProgram = "\t$PC\t1360\r\n"
                             "\t$JR\r\n"
                             "\tORG\t&8031\r\n"
                             "START:\tLIA\t1\r\n"
                             "\tRTN\r\n";
// Offset 43, the start of the RTN line. kProgram must stay defined above this, as globals in one
// file are initialised in the order they are written.
const std::size_t kRtnOffset = kProgram.find("\tRTN");

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // The search goes on one character after each match, so overlapping matches count too.
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::size_t orgLineCount(const std::vector<std::string>& lines) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
        // Normalising turns the tabs around ORG into single blanks, so one prefix finds the line
        // however it was typed.
        return NormaliseLine(l, true).starts_with(" ORG ");
    }));
}

// The assembler belongs to the caller, who can then ask it for the start address, the directives
// and the code. On failure the whole program is printed, since the message alone does not show
// where the macro landed.
void expectAssembles(const std::string& text, Assembler& assembler) {
    const std::vector<std::string> lines = splitLines(text);
    EXPECT_TRUE(assembler.Assemble(lines))
        << (assembler.lastError() ? assembler.lastError()->message : "") << "\n"
        << text;
}

TEST(MacroPlacement, XReadIntoAProgramWithOrgReusesItsOrgAndAssembles) {
    InsertionOptions options;
    options.readX = true;
    const MacroRecord macro =
        germanMacro("PC-1360/Anzeige/Zeichenkette an Position (Spaltenbytes)");
    const MacroInsertion insertion = macroInsertion(macro, options, shippedRegisterFiles());
    // Without start lines the test would pass without showing anything about how they meet the
    // program's ORG.
    ASSERT_FALSE(insertion.startLines.empty());

    MacroPlacement placement;
    const std::string text = insertMacroText(kProgram, kRtnOffset, insertion, &placement);
    EXPECT_EQ(placement.problem, MacroPlacement::Problem::None);
    const std::vector<std::string> lines = splitLines(text);
    EXPECT_EQ(orgLineCount(lines), 1u) << text;
    EXPECT_EQ(occurrences(text, chosenMacroCode(macro, options)), 1u);
    // The leading line break limits the count to ORDATA at the start of a line, so uses of the
    // label in other lines are left out.
    EXPECT_EQ(occurrences(text, "\nORDATA:"), 1u);
    // The program's own lines stay in front, its ORG first of all.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "\tORG\t&8031");
    Assembler assembler;
    expectAssembles(text, assembler);
    EXPECT_EQ(assembler.StartAddress(), 0x8031);
    EXPECT_EQ(assembler.PcDirectiveValue(), 1360);
    EXPECT_TRUE(assembler.RelativeJumpMode());
    // Right behind ORG, the jump over the data.
    const auto& code = assembler.CodeBuffer();
    ASSERT_GE(code.size(), 2u);
    EXPECT_EQ(code[0], 0x2C);
    // The distance counts from its own byte at &8032. Adding 9 gives &803B, the first address
    // behind the eight data bytes at &8033 to &803A.
    EXPECT_EQ(code[1], 9);
}

TEST(MacroPlacement, ASecondMacroOfTheSameChoiceFindsTheStartLinesThere) {
    MacroRecord first;
    first.kind = "0";
    first.codeA = {"\tLIA\t2", "\tLIA\t2"};
    MacroRecord second = first;
    second.codeA = {"\tLIB\t3", "\tLIB\t3"};
    const RegisterFiles files = shippedRegisterFiles();
    struct Case {
        const char* name;
        bool x, y;
    };
    // Y after X takes the same eight bytes of data; X after both takes the
    // first eight of sixteen.
    const std::array cases{Case{"X after X", true, false}, Case{"Y after X", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsertionOptions options;
        options.readX = true;
        // The first insertion reads X in both cases. Only the second one follows the table, so
        // options is changed after this call.
        const std::string once =
            insertMacroText(kProgram, kRtnOffset, macroInsertion(first, options, files));
        options.readX = c.x;
        options.readY = c.y;
        MacroPlacement placement;
        // The caret stands at the very end this time, far below the ORG line and the start lines
        // already there.
        const std::string twice =
            insertMacroText(once, once.size(), macroInsertion(second, options, files), &placement);
        EXPECT_EQ(placement.problem, MacroPlacement::Problem::None);
        // An empty list tells the caller that nothing was added in front, because the data area of
        // the first macro is shared.
        EXPECT_TRUE(placement.startLines.empty());
        EXPECT_EQ(occurrences(twice, "\nORDATA:"), 1u);
        EXPECT_EQ(occurrences(twice, "\tLIB\t3"), 1u);
        EXPECT_EQ(orgLineCount(splitLines(twice)), 1u);
        Assembler assembler;
        expectAssembles(twice, assembler);
    }
}

TEST(MacroPlacement, WhereTheStartLinesCannotGoTheProgramStaysAsItIs) {
    InsertionOptions x;
    x.readX = true;
    InsertionOptions both = x;
    both.readY = true;
    MacroRecord macro;
    macro.kind = "0";
    macro.codeA = {"\tLIA\t2", "\tLIA\t2"};
    const RegisterFiles files = shippedRegisterFiles();
    // Holds the start lines for X alone, with eight bytes of data. Reading both registers needs
    // sixteen, so these lines cannot be shared in that case.
    const std::string withXStart =
        insertMacroText(kProgram, kRtnOffset, macroInsertion(macro, x, files));
    // Only one of the two ORG lines applies to a given model, but both stand in the text, so there
    // is no single place for the start lines.
    const std::string perModel = "$IFPC 1360\r\n\tORG\t&8031\r\n$ENDIFPC\r\n"
                                 "$IFPC 1403\r\n\tORG\t&E030\r\n$ENDIFPC\r\n\tRTN\r\n";
    // Here ORDATA is a constant of the program and not the data area of earlier start lines, so
    // the name is already taken.
    const std::string ownData = "\tORG\t&8031\r\nORDATA\tEQU\t&9000\r\n\tRTN\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t offset;
        InsertionOptions options;
        MacroPlacement::Problem problem;
        std::size_t line;
        std::string symbol;
    };
    const std::array cases{
        Case{"caret on the ORG line", kProgram, 25, x, MacroPlacement::Problem::CaretNotBelowOrg, 2,
             ""},
        Case{"caret above the ORG line, plain macro", kProgram, 0, InsertionOptions{},
             MacroPlacement::Problem::CaretNotBelowOrg, 2, ""},
        Case{"one ORG line per model", perModel, perModel.size() - 6, x,
             MacroPlacement::Problem::SeveralOrgs, 1, ""},
        Case{"both registers after the start lines of X", withXStart, withXStart.size(), both,
             MacroPlacement::Problem::OtherStartLines, 4, "ORSKIP"},
        Case{"the program's own ORDATA", ownData, ownData.size(), x,
             MacroPlacement::Problem::OtherStartLines, 1, "ORDATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroPlacement placement;
        const std::string text =
            insertMacroText(c.text, c.offset, macroInsertion(macro, c.options, files), &placement);
        EXPECT_EQ(placement.problem, c.problem);
        EXPECT_EQ(placement.line, c.line);
        EXPECT_EQ(placement.symbol, c.symbol);
        // A refusal leaves out the block as well as the start lines, so the program is never
        // changed by half.
        EXPECT_EQ(text, c.text);
    }
}

TEST(MacroPlacement, WithoutAnOrgLineTheStartLinesOpenTheProgram) {
    InsertionOptions options;
    options.readX = true;
    MacroRecord macro;
    macro.kind = "0";
    macro.codeA = {"\tLIA\t2", "\tLIA\t2"};
    const MacroInsertion insertion = macroInsertion(macro, options, shippedRegisterFiles());
    const std::string program = "\t$JR\r\n\tRTN\r\n";
    MacroPlacement placement;
    // Offset 6 is the start of the RTN line, behind the six characters of the $JR line. The block
    // goes there, while the start lines move to the very top, even above $JR.
    const std::string text = insertMacroText(program, 6, insertion, &placement);
    EXPECT_EQ(placement.problem, MacroPlacement::Problem::None);
    EXPECT_FALSE(placement.programHasOrg);
    EXPECT_TRUE(text.starts_with("\tORG\t&8031\r\n")) << text;
    Assembler assembler;
    expectAssembles(text, assembler);
    // The program had no address of its own, so this one comes from the ORG in the shipped start
    // lines.
    EXPECT_EQ(assembler.StartAddress(), 0x8031);
}

} // namespace
} // namespace kx
