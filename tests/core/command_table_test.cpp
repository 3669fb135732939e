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
        std::snprintf(code, sizeof code, "%03zu ", i % 1000);
        lines.push_back(std::string(code) + "~");
    }
    for (const auto& [code, text] : used) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%03d ", code);
        lines[static_cast<std::size_t>(code)] = prefix + text;
    }
    return lines;
}

TEST(ModelProfileTest, NineModelsInMenuOrderWithTheirHeaderBytes) {
    const auto& models = modelProfiles();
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
        EXPECT_EQ(modelByCode(static_cast<std::uint8_t>(expected[i].second)), &models[i]);
        EXPECT_EQ(findModel(expected[i].first), &models[i]);
        // Every menu caption names its own model.
        EXPECT_EQ(modelIdFromCaption(models[i].menuCaption), expected[i].first);
    }
    EXPECT_EQ(modelByCode(0x31), nullptr);
    EXPECT_EQ(findModel("1500"), nullptr);
    EXPECT_EQ(findModel("E500")->mnemonicFile, "Mnemonic500.txt");
    EXPECT_EQ(findModel("1403")->tokens, TokenForm::OneByteOrEF);
    EXPECT_TRUE(findModel("1475")->binaryLineNumbers);
    EXPECT_FALSE(findModel("1350")->binaryLineNumbers);
    EXPECT_EQ(commandFileName("1360"), "Befehle1360.txt");
    EXPECT_EQ(completionFileName("E500"), "AbkE500.txt");
}

TEST(ModelProfileTest, CaptionGivesCharactersFourToSevenWithoutAmpersands) {
    EXPECT_EQ(modelIdFromCaption("PC-13&50"), "1350");
    EXPECT_EQ(modelIdFromCaption("PC-&E500"), "E500");
    EXPECT_EQ(modelIdFromCaption("PC-1421"), "1421");
    EXPECT_EQ(modelIdFromCaption("PC"), "");
}

TEST(CommandTableTest, CodeLinesFromTheFifthCharacterAndUnusedShortLines) {
    CommandTables tables;
    std::vector<std::string> lines = commandFile(256, {{151, "PRINT"}, {17, " TO "}});
    lines[128] = "128 X"; // five characters: unused
    lines[129] = "129 AB";
    readCommandFile(tables, lines, false);
    EXPECT_TRUE(tables.loaded());
    EXPECT_EQ(tables.commands[151], "PRINT");
    EXPECT_EQ(tables.commands[17], " TO ") << "the text is taken unchanged";
    EXPECT_EQ(tables.commands[128], "~");
    EXPECT_EQ(tables.commands[129], "AB");
    EXPECT_EQ(tables.commands[0], "~");
    // A short file leaves the codes it does not reach unused.
    CommandTables shortFile;
    readCommandFile(shortFile, std::vector<std::string>{"000 CLS", "001 RUN"}, false);
    EXPECT_EQ(shortFile.commands[1], "RUN");
    EXPECT_EQ(shortFile.commands[200], "~");
}

TEST(CommandTableTest, LinesAfterTheTableFillTheSecondTableOnlyWhenTheModelHasOne) {
    std::vector<std::string> lines = commandFile(256, {{200, "PRINT"}});
    lines.push_back("005 XYZ");
    lines.push_back("255 LAST");
    lines.push_back("300 TOOBIG");
    lines.push_back("0x5 HEXED");
    lines.push_back("007 ");

    CommandTables other;
    other.commands2[5] = "KEPT";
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
    readCompletionFile(tables, lines);
    EXPECT_EQ(tables.completionWords[0], "PRINT");
    EXPECT_EQ(tables.completionWords[1], "");
    EXPECT_EQ(tables.completionWords[255], "W252");
    const std::vector<std::string> words = completionWordList(tables);
    ASSERT_EQ(words.size(), 255u)
        << "the empty entry is no word; lines after the 256th are ignored";
    EXPECT_EQ(words[1], "PAUSE");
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
    EXPECT_EQ(basicKeywords(tables), (std::vector<std::string>{"THEN", "INKEY$"}));
}

TEST(CommandTableTest, HintsNameTheWordOrTheTokenUnderTheCaret) {
    CommandTables tables;
    readCommandFile(tables, commandFile(256, {{151, "PRINT"}, {65, "GOTO"}}), true);
    tables.commands2[90] = "CSI";
    struct Case {
        const char* line;
        std::size_t column;
        bool secondTable;
        const char* hint;
    };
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
