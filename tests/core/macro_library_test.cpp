/*
 * Follows a macro from library text to program text, one stage at a time. readMacroLibrary builds
 * a tree from tab-indented lines, findMacroEntry picks an entry by its path, and decodeMacroRecord
 * splits the stored record into fields. macroInsertion then turns the record, the options and the
 * register files into a block and start lines, which insertMacroText puts into the program.
 * Results are compared as exact bytes, since the writers have to keep the stored format. Only the
 * golden test reads a file from disk.
 */
#include "macros/macro_insertion.h"
#include "macros/macro_library.h"
#include "macros/macro_record.h"
#include "text/file_io.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kx {
namespace {

// A function that returns a value cannot use the ASSERT macros, so a failed read is recorded and
// the caller goes on with whatever bytes then holds.
std::string fixture(const char* name) {
    std::string bytes;
    const FileResult read =
        readFileBytes(std::filesystem::path(KX_CORE_FIXTURES) / "macros" / name, bytes);
    EXPECT_TRUE(read.ok) << name << ": " << read.error;
    return bytes;
}

TEST(MacroLibrary, GoldenFileReadsAsATreeAndIsWrittenBackByteForByte) {
    const std::string bytes = fixture("golden.mak");
    const LibraryReadResult read = readMacroLibrary(bytes);
    EXPECT_TRUE(read.notes.empty());
    // The entries are indexed below, so each size is asserted before its elements are touched.
    ASSERT_EQ(read.library.entries.size(), 2u);

    const MacroEntry& group = read.library.entries[0];
    EXPECT_EQ(group.name, "PC-1360");
    EXPECT_FALSE(group.isMacro());
    ASSERT_EQ(group.children.size(), 2u);
    const MacroEntry& strings = group.children[0];
    EXPECT_EQ(strings.name, "Strings");
    ASSERT_EQ(strings.children.size(), 2u);
    // The umlaut is the single byte E4, so names keep the bytes of the file and are not converted
    // to UTF-8. The hex escape ends there because "n" is no hex digit.
    EXPECT_EQ(strings.children[0].name, "L\xE4nge");
    EXPECT_TRUE(strings.children[0].isMacro());
    // A "|" that ends the line is part of the name, not an empty record.
    EXPECT_EQ(group.children[1].name, "Ende mit Strich|");
    EXPECT_FALSE(group.children[1].isMacro());

    // Comparing the whole file also covers whatever the checks above do not look at, such as the
    // record texts and line ends.
    EXPECT_EQ(writeMacroLibrary(read.library), bytes);
}

TEST(MacroLibrary, PathsLeadToEntriesEvenWhenANameHoldsASlash) {
    MacroLibrary library;
    // Each entry lists its name, record and children. The middle name holds a slash itself, so
    // cutting the path at every slash would look for an entry "Ein" that does not exist.
    library.entries.push_back({"PC-1360", {}, {{"Ein/Aus", {}, {{"Clear", "x|", {}}}}}});
    const MacroEntry* entry = findMacroEntry(library, "PC-1360/Ein/Aus/Clear");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->record, "x|");
    // A part of a name must not match, even where it ends at a slash.
    EXPECT_EQ(findMacroEntry(library, "PC-1360/Ein"), nullptr);
    EXPECT_EQ(findMacroEntry(library, "PC-1360/Ein/Aus/Clear/More"), nullptr);
    // The result points into the library itself, so it is valid only as long as that tree lives
    // and its entries stay in place.
    EXPECT_EQ(findMacroEntry(library, "PC-1360/Ein/Aus"), &library.entries[0].children[0]);
}

TEST(MacroLibrary, BadLinesAreKeptOrReportedAndNothingAroundThemIsLost) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string written; // the tree as it was read
        std::vector<std::pair<std::size_t, LibraryLineNote::Kind>> notes;
    };
    using K = LibraryLineNote::Kind;
    const std::array cases{
        // Two levels deeper than the line before: hung one level deeper.
        Case{"depth jump",
             "A\r\n\t\tB|r|\r\n\tC\r\n",
             "A\r\n\tB|r|\r\n\tC\r\n",
             {{2, K::DepthJump}}},
        // After a deeper branch closed, a jump must not reach into it.
        Case{"jump into a closed branch",
             "A\r\n\tB\r\nC\r\n\t\tD\r\n",
             "A\r\n\tB\r\nC\r\n\tD\r\n",
             {{4, K::DepthJump}}},
        Case{"only tabs", "A\r\n\t\t\r\n\tB\r\n", "A\r\n\tB\r\n", {{2, K::Blank}}},
        Case{"empty line", "A\r\n\r\nB\r\n", "A\r\nB\r\n", {{2, K::Blank}}},
        Case{"nine levels",
             "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\t\t\t\tE\r\n\t\t\t\t\tF\r\n\t\t\t\t\t\tG\r\n"
             "\t\t\t\t\t\t\tH\r\n\t\t\t\t\t\t\t\tI\r\n",
             "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\t\t\t\tE\r\n\t\t\t\t\tF\r\n\t\t\t\t\t\tG\r\n"
             "\t\t\t\t\t\t\tH\r\n\t\t\t\t\t\t\tI\r\n",
             {{9, K::TooDeep}}},
        Case{"record without its closing bar",
             "A|text|r|0|LIA 1|LIA 2||x\n",
             "A|text|r|0|LIA 1|LIA 2||x\r\n",
             {}},
        Case{"LF and CR line ends", "A\n\tB\rC", "A\r\n\tB\r\nC\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryReadResult read = readMacroLibrary(c.bytes);
        EXPECT_FALSE(read.notText);
        EXPECT_EQ(writeMacroLibrary(read.library), c.written);
        // The loop below indexes both lists by the expected count, so their sizes must agree
        // first.
        ASSERT_EQ(read.notes.size(), c.notes.size());
        for (std::size_t k = 0; k < c.notes.size(); ++k) {
            EXPECT_EQ(read.notes[k].line, c.notes[k].first);
            EXPECT_EQ(read.notes[k].kind, c.notes[k].second);
        }
    }
}

TEST(MacroLibrary, BytesWithNulAreNoTextAndGiveNoTree) {
    // The explicit length is needed because a string built from the bare literal would end at the
    // NUL. It counts 7 bytes for the name, 2 for the line end and 3 for the rest. The readable
    // first line does not save the tree.
    const LibraryReadResult read = readMacroLibrary(std::string("PC-1360\r\n\0\x01\x02", 12));
    EXPECT_TRUE(read.notText);
    EXPECT_TRUE(read.library.entries.empty());
}

TEST(MacroLibrary, FileNameFollowsTheLanguageFile) {
    // Both kinds of slash end the directory part, on whatever platform the test runs. Only the
    // last extension is removed, so "Fran.cais.lng" keeps its first dot.
    EXPECT_EQ(macroLibraryFileName("Deutsch.lng"), "Deutschmakros.mak");
    EXPECT_EQ(macroLibraryFileName("/opt/kx/English.lng"), "Englishmakros.mak");
    EXPECT_EQ(macroLibraryFileName("C:\\kx\\Fran.cais.lng"), "Fran.caismakros.mak");
}

TEST(MacroRecord, DecodesFieldsAndLineBreaksAndEncodesThemBack) {
    // A line break is stored as a backslash and an N, and reading accepts either case. Encoding
    // writes the capital letter, so "A1\nx" comes back as "A1\Nx" and the round trip is not byte
    // for byte.
    const MacroRecord record = decodeMacroRecord("Zwei\\NZeilen|Ergebnis|1|A0|A1\\nx|B0|B1|");
    EXPECT_EQ(record.description, "Zwei\r\nZeilen");
    EXPECT_EQ(record.result, "Ergebnis");
    EXPECT_TRUE(record.comparison());
    EXPECT_EQ(record.codeA[0], "A0");
    EXPECT_EQ(record.codeA[1], "A1\r\nx");
    EXPECT_EQ(record.codeB[0], "B0");
    EXPECT_EQ(record.codeB[1], "B1");
    EXPECT_EQ(encodeMacroRecord(record), "Zwei\\NZeilen|Ergebnis|1|A0|A1\\Nx|B0|B1|");
}

TEST(MacroRecord, KindZeroIgnoresCodeBAndShortRecordsGiveEmptyFields) {
    // The B fields are filled in the stored text, yet kind 0 makes the decoder leave them empty.
    const MacroRecord plain = decodeMacroRecord("d|e|0|a0|a1|b0|b1|");
    EXPECT_EQ(plain.codeB[0], "");
    EXPECT_EQ(plain.codeB[1], "");
    // This record ends after the fifth field. The fields that are absent read as empty and do not
    // make decoding fail.
    const MacroRecord shortOne = decodeMacroRecord("d|e|1|a0|a1|");
    EXPECT_EQ(shortOne.codeA[1], "a1");
    EXPECT_EQ(shortOne.codeB[0], "");
    // Without the closing bar the last field keeps its last character.
    EXPECT_EQ(decodeMacroRecord("d|e|0|a0|RTN").codeA[1], "RTN");
}

TEST(MacroRecord, EveryKindOfLineBreakIsStoredSoTheRecordStaysOnOneLine) {
    MacroRecord record;
    record.description = "a\rb\nc\r\nd";
    record.kind = "0";
    const std::string stored = encodeMacroRecord(record);
    // CR LF becomes one mark, not two, while a lone CR or LF becomes one each. Seven fields follow
    // one another, and each ends with a bar even when it is empty.
    EXPECT_EQ(stored, "a\\Nb\\Nc\\Nd||0|||||");
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
}

// Each list names its register in the first line, so a block shows which file it came from. Ten
// start lines are enough to tell the full list from the one shortened by eight.
RegisterFiles registerFiles() {
    RegisterFiles files;
    files.readX = std::vector<std::string>{"LIDP X", "LIP 16", "LII 7"};
    files.readY = std::vector<std::string>{"LIDP Y", "LIP 24", "LII 7"};
    files.readXY = std::vector<std::string>{"LIDP XY", "LIP 16", "LII 15"};
    std::vector<std::string> start;
    for (int k = 1; k <= 10; ++k) {
        start.push_back("S" + std::to_string(k));
    }
    files.start = start;
    return files;
}

TEST(MacroInsertion, OptionsPickTheCodeWrapItAndAddStartLines) {
    MacroRecord record;
    record.kind = "1";
    record.codeA = {"A0", "A1"};
    record.codeB = {"B0", "B1"};
    // Differs from record in its kind only, so a different result can come only from that.
    MacroRecord plain = record;
    plain.kind = "0";

    struct Case {
        const char* name;
        const MacroRecord* record;
        // The values stand in this order: version, string shown, from memory, read X, read Y,
        // restore.
        InsertionOptions options;
        std::string block;
        std::vector<std::string> start;
    };
    // Reading a single register leaves out the last eight start lines, so ten lines shrink to S1
    // and S2. Reading both keeps all ten.
    const std::vector<std::string> allButLast8{"S1", "S2"};
    const std::vector<std::string> all{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"};
    // Kind 1 takes codeB for a string and codeA for a number, and the version picks the element. A
    // plain read ends in MVWD, while a restored one uses EXWD before and after the code. The part
    // after the code repeats the first and third line of the file and leaves out the LIP line.
    // Reading from memory needs no start lines, and restoring without a read adds nothing.
    const std::array cases{
        Case{"kind 0, version 0, string shown",
             &plain,
             {0, true, false, false, false, false},
             "A0",
             {}},
        Case{"kind 1, string, version 1", &record, {1, true, false, false, false, false}, "B1", {}},
        Case{
            "kind 1, number, version 0", &record, {0, false, false, false, false, false}, "A0", {}},
        Case{"X only",
             &record,
             {1, false, false, true, false, false},
             "LIDP X\r\nLIP 16\r\nLII 7\r\nMVWD\r\nA1",
             allButLast8},
        Case{"Y only, restored",
             &record,
             {1, false, false, false, true, true},
             "LIDP Y\r\nLIP 24\r\nLII 7\r\nEXWD\r\nA1\r\nLIDP Y\r\nLII 7\r\nEXWD",
             allButLast8},
        Case{"both",
             &record,
             {1, false, false, true, true, false},
             "LIDP XY\r\nLIP 16\r\nLII 15\r\nMVWD\r\nA1",
             all},
        Case{"both, from memory",
             &record,
             {1, false, true, true, true, false},
             "LIDP XY\r\nLIP 16\r\nLII 15\r\nMVWD\r\nA1",
             {}},
        Case{"restore without reading", &record, {1, false, false, false, false, true}, "A1", {}},
    };
    const RegisterFiles files = registerFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroInsertion insertion = macroInsertion(*c.record, c.options, files);
        EXPECT_EQ(insertion.block, c.block);
        EXPECT_EQ(insertion.startLines, c.start);
    }
}

TEST(MacroInsertion, MissingOrShortRegisterFilesNeverReadPastTheirEnd) {
    MacroRecord record;
    record.kind = "0";
    record.codeA = {"C0", "C1"};
    const InsertionOptions xRestored{1, false, false, true, false, true};

    // With no register files at all, only the macro's own code is left.
    const MacroInsertion missing = macroInsertion(record, xRestored, RegisterFiles{});
    EXPECT_EQ(missing.block, "C1");
    EXPECT_TRUE(missing.startLines.empty());

    RegisterFiles shortFiles;
    // The restoring part wants the third line too. With one line in the file, it uses that line
    // and goes straight on to EXWD.
    shortFiles.readX = std::vector<std::string>{"ONLY"};
    shortFiles.start = std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
    const MacroInsertion shortOnes = macroInsertion(record, xRestored, shortFiles);
    EXPECT_EQ(shortOnes.block, "ONLY\r\nEXWD\r\nC1\r\nONLY\r\nEXWD");
    EXPECT_TRUE(shortOnes.startLines.empty()); // eight lines or fewer: none without Y
}

TEST(MacroInsertion, TextGoesAtTheOffsetWithStartLinesInFront) {
    // The trailing blank of the block becomes a tab in the program. Offset 5 is the start of the
    // END line, behind "RTN" and its line break.
    MacroInsertion insertion{"LIA ", {"ORG &8031"}};
    EXPECT_EQ(insertMacroText("RTN\r\nEND\r\n", 5, insertion),
              "ORG &8031\r\nRTN\r\nLIA\t\r\nEND\r\n");
    insertion.startLines.clear();
    insertion.block = "X\r\nY";
    EXPECT_EQ(insertMacroText("", 0, insertion), "X\r\nY\r\n");
    // An offset beyond the text is cut to its end, here from 99 to 2. No line break is put in
    // front of the block, so it joins the unfinished line "AB".
    EXPECT_EQ(insertMacroText("AB", 99, insertion), "ABX\r\nY\r\n");
}

TEST(MacroInsertion, ReadFileNamesFollowTheRegisters) {
    EXPECT_EQ(registerReadFileName(true, false), "readORx.txt");
    EXPECT_EQ(registerReadFileName(false, true), "readORy.txt");
    EXPECT_EQ(registerReadFileName(true, true), "readORxy.txt");
    // With no register to read there is no file, which the empty name expresses.
    EXPECT_EQ(registerReadFileName(false, false), "");
}

} // namespace
} // namespace kx
