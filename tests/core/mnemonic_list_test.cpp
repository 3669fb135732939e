/*
 * Checks the loader that turns lines of the form index, TAB, mnemonic, TAB, length digit and
 * description into a MnemonicTable, and the menu entries built from that table. Most tests load
 * hand-written lines into a fresh table, then compare both the table and the MnemonicLoadResult,
 * because a load reports through the two together. The result's lineCount is then passed on to
 * mnemonicMenuEntries, which looks at that many indices from 0 upwards. The last test runs the
 * same path on the shipped list and compares it with the assembler's opcode table.
 */
#include "assembler/opcode_table.h"
#include "disasm/mnemonic_list.h"
#include "text/lines.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace kx {
namespace {

// Binary mode keeps the file's line ends as they are, so splitLines gets the same bytes on every
// platform. The open is checked with EXPECT_TRUE because ASSERT_TRUE returns without a value and
// would not compile in a function that returns a vector; after a failure the read goes on and
// yields an empty string.
std::vector<std::string> shippedListLines() {
    const auto path = std::filesystem::path(KX_CORE_FIXTURES) / "../../../data/Mnemonic.txt";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function named bytes.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return splitLines(bytes);
}

// A placeholder carries its own index between question marks, so an unset entry can be told from a
// loaded one and traced to its place. Index 260 is the highest a line may name.
TEST(MnemonicList, PlaceholdersBeforeAnyLoad) {
    const MnemonicTable table;
    EXPECT_EQ(table[0].mnemonic, "?0?");
    EXPECT_EQ(table[17].mnemonic, "?17?");
    EXPECT_EQ(table[260].mnemonic, "?260?");
    EXPECT_EQ(table[17].description, "");
    EXPECT_EQ(table[17].byteCount, 0);
}

TEST(MnemonicList, LineLayout) {
    struct Case {
        std::string line;
        std::size_t index;
        std::string mnemonic;
        std::string description;
        int byteCount;
    };
    // The character after the length digit is dropped whatever it is: a blank, a TAB, or the x of
    // "1x", which leaves an empty description. TABs after that belong to the description, as index
    // 57 shows. "LP 0" and "CAL 0" get a TAB for their blank, while "MIT LEER" keeps its blank and
    // CALL and LPX stay as they are. The byte E4 must come through unchanged, with no conversion
    // to UTF-8.
    const std::vector<Case> cases = {
        {"0\tLII\t2 Lade I", 0, "LII", "Lade I", 2},
        {"16\tLIDP\t3\tTAB als Trenner", 16, "LIDP", "TAB als Trenner", 3},
        {"55\tRTN\t1", 55, "RTN", "", 1},
        {"56\tRTN\t1x", 56, "RTN", "", 1},
        {"57\tMIT LEER\t9 Text mit\tTAB", 57, "MIT LEER", "Text mit\tTAB", 9},
        {"128\tLP 0\t1 Zeiger", 128, "LP\t0", "Zeiger", 1},
        {"224\tCAL 0\t2 Aufruf", 224, "CAL\t0", "Aufruf", 2},
        {"225\tCALL\t3 nicht umgeschrieben", 225, "CALL", "nicht umgeschrieben", 3},
        {"226\tLPX\t1 ohne Leerzeichen", 226, "LPX", "ohne Leerzeichen", 1},
        {"260\tORG\t3 \xe4nderbar", 260, "ORG", "\xe4nderbar", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new table for each case, so that no entry left by an earlier line can satisfy a later
        // check.
        MnemonicTable table;
        const MnemonicLoadResult result =
            loadMnemonicLines(table, std::vector<std::string>{c.line});
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.skippedLines.empty());
        EXPECT_EQ(table[c.index].mnemonic, c.mnemonic);
        EXPECT_EQ(table[c.index].description, c.description);
        EXPECT_EQ(table[c.index].byteCount, c.byteCount);
    }
}

// A list that breaks its layout would disassemble into "?n?" placeholders
// and wrong lengths: it is refused, naming the line, and nothing of it is
// taken.
TEST(MnemonicList, BrokenLayoutsAreRefusedNamingTheLine) {
    // Puts a NUL after each character, which is how ASCII text looks in little-endian UTF-16. The
    // loader must report this as NotText and not as a layout error.
    std::string utf16;
    for (const char c : std::string_view("0\tLII\t2 Lade I")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        std::string_view name;
        std::vector<std::string> lines;
        DataFileProblem problem;
        std::size_t line;
    };
    // Several cases put a valid line for index 7 first. If the loader stored lines while still
    // checking, that line would already be in the table when the second one fails. The NUL case
    // gives its length of 8 explicitly, since a string built from the bare literal would end
    // before the NUL.
    const std::vector<Case> cases = {
        {"no lines", {}, DataFileProblem::Empty, 0},
        {"empty lines only", {"", ""}, DataFileProblem::Empty, 0},
        {"UTF-16", {utf16}, DataFileProblem::NotText, 1},
        {"NUL byte", {"7\tGUT\t1 ok", std::string("8\tX\t1 \0", 8)}, DataFileProblem::NotText, 2},
        {"one TAB", {"7\tGUT\t1 ok", "1\tNOTAB2 Text"}, DataFileProblem::BadLine, 2},
        {"no TAB", {"7\tGUT\t1 ok", "LII 2 Lade I"}, DataFileProblem::BadLine, 2},
        {"index too large", {"261\tX\t1 zu gro\xdf"}, DataFileProblem::BadLine, 1},
        {"negative index", {"7\tGUT\t1 ok", "-1\tX\t1 negativ"}, DataFileProblem::BadLine, 2},
        {"no index", {"\tX\t1 ohne Index"}, DataFileProblem::BadLine, 1},
        {"index of four digits", {"1000\tX\t1 zu lang"}, DataFileProblem::BadLine, 1},
        // Columns shifted: the mnemonic where the index belongs.
        {"mnemonic first", {"LII\t0\t2 Lade I"}, DataFileProblem::BadLine, 1},
        {"no length digit", {"5\tX\tA keine Ziffer"}, DataFileProblem::BadLine, 1},
        {"nothing after the second TAB", {"7\tGUT\t1 ok", "6\tX\t"}, DataFileProblem::BadLine, 2},
        {"blank before the length", {"6\tX\t 1 Text"}, DataFileProblem::BadLine, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        MnemonicTable table;
        // Index 7 is the one the valid lines would fill, so this text shows whether a refused load
        // has touched the table.
        table[7].description = "vorher";
        const MnemonicLoadResult result = loadMnemonicLines(table, c.lines);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.errorLine, c.line);
        // A list without content has no line to blame: errorLine is then 0 and no "line n: "
        // prefix is expected.
        if (c.line > 0) {
            EXPECT_TRUE(result.error.starts_with("line " + std::to_string(c.line) + ": "))
                << result.error;
        }
        EXPECT_EQ(table[7].mnemonic, "?7?") << "nothing of a broken list is taken";
        EXPECT_EQ(table[7].description, "vorher");
        EXPECT_TRUE(result.keywords.empty());
        EXPECT_TRUE(mnemonicMenuEntries(table, result.lineCount).empty());
    }
}

TEST(MnemonicList, EmptyLinesAreSkipped) {
    MnemonicTable table;
    const MnemonicLoadResult result =
        loadMnemonicLines(table, std::vector<std::string>{"7\tGUT\t1 ok", "", "8\tNOP\t1 x", ""});
    EXPECT_TRUE(result.ok) << result.error;
    // Skipped lines are numbered from 1, and lineCount includes them: four lines with two of them
    // empty still count as 4. Menus take their range from that count.
    EXPECT_EQ(result.skippedLines, (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(result.lineCount, 4u);
    EXPECT_EQ(table[7].mnemonic, "GUT");
    EXPECT_EQ(table[8].mnemonic, "NOP");
    EXPECT_EQ(result.keywords, (std::vector<std::string>{"GUT", "NOP"}));
}

TEST(MnemonicList, BrokenLayoutMessages) {
    MnemonicTable table;
    EXPECT_EQ(loadMnemonicLines(table, std::vector<std::string>{"1\tNOTAB2"}).error,
              "line 1: has fewer than two TABs; a line is \"index TAB mnemonic TAB length "
              "description\"");
    EXPECT_EQ(loadMnemonicLines(table, std::vector<std::string>{"0\tA\t1", "LII\t0\t2 x"}).error,
              "line 2: begins with \"LII\" where an index from 0 to 260 belongs");
    EXPECT_EQ(loadMnemonicLines(table, std::vector<std::string>{"5\tX\tA"}).error,
              "line 1: has no length digit right after the second TAB");
}

TEST(MnemonicList, ReloadResetsMnemonicsButKeepsDescriptions) {
    MnemonicTable table;
    loadMnemonicLines(table, std::vector<std::string>{"3\tLIB\t2 Lade B", "3\tLIB2\t1 neu"});
    EXPECT_EQ(table[3].mnemonic, "LIB2"); // the later line wins
    EXPECT_EQ(table[3].description, "neu");
    // Index 3 does not occur in this second list. Its mnemonic falls back to the placeholder,
    // while its description and byteCount stay from the load before, so a placeholder entry may
    // still carry text and a length.
    loadMnemonicLines(table, std::vector<std::string>{"4\tIX\t1 X+1"});
    EXPECT_EQ(table[3].mnemonic, "?3?");
    EXPECT_EQ(table[3].description, "neu");
    EXPECT_EQ(table[3].byteCount, 1);
    EXPECT_EQ(table[4].mnemonic, "IX");
}

TEST(MnemonicList, KeywordsAreTheMnemonicsNotRewritten) {
    MnemonicTable table;
    const MnemonicLoadResult result = loadMnemonicLines(
        table, std::vector<std::string>{"0\tLII\t2 a", "128\tLP 0\t1 b", "129\tLP01\t1 c",
                                        "224\tCAL 0\t2 d", "256\tORG\t3 e", "10\t\t1 leer"});
    // The two mnemonics whose blank became a TAB are left out, as is the empty one at index 10.
    // LP01 has no blank to rewrite and stays.
    EXPECT_EQ(result.keywords, (std::vector<std::string>{"LII", "LP01", "ORG"}));
}

TEST(MnemonicList, MenuEntries) {
    MnemonicTable table;
    const std::vector<std::string> lines = {
        "0\tNOP\t1 nichts",          "1\tLII\t2 Lade I",     "2\tLIDP\t3 Lade DP",
        "3\tLP 0\t1 Zeiger P",       "4\tLP01\t1 1 -> P",    "5\tCAL01\t2 1*256+n -> PC",
        "6\t?6?\t1 unbelegt",        "7\tRA2\t0 Ziffer weg", "8\tORG\t3 Startadresse",
        "9\tMVW\t1 0 beginnt mit 0",
    };
    const MnemonicLoadResult result = loadMnemonicLines(table, lines);
    const std::vector<MnemonicMenuEntry> menu = mnemonicMenuEntries(table, result.lineCount);
    struct Expected {
        std::size_t index;
        std::string caption;
        std::string insertion;
        bool separator;
    };
    // Indices 4, 5 and 6 are missing: the first two have descriptions that begin with 1, the third
    // has a placeholder as its mnemonic. Index 9 stays although its description begins with 0. A
    // length of 2 adds "n" to the caption and 3 adds "nm", standing for the operand, and the
    // insertion then ends in a blank ready for it. RA2 with length 0 loses its digit.
    const std::vector<Expected> expected = {
        {0, "NOP ", "NOP", false}, {1, "LII n", "LII ", false}, {2, "LIDP nm", "LIDP ", false},
        {3, "LP  ", "LP ", false}, {7, "RA", "RA", false},      {8, "ORG nm", "ORG ", true},
        {9, "MVW ", "MVW", false},
    };
    ASSERT_EQ(menu.size(), expected.size());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].index, expected[i].index);
        EXPECT_EQ(menu[i].caption, expected[i].caption);
        EXPECT_EQ(menu[i].insertion, expected[i].insertion);
        EXPECT_EQ(menu[i].separatorBefore, expected[i].separator);
        EXPECT_EQ(menu[i].newColumn, i == 0);
    }
    EXPECT_EQ(menu[1].hint, "1: Lade I");
}

TEST(MnemonicList, MenuCoversOnlyTheFirstLineCountIndicesInColumnsOf24) {
    MnemonicTable table;
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) {
        lines.push_back(std::to_string(i + 200) + "\tOP\t1 Befehl");
    }
    const MnemonicLoadResult result = loadMnemonicLines(table, lines);
    // The 30 lines fill indices 200 to 229, but a lineCount of 30 covers indices 0 to 29, which
    // are still placeholders, so the menu is empty.
    EXPECT_TRUE(mnemonicMenuEntries(table, result.lineCount).empty());
    // Copies a loaded entry into the covered range. All 30 then appear, and the second column
    // begins at position 24.
    for (int i = 0; i < 30; ++i) {
        table[static_cast<std::size_t>(i)] = table[200];
    }
    const std::vector<MnemonicMenuEntry> menu = mnemonicMenuEntries(table, result.lineCount);
    ASSERT_EQ(menu.size(), 30u);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].newColumn, i == 0 || i == 24) << i;
    }
}

// The shipped list agrees with the assembler's opcode table, keeps the
// conventions the hints and menus rely on, and is plain CR LF text.
TEST(MnemonicList, ShippedListMatchesTheOpcodeTable) {
    const std::vector<std::string> lines = shippedListLines();
    MnemonicTable table;
    const MnemonicLoadResult result = loadMnemonicLines(table, lines);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.lineCount, MnemonicTable::kSize);
    EXPECT_TRUE(result.skippedLines.empty());
    for (std::size_t op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        EXPECT_EQ(table[op].mnemonic, OpcodeTable()[op].mnemonic);
        EXPECT_EQ(table[op].byteCount, OpcodeTable()[op].length);
        EXPECT_FALSE(table[op].description.empty());
    }
    EXPECT_EQ(table[256].mnemonic, "ORG");
    for (std::size_t k = 256; k < MnemonicTable::kSize; ++k) {
        EXPECT_FALSE(table[k].description.empty()) << k;
    }
    const std::vector<MnemonicMenuEntry> menu = mnemonicMenuEntries(table, result.lineCount);
    // Collects the menu entries from the two index ranges 128 to 191 and 224 to 255. Each range
    // must be represented by its first index alone, or the menu would fill up with numbered
    // variants of one instruction.
    std::vector<std::size_t> numbered;
    for (const MnemonicMenuEntry& item : menu) {
        if (item.index >= 128 && item.index < 192) {
            numbered.push_back(item.index);
        }
        if (item.index >= 224 && item.index < 256) {
            numbered.push_back(item.index);
        }
        EXPECT_NE(item.caption.front(), '?');
    }
    EXPECT_EQ(numbered, (std::vector<std::size_t>{128, 224}));
    EXPECT_TRUE(table[225].description.ends_with("*256+n -> PC"));
}

} // namespace
} // namespace kx
