// The shipped BASIC command tables, completion lists and the PC-E500
// mnemonic list: their byte form, the structure the readers rely on, and the
// codes a user relies on when a program is turned into an image.

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "disasm/mnemonic_list.h"
#include "test_support.h"
#include "text/file_io.h"
#include "text/lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

using test::dataFile;
using test::expectCrLfLines;
using test::readData;

// Checks the shipped text data at two levels: the raw bytes and lines of a file, and the tables
// that the program's own readers build from them. loadModel joins both levels for one model,
// keeping the lines, the filled tables and the reader's report side by side, and loadE500Mnemonics
// does the same for the PC-E500 list without the lines. Many tests loop over modelProfiles(), so a
// model added there is checked by them at once, while the tests with literal counts and codes pin
// the content of named models. The tests load what they need anew, so tables filled by one test do
// not reach the next. The SCOPED_TRACE lines tell which model or file a failure inside a loop
// belongs to.
std::string threeDigits(std::size_t code) {
    std::string text = std::to_string(code);
    // Pads on the left, so 7 becomes "007" and 255 stays as it is. The code must be 999 or less:
    // the subtraction is unsigned and would wrap for a fourth digit. The one caller passes 0 to
    // 255.
    return std::string(3 - text.size(), '0') + text;
}

bool isUsed(const std::string& entry) {
    // An entry counts as unused in two forms, the empty string and the kUnusedCode mark, so
    // callers need not know which of them the reader left in the table. It also serves as the
    // predicate for std::count_if.
    return !entry.empty() && entry != kUnusedCode;
}

// A keyword as the machine lists it: upper-case letters, "$" and "#", no
// blanks anywhere (the tokenizer compares blank-separated words), and more
// than one character (a five-character line would leave its code unused).
void expectKeywordForm(std::string_view where, const std::string& keyword) {
    // EXPECT rather than ASSERT, so a keyword that is too short still has its characters checked
    // below.
    EXPECT_GE(keyword.size(), 2u) << where << ": " << keyword;
    // Digits, lower-case letters and blanks fail here, so a blank left at the end of a line in the
    // data file is caught too.
    for (const char c : keyword) {
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '$' || c == '#')
            << where << ": " << keyword << " holds '" << c << "'";
    }
}

struct ModelTables {
    // The raw lines stay beside the parsed tables because the test of the PC-1403's second table
    // needs the written order and line numbers, which the tables no longer show.
    std::vector<std::string> lines;
    CommandTables tables;
    CommandFileResult result;
};

ModelTables loadModel(const ModelProfile& model) {
    ModelTables loaded;
    loaded.lines = splitLines(readData(commandFileName(model.id)));
    // The reader fills the tables through the reference and reports on the file in its return
    // value. Nothing is asserted here; a test that relies on a clean read has to look at result or
    // tables.loaded() itself.
    loaded.result = readCommandFile(loaded.tables, loaded.lines, model.hasSecondTable());
    return loaded;
}

TEST(ShippedBasicData, CommandFilesAreCrLfTextWith256CodeLines) {
    for (const ModelProfile& model : modelProfiles()) {
        const std::string name = commandFileName(model.id);
        SCOPED_TRACE(name);
        const std::string bytes = readData(name);
        expectCrLfLines(name, bytes);
        const std::vector<std::string> lines = splitLines(bytes);
        if (model.hasSecondTable()) {
            ASSERT_GT(lines.size(), 256u);
        } else {
            ASSERT_EQ(lines.size(), 256u);
        }
        for (std::size_t code = 0; code < 256; ++code) {
            const std::string& line = lines[code];
            // Three digits, a blank and at least one character make five. The checks below read
            // line[4] and cut from position 4, so a shorter line must stop the test first.
            ASSERT_GE(line.size(), 5u) << "line " << code + 1;
            EXPECT_EQ(line.substr(0, 4), threeDigits(code) + " ") << "line " << code + 1;
            // An unused code is written "ddd ~"; every longer line is a keyword.
            if (line.size() == 5) {
                EXPECT_EQ(line[4], '~') << "line " << code + 1;
            } else {
                // Position 4 is the first character after the digits and the blank.
                expectKeywordForm(name, line.substr(4));
            }
        }
    }
}

// The layout checks refuse broken data files; every shipped one passes
// them, and each stays well inside the size the readers are given.
TEST(ShippedBasicData, EveryFilePassesTheLayoutCheck) {
    // Reads the bytes directly instead of through loadModel, because the size limit applies to the
    // file before it is split into lines.
    for (const ModelProfile& model : modelProfiles()) {
        SCOPED_TRACE(std::string(model.id));
        const std::string commands = readData(commandFileName(model.id));
        const std::string completions = readData(completionFileName(model.id));
        EXPECT_LE(commands.size(), kMaxDataFileBytes);
        EXPECT_LE(completions.size(), kMaxDataFileBytes);
        CommandTables tables;
        const CommandFileResult read =
            readCommandFile(tables, splitLines(commands), model.hasSecondTable());
        EXPECT_TRUE(read.ok) << read.error;
        // Checked apart from ok, so that a line the reader passed over shows up as well.
        EXPECT_TRUE(read.skippedLines.empty());
        // The completion list goes into the same tables object that the command file has just
        // filled.
        const CompletionFileResult words = readCompletionFile(tables, splitLines(completions));
        EXPECT_TRUE(words.ok) << words.error;
    }
    for (const std::string_view name :
         {"Mnemonic.txt", "Mnemonic500.txt", "MnemonicEnglish.txt", "Mnemonic500English.txt"}) {
        SCOPED_TRACE(std::string(name));
        const std::string bytes = readData(name);
        EXPECT_LE(bytes.size(), kMaxDataFileBytes);
        // A fresh table for each list, so that entries of one file cannot stand in for those of
        // another.
        MnemonicTable table;
        const MnemonicLoadResult loaded = loadMnemonicLines(table, splitLines(bytes));
        EXPECT_TRUE(loaded.ok) << loaded.error;
    }
}

TEST(ShippedBasicData, KeywordsAreUniqueWithinATable) {
    for (const ModelProfile& model : modelProfiles()) {
        SCOPED_TRACE(std::string(model.id));
        const ModelTables loaded = loadModel(model);
        // Without this, tables that were never filled could pass simply because they hold no used
        // entry to compare.
        ASSERT_TRUE(loaded.tables.loaded());
        for (const auto* table : {&loaded.tables.commands, &loaded.tables.commands2}) {
            // The loop runs over pointers, so comparing the address tells which table is at hand.
            // A model without a second table has nothing to check there.
            if (table == &loaded.tables.commands2 && !model.hasSecondTable()) {
                continue;
            }
            // The set starts empty for each table: a word standing in both tables is not reported
            // here but in the test of the PC-1403's second table.
            std::set<std::string> seen;
            for (const std::string& entry : *table) {
                if (isUsed(entry)) {
                    // insert() returns false in second when the word is already in the set, which
                    // is how a repeated keyword is found.
                    EXPECT_TRUE(seen.insert(entry).second) << entry << " twice";
                    EXPECT_EQ(entry.find(' '), std::string::npos) << entry;
                }
            }
        }
    }
}

TEST(ShippedBasicData, OneByteModelsUseOnlyTokenBytes) {
    for (const ModelProfile& model : modelProfiles()) {
        // Prefixed models use codes below 0x80 as well, for example 0x2B for GOTO on the PC-1360,
        // so the range checked here does not hold for them.
        if (model.tokens == TokenForm::Prefixed) {
            continue;
        }
        SCOPED_TRACE(std::string(model.id));
        const ModelTables loaded = loadModel(model);
        // The PC-1421's financial words NI and CFI sit at 0xF8 and 0xF9.
        const std::size_t top = model.id == "1421" ? 0xF9 : 0xF7;
        for (std::size_t code = 0; code < 256; ++code) {
            if (!isUsed(loaded.tables.commands[code])) {
                continue;
            }
            // Used codes must lie from 0x80 up to top, both ends included.
            EXPECT_GE(code, 0x80u) << loaded.tables.commands[code];
            EXPECT_LE(code, top) << loaded.tables.commands[code];
            if (model.hasSecondTable()) {
                EXPECT_NE(code, 0xEFu) << "0xEF is the PC-1403's prefix";
            }
        }
    }
}

TEST(ShippedBasicData, UsedCodesPerModel) {
    // The number of used codes in the first and in the second table. A second count of 0 belongs
    // to a model without a second table and is not compared.
    struct Count {
        std::string_view model;
        std::size_t first;
        std::size_t second;
    };
    // Literal numbers on purpose: a keyword added to or dropped from a data file must be matched
    // here, so no such change passes unnoticed.
    const std::array<Count, 9> counts = {{
        {"1350", 111, 0},
        {"1360", 165, 0},
        {"1403", 111, 48},
        {"1475", 160, 0},
        {"E500", 182, 0},
        {"1260", 111, 0},
        {"1401", 110, 0},
        {"1402", 110, 0},
        {"1421", 118, 0},
    }};
    for (const Count& c : counts) {
        SCOPED_TRACE(std::string(c.model));
        const ModelProfile* model = findModel(c.model);
        // Fatal, because the pointer is dereferenced in the next line.
        ASSERT_NE(model, nullptr);
        const ModelTables loaded = loadModel(*model);
        // std::count_if returns a signed count, hence the cast of the expected number; otherwise
        // the comparison would mix signed and unsigned values.
        EXPECT_EQ(
            std::count_if(loaded.tables.commands.begin(), loaded.tables.commands.end(), isUsed),
            static_cast<std::ptrdiff_t>(c.first));
        // The menu is built from the first table alone: the PC-1403 must give 111 entries, not 111
        // + 48 = 159.
        EXPECT_EQ(commandMenuEntries(loaded.tables).size(), c.first);
        if (model->hasSecondTable()) {
            EXPECT_EQ(std::count_if(loaded.tables.commands2.begin(), loaded.tables.commands2.end(),
                                    isUsed),
                      static_cast<std::ptrdiff_t>(c.second));
        }
    }
}

TEST(ShippedBasicData, CodesAUserReliesOn) {
    // The code is an index into the first table, also for the PC-1403, whose second table has a
    // test of its own.
    struct Case {
        std::string_view model;
        std::uint8_t code;
        std::string_view keyword; // "~": the code is left unused
    };
    // The same code can mean different words: 0x51 is CURSOR on the PC-1360 but LOCATE on the
    // PC-E500, and 0x34 is PSET on the PC-1360 but unused on the PC-1475. The rows with "~" make
    // sure that no keyword creeps into a code that must stay free.
    const std::vector<Case> cases = {
        // Byte after 0xFE.
        {"1360", 0x60, "PRINT"},
        {"1360", 0x2B, "GOTO"},
        {"1360", 0x62, "GOSUB"},
        {"1360", 0x54, "THEN"},
        {"1360", 0x59, "REM"},
        {"1360", 0x61, "INPUT"},
        {"1360", 0x5A, "END"},
        {"1360", 0x25, "RANDOM"},
        {"1360", 0x51, "CURSOR"},
        {"1360", 0xAF, "MEM"},
        {"1360", 0x34, "PSET"},
        {"1360", 0x00, "~"},
        {"1475", 0x60, "PRINT"},
        {"1475", 0x2B, "GOTO"},
        {"1475", 0x62, "GOSUB"},
        {"1475", 0x54, "THEN"},
        {"1475", 0x59, "REM"},
        {"1475", 0x61, "INPUT"},
        {"1475", 0x5A, "END"},
        {"1475", 0x34, "~"},
        {"1475", 0x68, "~"},
        {"E500", 0x60, "PRINT"},
        {"E500", 0x2B, "GOTO"},
        {"E500", 0x62, "GOSUB"},
        {"E500", 0x54, "THEN"},
        {"E500", 0x59, "REM"},
        {"E500", 0x61, "INPUT"},
        {"E500", 0x5A, "END"},
        {"E500", 0x25, "RANDOMIZE"},
        {"E500", 0x51, "LOCATE"},
        {"E500", 0xAF, "FRE"},
        {"E500", 0x76, "ELSE"},
        {"E500", 0x45, "~"},
        {"E500", 0xF3, "~"},
        // One byte.
        {"1350", 0xDE, "PRINT"},
        {"1350", 0xC6, "GOTO"},
        {"1350", 0xE0, "GOSUB"},
        {"1350", 0xD2, "THEN"},
        {"1350", 0xD7, "REM"},
        {"1350", 0xDF, "INPUT"},
        {"1350", 0xD8, "END"},
        {"1350", 0x80, "MDF"},
        {"1350", 0xEF, "~"},
        {"1260", 0xDE, "PRINT"},
        {"1260", 0xC6, "GOTO"},
        {"1403", 0xDE, "PRINT"},
        {"1403", 0xC6, "GOTO"},
        {"1403", 0xE0, "GOSUB"},
        {"1403", 0xEF, "~"},
        {"1401", 0xDE, "PRINT"},
        {"1401", 0xC6, "GOTO"},
        {"1401", 0xD2, "THEN"},
        {"1401", 0x80, "~"},
        {"1401", 0x84, "DECI"},
        {"1402", 0xDE, "PRINT"},
        {"1402", 0x80, "~"},
        {"1421", 0xDE, "PRINT"},
        {"1421", 0xC6, "GOTO"},
        {"1421", 0xE0, "GOSUB"},
        {"1421", 0x80, "~"},
        {"1421", 0xB8, "ACC"},
        {"1421", 0xE5, "ERASE"},
        {"1421", 0xE7, "~"},
        {"1421", 0xF8, "NI"},
        {"1421", 0xF9, "CFI"},
    };
    for (const Case& c : cases) {
        // The code is printed in decimal, so 0x60 appears as 96 in a failure message.
        SCOPED_TRACE(std::string(c.model) + " code " + std::to_string(c.code));
        const ModelProfile* model = findModel(c.model);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(loadModel(*model).tables.commands[c.code], c.keyword);
    }
}

TEST(ShippedBasicData, Pc1403SecondTableFollowsTheFirst) {
    const ModelProfile* model = findModel("1403");
    ASSERT_NE(model, nullptr);
    const ModelTables loaded = loadModel(*model);
    EXPECT_TRUE(loaded.result.skippedLines.empty());
    // One line per used code, in code order.
    int previous = -1;
    // Index 256 is the first line behind the 256 code lines of the first table. Unlike those, the
    // lines here carry their code only in the text, not in their position.
    for (std::size_t i = 256; i < loaded.lines.size(); ++i) {
        const std::string& line = loaded.lines[i];
        // More than five characters means a keyword of at least two, so a "ddd ~" line for an
        // unused code is refused here: unused codes have no line in this part.
        ASSERT_GT(line.size(), 5u) << "line " << i + 1;
        ASSERT_EQ(line[3], ' ') << "line " << i + 1;
        const int code = std::stoi(line.substr(0, 3));
        // Strictly greater, so a code given twice fails as well as one out of order. Starting from
        // -1 allows code 0 to come first.
        EXPECT_GT(code, previous) << "line " << i + 1;
        previous = code;
        expectKeywordForm("second table", line.substr(4));
    }
    const std::array<std::pair<std::uint8_t, std::string_view>, 7> cases = {{
        {0x80, "EOF"},
        {0xA1, "XOR"},
        {0xA8, "RENUM"},
        {0xA9, "DELETE"},
        {0xB0, "FILES"},
        {0xC9, "COLOR"},
        {0xE2, "AS"},
    }};
    for (const auto& [code, keyword] : cases) {
        // The cast makes a failure print the code as a number; a std::uint8_t would be printed as
        // a character.
        EXPECT_EQ(loaded.tables.commands2[code], keyword) << int(code);
    }
    // Code 0 has no line in the second part of the file, and the entry must then read as unused.
    EXPECT_EQ(loaded.tables.commands2[0x00], kUnusedCode);
    // No word stands in both tables: the second is searched only when the
    // first has no entry.
    for (const std::string& entry : loaded.tables.commands2) {
        if (isUsed(entry)) {
            EXPECT_EQ(
                std::count(loaded.tables.commands.begin(), loaded.tables.commands.end(), entry), 0)
                << entry;
        }
    }
    // 0xA8 is 10 * 16 + 8 = 168. RENUM stands only in the second table, so this hint also shows
    // that the search goes on to that table.
    EXPECT_EQ(basicHint(loaded.tables, true, "RENUM", 3), "168: RENUM");
}

TEST(ShippedBasicData, CompletionWordsAreTheModelsKeywords) {
    for (const ModelProfile& model : modelProfiles()) {
        const std::string name = completionFileName(model.id);
        SCOPED_TRACE(name);
        const std::string bytes = readData(name);
        expectCrLfLines(name, bytes);
        const std::vector<std::string> lines = splitLines(bytes);
        ASSERT_LE(lines.size(), 256u);

        // The command tables come first and the completion words are then read into the same
        // object, which completionWordList uses below.
        ModelTables loaded = loadModel(model);
        readCompletionFile(loaded.tables, lines);
        // The union of both tables, since words of the PC-1403's second table are to be completed
        // as well.
        std::set<std::string> keywords;
        for (const std::string& entry : loaded.tables.commands) {
            if (isUsed(entry)) {
                keywords.insert(entry);
            }
        }
        if (model.hasSecondTable()) {
            for (const std::string& entry : loaded.tables.commands2) {
                if (isUsed(entry)) {
                    keywords.insert(entry);
                }
            }
        }
        std::set<std::string> seen;
        for (const std::string& word : lines) {
            // The loop names each foreign or repeated word. The comparison of the two sets after
            // it then finds the other fault, a keyword that has no completion line.
            EXPECT_TRUE(keywords.contains(word)) << word << " is no keyword of this model";
            EXPECT_TRUE(seen.insert(word).second) << word << " twice";
        }
        // Every keyword can be completed.
        EXPECT_EQ(seen, keywords);
        // The list must keep the order of the file, because the first match wins and the order
        // decides which word a short prefix offers.
        EXPECT_EQ(completionWordList(loaded.tables), lines);
    }
}

// The first completion word, in file order, that begins with `prefix`.
std::string firstCompletion(const std::vector<std::string>& words, std::string_view prefix) {
    // A linear search in file order. A word equal to the prefix matches too, which the case "INT"
    // relies on.
    for (const std::string& word : words) {
        if (word.starts_with(prefix)) {
            return word;
        }
    }
    // No match gives an empty string, which differs from every word the test expects.
    return {};
}

TEST(ShippedBasicData, EverydayWordsWinShortPrefixes) {
    // Pairs that pull against each other: "P" must offer PRINT, yet "PA" and "PO" must still reach
    // PAUSE and POKE. In the same way INPUT wins for "I", while "INT" no longer fits it and gives
    // INT.
    const std::array<std::pair<std::string_view, std::string_view>, 12> cases = {{
        {"P", "PRINT"},
        {"PA", "PAUSE"},
        {"PO", "POKE"},
        {"I", "INPUT"},
        {"INT", "INT"},
        {"G", "GOTO"},
        {"GOS", "GOSUB"},
        {"R", "RETURN"},
        {"RES", "RESTORE"},
        {"T", "THEN"},
        {"F", "FOR"},
        {"N", "NEXT"},
    }};
    for (const ModelProfile& model : modelProfiles()) {
        SCOPED_TRACE(std::string(model.id));
        const std::vector<std::string> words = splitLines(readData(completionFileName(model.id)));
        // front() below needs at least one word.
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front(), "PRINT");
        for (const auto& [prefix, expected] : cases) {
            EXPECT_EQ(firstCompletion(words, prefix), expected) << prefix;
        }
    }
}

// ---- Mnemonic500.txt -------------------------------------------------------

struct ShippedMnemonics {
    // The menu test needs both members: the entries themselves and the line count that the reader
    // reports.
    MnemonicTable table;
    MnemonicLoadResult result;
};

ShippedMnemonics loadE500Mnemonics() {
    ShippedMnemonics loaded;
    // Each test that loads the list through this function checks the line ends along with it.
    const std::string bytes = readData("Mnemonic500.txt");
    expectCrLfLines("Mnemonic500.txt", bytes);
    loaded.result = loadMnemonicLines(loaded.table, splitLines(bytes));
    return loaded;
}

TEST(ShippedMnemonic500, LoadsEveryLine) {
    const ShippedMnemonics loaded = loadE500Mnemonics();
    EXPECT_TRUE(loaded.result.skippedLines.empty());
    // One line for every index, so that the insert menus reach the directives
    // and no entry keeps a value of the SC61860 list loaded before.
    ASSERT_EQ(loaded.result.lineCount, MnemonicTable::kSize);
    const std::vector<std::string> lines = splitLines(readData("Mnemonic500.txt"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Indexes are written without leading zeros here, unlike the codes of the command files.
        // The TAB belongs to the comparison, since "1" alone would also match the lines of 10 or
        // 100.
        EXPECT_TRUE(lines[i].starts_with(std::to_string(i) + "\t")) << "line " << i + 1;
    }
    for (std::size_t i = 0; i < MnemonicTable::kSize; ++i) {
        const MnemonicEntry& entry = loaded.table[i];
        SCOPED_TRACE(std::to_string(i) + " " + entry.mnemonic);
        // Fatal, because front() is called on the description below.
        ASSERT_FALSE(entry.description.empty());
        // A leading digit or the CAL ending would keep an entry out of the menus.
        EXPECT_FALSE(entry.description.front() >= '1' && entry.description.front() <= '9');
        EXPECT_FALSE(entry.description.ends_with("*256+n -> PC"));
        // The length includes the opcode byte, so 1 is the least; the longest form in this list
        // takes 5.
        EXPECT_GE(entry.byteCount, 1);
        EXPECT_LE(entry.byteCount, 5);
        // An entry without a settled mnemonic must carry the placeholder made from its own index
        // and count as one byte.
        if (entry.mnemonic.front() == '?') {
            EXPECT_EQ(entry.mnemonic, mnemonicPlaceholder(i));
            EXPECT_EQ(entry.byteCount, 1);
        }
    }
}

TEST(ShippedMnemonic500, KnownOpcodes) {
    struct Case {
        std::size_t index;
        std::string_view mnemonic;
        int byteCount;
    };
    // The lengths follow from the operands: "JP mn" is the opcode and two address bytes, 3 in all,
    // and "CMP [lmn],n" is 1 + 3 + 1 = 5. Indexes from 256 on lie beyond the opcode bytes and hold
    // the directives.
    const std::vector<Case> cases = {
        {0x00, "NOP", 1},      {0x01, "RETI", 1},        {0x02, "JP mn", 3},
        {0x03, "JPF lmn", 4},  {0x04, "CALL mn", 3},     {0x05, "CALLF lmn", 4},
        {0x06, "RET", 1},      {0x07, "RETF", 1},        {0x08, "MV A,n", 2},
        {0x0A, "MV BA,mn", 3}, {0x0C, "MV X,lmn", 4},    {0x12, "JR +n", 2},
        {0x28, "PUSHU A", 1},  {0x62, "CMP [lmn],n", 5}, {0x97, "SC", 1},
        {0x9F, "RC", 1},       {0xC8, "MV (m),(n)", 3},  {0xD0, "MV (k),[lmn]", 5},
        {0xDD, "EX A,B", 1},   {0xEF, "WAIT", 1},        {0xFF, "RESET", 1},
        {256, "ORG", 3},       {257, "EQU", 3},          {258, "DB", 2},
        {259, "DW", 3},        {260, "DS", 1},
    };
    const ShippedMnemonics loaded = loadE500Mnemonics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(loaded.table[c.index].mnemonic, c.mnemonic);
        EXPECT_EQ(loaded.table[c.index].byteCount, c.byteCount);
    }
}

TEST(ShippedMnemonic500, BytesOfUnsettledLengthKeepThePlaceholder) {
    // Prebytes, lengths that depend on the second byte, disputed bytes.
    const std::array<std::size_t, 12> unsettled = {0x20, 0x21, 0x30, 0x37, 0x90, 0x98,
                                                   0xB0, 0xB7, 0xBF, 0xE3, 0xF0, 0xFB};
    const ShippedMnemonics loaded = loadE500Mnemonics();
    for (const std::size_t index : unsettled) {
        // Giving one of these bytes a mnemonic with a fixed length has to be a deliberate change,
        // made here as well.
        EXPECT_EQ(loaded.table[index].mnemonic, mnemonicPlaceholder(index)) << index;
    }
}

TEST(ShippedMnemonic500, MenusOfferEveryInstructionAndTheDirectives) {
    const ShippedMnemonics loaded = loadE500Mnemonics();
    const std::vector<MnemonicMenuEntry> menu =
        mnemonicMenuEntries(loaded.table, loaded.result.lineCount);
    // Counts the entries that are not placeholders. When the menu has the same size, no
    // instruction was kept out and no placeholder took a place in it.
    std::size_t defined = 0;
    for (std::size_t i = 0; i < MnemonicTable::kSize; ++i) {
        defined += loaded.table[i].mnemonic.front() != '?' ? 1 : 0;
    }
    EXPECT_EQ(menu.size(), defined);
    // ORG is looked up by its index and not by position, because the placeholders left out before
    // it shift the positions.
    const auto org = std::find_if(menu.begin(), menu.end(),
                                  [](const MnemonicMenuEntry& e) { return e.index == 256; });
    ASSERT_NE(org, menu.end());
    EXPECT_TRUE(org->separatorBefore);
    // DS, index 260, must close the menu, so nothing may follow the directives.
    EXPECT_EQ(menu.back().index, 260u);
}

} // namespace
} // namespace kx
