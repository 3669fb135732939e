#include "basic/command_table.h"
#include "basic/model_profile.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kx {
namespace {

// A command file of `count` lines: code lines "ddd ~" except the given ones.
std::vector<std::string> commandFile(std::size_t count,
                                     const std::vector<std::pair<int, std::string>>& used) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
        char code[8];
        // The remainder keeps the number at three digits, so the prefix is four characters plus
        // the terminator and fits the buffer. With a count above 256 the numbering simply goes on
        // with 256, 257 and so on, which gives lines after the table.
        std::snprintf(code, sizeof code, "%03zu ", i % 1000);
        lines.push_back(std::string(code) + "~");
    }
    for (const auto& [code, text] : used) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%03d ", code);
        // The code doubles as the index, so it must be below `count`. The whole line is replaced:
        // code 151 with "PRINT" becomes "151 PRINT" at index 151.
        lines[static_cast<std::size_t>(code)] = prefix + text;
    }
    return lines;
}

TEST(ModelProfileTest, NineModelsInMenuOrderWithTheirHeaderBytes) {
    const auto& models = modelProfiles();
    // The order matters, because the loop compares by position. E500 has the code 0x00, so zero is
    // a valid model code and cannot stand for "no model".
    const std::array<std::pair<const char*, int>, 9> expected{{{"1350", 0x2F},
                                                               {"1360", 0x30},
                                                               {"1403", 0x20},
                                                               {"1475", 0x33},
                                                               {"E500", 0x00},
                                                               {"1260", 0x01},
                                                               {"1401", 0x02},
                                                               {"1402", 0x03},
                                                               {"1421", 0x04}}};
    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(models[i].id, expected[i].first);
        EXPECT_EQ(models[i].modelCode, expected[i].second);
        // Compares addresses, not contents: both lookups must return a pointer into the list
        // itself, not to a copy.
        EXPECT_EQ(modelByCode(static_cast<std::uint8_t>(expected[i].second)), &models[i]);
        EXPECT_EQ(findModel(expected[i].first), &models[i]);
        // Every menu caption names its own model.
        EXPECT_EQ(modelIdFromCaption(models[i].menuCaption), expected[i].first);
    }
    // An unknown code or id gives a null pointer, so callers have to test the result before using
    // it.
    EXPECT_EQ(modelByCode(0x31), nullptr);
    EXPECT_EQ(findModel("1500"), nullptr);
    // The mnemonic file name drops the "E" of the id, while the completion file name below keeps
    // it, so one cannot be derived from the other by swapping the prefix.
    EXPECT_EQ(findModel("E500")->mnemonicFile, "Mnemonic500.txt");
    EXPECT_EQ(findModel("1403")->tokens, TokenForm::OneByteOrEF);
    EXPECT_TRUE(findModel("1475")->binaryLineNumbers);
    EXPECT_FALSE(findModel("1350")->binaryLineNumbers);
    EXPECT_EQ(commandFileName("1360"), "Befehle1360.txt");
    EXPECT_EQ(completionFileName("E500"), "AbkE500.txt");
}

TEST(ModelProfileTest, CaptionGivesCharactersFourToSevenWithoutAmpersands) {
    // The ampersand is removed before the characters are counted: "PC-13&50" becomes "PC-1350",
    // whose characters four to seven are "1350". Counting first would give "13&5".
    EXPECT_EQ(modelIdFromCaption("PC-13&50"), "1350");
    EXPECT_EQ(modelIdFromCaption("PC-&E500"), "E500");
    EXPECT_EQ(modelIdFromCaption("PC-1421"), "1421");
    // A caption too short to hold an id gives an empty string instead of failing.
    EXPECT_EQ(modelIdFromCaption("PC"), "");
}

TEST(CommandTableTest, CodeLinesFromTheFifthCharacterAndUnusedShortLines) {
    CommandTables tables;
    // The text for 17 has its own leading blank, so the line is "017  TO " with two blanks. Only
    // the first belongs to the prefix.
    std::vector<std::string> lines = commandFile(256, {{151, "PRINT"}, {17, " TO "}});
    lines[128] = "128 X"; // five characters: unused
    // Six characters are the shortest line that defines a keyword; the five-character line above
    // leaves its code at "~", the mark of an unused code.
    lines[129] = "129 AB";
    readCommandFile(tables, lines, false);
    EXPECT_TRUE(tables.loaded());
    EXPECT_EQ(tables.commands[151], "PRINT");
    EXPECT_EQ(tables.commands[17], " TO ") << "the text is taken unchanged";
    EXPECT_EQ(tables.commands[128], "~");
    EXPECT_EQ(tables.commands[129], "AB");
    EXPECT_EQ(tables.commands[0], "~");
    // A file that ends before code 255 is cut short: it is refused (see
    // the broken layouts below), not read with the missing codes unused.
    CommandTables shortFile;
    const CommandFileResult result =
        readCommandFile(shortFile, std::vector<std::string>{"000 CLS", "001 RUN"}, false);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(shortFile.loaded());
}

// The vector is taken by value here and in the next two helpers, so `good` stays intact and one
// correct file can serve many broken variants.
std::vector<std::string> without(std::vector<std::string> lines, std::size_t index) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    return lines;
}

std::vector<std::string> with(std::vector<std::string> lines, std::size_t index, std::string line) {
    // An index equal to the size is allowed and appends, which is how a line is placed directly
    // after the table.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
    return lines;
}

std::vector<std::string> replaced(std::vector<std::string> lines, std::size_t index,
                                  std::string line) {
    lines[index] = std::move(line);
    return lines;
}

// Files that break the layout would give images with keywords as plain text
// or under wrong codes; each is refused, naming the line that shows it.
TEST(CommandTableTest, BrokenLayoutsAreRefusedNamingTheLine) {
    const std::vector<std::string> good = commandFile(256, {{151, "PRINT"}, {200, "GOTO"}});
    std::vector<std::string> keywordsOnly;
    for (int i = 0; i < 256; ++i) {
        keywordsOnly.push_back("KEY" + std::to_string(i));
    }
    // Puts a zero byte after each character, which is how ASCII text looks in little-endian
    // UTF-16. The reader is expected to stop at the zero bytes, before it compares codes.
    std::string utf16;
    for (const char c : std::string_view("000 ~")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        std::string_view name;
        std::vector<std::string> lines;
        bool secondTable;
        DataFileProblem problem;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"no lines", {}, false, DataFileProblem::Empty, 0},
        {"empty lines only", {"", "", ""}, false, DataFileProblem::Empty, 0},
        {"NUL byte", replaced(good, 2, std::string("002 A\0B", 8)), false, DataFileProblem::NotText,
         3},
        {"UTF-16", {utf16}, false, DataFileProblem::NotText, 1},
        {"control byte late", replaced(good, 255, "255 \x1B[2J"), false, DataFileProblem::NotText,
         256},
        {"binary after the table", with(good, 256, "\x01\x02"), true, DataFileProblem::NotText,
         257},
        {"line missing", without(good, 128), false, DataFileProblem::WrongCode, 129},
        {"line added", with(good, 5, ""), false, DataFileProblem::WrongCode, 6},
        {"blank line added", with(good, 5, "   "), true, DataFileProblem::WrongCode, 6},
        {"keywords without codes", keywordsOnly, false, DataFileProblem::WrongCode, 1},
        {"code shifted right", replaced(good, 10, " 010 ~"), false, DataFileProblem::WrongCode, 11},
        {"hexadecimal codes", replaced(good, 10, "00A ~"), false, DataFileProblem::WrongCode, 11},
        {"cut short", commandFile(200, {}), false, DataFileProblem::TooFewLines, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        CommandTables tables;
        // Puts old content in the table first, so that the check of loaded() below also covers a
        // refused read into an object that was not blank.
        tables.commands[151] = "STALE";
        const CommandFileResult result = readCommandFile(tables, c.lines, c.secondTable);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.errorLine, c.line);
        // Only problems found on an existing line start with "line N: ". An empty file has no line
        // to name, and a file cut short is described by its last line instead.
        if (c.line > 0 && c.problem != DataFileProblem::TooFewLines) {
            EXPECT_TRUE(result.error.starts_with("line " + std::to_string(c.line) + ": "))
                << result.error;
        }
        EXPECT_FALSE(result.error.empty());
        // Nothing of a broken file is used: conversion sees no table at all.
        EXPECT_FALSE(tables.loaded());
    }
    // The counterpart to the cases above: the unmodified file is accepted, even with the second
    // table switched on and no lines for it.
    CommandTables tables;
    const CommandFileResult fine = readCommandFile(tables, good, true);
    EXPECT_TRUE(fine.ok) << fine.error;
    EXPECT_EQ(fine.problem, DataFileProblem::None);
    EXPECT_EQ(tables.commands[151], "PRINT");
}

TEST(CommandTableTest, BrokenLayoutMessagesSayWhatIsWrong) {
    const std::vector<std::string> good = commandFile(256, {});
    CommandTables tables;
    // Fixes the exact wording. Here the line does start with a three-digit code, just not the
    // expected one, so the message quotes both codes and suggests a shifted file; the next case
    // has no code at all and quotes the line.
    EXPECT_EQ(readCommandFile(tables, without(good, 128), false).error,
              "line 129: begins with \"129\" where the code 128 belongs: a line is missing or "
              "added above it");
    EXPECT_EQ(readCommandFile(tables, replaced(good, 3, "PRINT"), false).error,
              "line 4: does not begin with its code 003 (\"PRINT\")");
    EXPECT_EQ(readCommandFile(tables, commandFile(10, {}), false).error,
              "the file ends after line 10; a command table has a line for each of the 256 codes");
    // The length 5 keeps the zero byte that follows the prefix.
    EXPECT_EQ(readCommandFile(tables, replaced(good, 0, std::string("000 \0", 5)), false).error,
              "line 1: holds the control byte 0x00: this is no text file");
    EXPECT_EQ(readCommandFile(tables, {}, false).error, "the file is empty");
}

TEST(CommandTableTest, LinesAfterTheTableFillTheSecondTableOnlyWhenTheModelHasOne) {
    std::vector<std::string> lines = commandFile(256, {{200, "PRINT"}});
    lines.push_back("005 XYZ");
    lines.push_back("255 LAST");
    lines.push_back("300 TOOBIG");
    lines.push_back("0x5 HEXED");
    // A valid code without text is neither an error nor a skipped line; code 7 just stays unused.
    lines.push_back("007 ");

    CommandTables other;
    other.commands2[5] = "KEPT";
    // Without a second table the extra lines are ignored and commands2 is left as it was, not
    // cleared.
    readCommandFile(other, lines, false);
    EXPECT_EQ(other.commands2[5], "KEPT") << "only the PC-1403 has a second table";
    EXPECT_EQ(other.commands[200], "PRINT");

    CommandTables pc1403;
    pc1403.commands2[9] = "STALE";
    const CommandFileResult result = readCommandFile(pc1403, lines, true);
    EXPECT_EQ(pc1403.commands2[5], "XYZ");
    EXPECT_EQ(pc1403.commands2[255], "LAST");
    EXPECT_EQ(pc1403.commands2[9], "~") << "the second table starts empty on every read";
    EXPECT_EQ(pc1403.commands2[7], "~");
    EXPECT_EQ(result.skippedLines, (std::vector<std::size_t>{259, 260}));
}

TEST(CommandTableTest, ProgressCountsEveryLine) {
    CommandTables tables;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    // 44 of the 300 lines come after the table and are not used here, yet they count towards
    // progress, so the callback ends exactly at the total.
    readCommandFile(tables, commandFile(300, {}), false,
                    [&](std::size_t line, std::size_t total) { calls.emplace_back(line, total); });
    ASSERT_EQ(calls.size(), 300u);
    EXPECT_EQ(calls.front(), (std::pair<std::size_t, std::size_t>{1, 300}));
    EXPECT_EQ(calls.back(), (std::pair<std::size_t, std::size_t>{300, 300}));
}

TEST(CommandTableTest, NoCommandFileMeansNoTable) {
    CommandTables tables;
    EXPECT_FALSE(tables.loaded());
    readCommandFile(tables, commandFile(256, {}), false);
    EXPECT_TRUE(tables.loaded()) << "a table of unused codes is still a table";
    tables.clearCommands();
    EXPECT_FALSE(tables.loaded());
}

TEST(CommandTableTest, CompletionWordsInFileOrderAtMost256) {
    CommandTables tables;
    std::vector<std::string> lines{"PRINT", "", "PAUSE"};
    for (int i = 0; i < 300; ++i) {
        lines.push_back("W" + std::to_string(i));
    }
    // The list has 303 lines. "W0" is at index 3, so index 255 holds "W252" and the remaining 47
    // words are dropped.
    readCompletionFile(tables, lines);
    EXPECT_EQ(tables.completionWords[0], "PRINT");
    EXPECT_EQ(tables.completionWords[1], "");
    EXPECT_EQ(tables.completionWords[255], "W252");
    // The array keeps the empty line in its place, but the list built from it leaves it out: 256
    // entries less one give 255 words, and "PAUSE" moves from index 2 to 1.
    const std::vector<std::string> words = completionWordList(tables);
    ASSERT_EQ(words.size(), 255u)
        << "the empty entry is no word; lines after the 256th are ignored";
    EXPECT_EQ(words[1], "PAUSE");
}

TEST(CommandTableTest, BrokenCompletionListsAreRefused) {
    struct Case {
        std::string_view name;
        std::vector<std::string> lines;
        DataFileProblem problem;
        std::size_t line;
    };
    // A blank or TAB anywhere in a line makes it more than one word, even at the end. That also
    // catches a command file at once, as its first line "000 ~" has a blank after the code.
    const std::vector<Case> cases = {
        {"no lines", {}, DataFileProblem::Empty, 0},
        {"empty lines only", {"", ""}, DataFileProblem::Empty, 0},
        {"binary", {"PRINT", std::string("GO\0TO", 5)}, DataFileProblem::NotText, 2},
        // A command file taken for a completion list.
        {"command file", commandFile(256, {{151, "PRINT"}}), DataFileProblem::NotOneWord, 1},
        {"two words", {"PRINT", "GOTO 10"}, DataFileProblem::NotOneWord, 2},
        {"trailing blank", {"PRINT", "INPUT "}, DataFileProblem::NotOneWord, 2},
        {"TAB", {"PRINT\tINPUT"}, DataFileProblem::NotOneWord, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        CommandTables tables;
        // A refused list must also remove the words of an earlier one, which the empty word list
        // below confirms.
        tables.completionWords[0] = "STALE";
        const CompletionFileResult result = readCompletionFile(tables, c.lines);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.errorLine, c.line);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(completionWordList(tables).empty());
    }
    // Lines after the 256th are not read, so they are not checked either.
    std::vector<std::string> lines(256, "WORD");
    lines.push_back("NOT ONE WORD");
    CommandTables tables;
    EXPECT_TRUE(readCompletionFile(tables, lines).ok);
    // Equal words are all kept: 256 copies of "WORD" give 256 entries.
    EXPECT_EQ(completionWordList(tables).size(), 256u);
}

TEST(CommandTableTest, MenuEntriesInCodeOrderWithAColumnEvery24) {
    std::vector<std::pair<int, std::string>> used;
    for (int i = 0; i < 60; ++i) {
        used.emplace_back(100 + i, "K" + std::to_string(i));
    }
    CommandTables tables;
    readCommandFile(tables, commandFile(256, used), false);
    const std::vector<CommandMenuEntry> entries = commandMenuEntries(tables);
    ASSERT_EQ(entries.size(), 60u);
    std::vector<std::size_t> columns;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Unused codes get no entry, so entry k has code 100 + k, and columns are counted by
        // entries, not by codes.
        EXPECT_EQ(entries[k].code, 100 + k);
        if (entries[k].newColumn) {
            columns.push_back(k);
        }
    }
    EXPECT_EQ(columns, (std::vector<std::size_t>{0, 24, 48})) << "columns of 24, 24 and 12";
}

TEST(CommandTableTest, KeywordsWithoutSurroundingBlanks) {
    CommandTables tables;
    readCommandFile(tables, commandFile(256, {{10, " THEN "}, {11, "INKEY$"}}), false);
    // The tables keep " THEN " with its blanks; only this derived list trims them. It follows code
    // order, 10 before 11.
    EXPECT_EQ(basicKeywords(tables), (std::vector<std::string>{"THEN", "INKEY$"}));
}

TEST(CommandTableTest, HintsNameTheWordOrTheTokenUnderTheCaret) {
    CommandTables tables;
    readCommandFile(tables, commandFile(256, {{151, "PRINT"}, {65, "GOTO"}}), true);
    // Set after the read, because a read with the second table switched on resets commands2 first.
    tables.commands2[90] = "CSI";
    struct Case {
        const char* line;
        std::size_t column;
        bool secondTable;
        const char* hint;
    };
    // The column is the number of characters left of the caret. In "10 print A" the word covers
    // columns 3 to 7, so 5 is inside it; in "10 GOTO 20" column 7 is just behind the word and
    // still counts. A word is looked up by its text and shown with its code, a number is looked up
    // as a code and shown as typed.
    const Case cases[] = {
        {"10 print A", 5, false, "151: PRINT"}, // upper-cased word
        {"10 GOTO 20", 7, false, "65: GOTO"},   // caret right after the word
        {"10 CSI", 6, true, "90: CSI"},         // second table of the PC-1403
        {"10 CSI", 6, false, ""},               // other models have none
        {"151", 3, false, "151: PRINT"},        // a token number
        {"0151", 2, false, "0151: PRINT"},      // the number as typed
        {"200", 3, false, ""},                  // unused code
        {"999", 3, false, ""},                  // no byte
        {"10 ", 3, false, ""},                  // after a blank
        {"", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column));
        EXPECT_EQ(basicHint(tables, c.secondTable, c.line, c.column), c.hint);
    }
    CommandTables none;
    // Covers both ways of looking up, by number and by word, on tables that were never filled.
    EXPECT_EQ(basicHint(none, false, "151", 3), "") << "no table, no hint";
    EXPECT_EQ(basicHint(none, false, "X", 0), "");
}

TEST(CommandTableTest, BasicInsertionGetsSingleBlanks) {
    struct Case {
        const char* caption;
        std::optional<char> before;
        std::optional<char> after;
        const char* text;
    };
    // A blank is added on each side whose neighbour is not already a blank, and a missing
    // neighbour counts as not blank. The caption is first reduced to letters and "$": " INKEY$ "
    // after a blank and at the end of the text becomes "INKEY$", then gets one blank behind it.
    const Case cases[] = {
        {"PRINT", ' ', 'A', "PRINT "},                    // "10 |A$"
        {"PRINT", '0', ' ', " PRINT"},                    // "10| A$"
        {"PRINT", '0', 'A', " PRINT "},                   // "10|A$"
        {"PRINT", ' ', ' ', "PRINT"},                     // between blanks
        {"PRINT", std::nullopt, std::nullopt, " PRINT "}, // empty text: no blank either side
        {" INKEY$ ", ' ', std::nullopt, "INKEY$ "},       // letters and "$" only
        {"INPUT #", ' ', ' ', "INPUT"},
        {"&BASIC", ' ', ' ', "BASIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(basicInsertion(c.caption, c.before, c.after), c.text);
    }
}

} // namespace
} // namespace kx
