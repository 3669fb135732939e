// The English mnemonic lists that the English user interface loads instead of
// the German ones. Disassembly, the keyword colours, word completion and the
// insert menus all read the same list, so an English list must give the same
// table as its German twin in every field but the description, and each
// description must really be English.

#include "disasm/mnemonic_list.h"
#include "test_support.h"
#include "text/file_io.h"
#include "text/lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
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

struct ListPair {
    std::string_view german;
    std::string_view english;
};

constexpr std::array<ListPair, 2> kPairs = {{
    {"Mnemonic.txt", "MnemonicEnglish.txt"},
    {"Mnemonic500.txt", "Mnemonic500English.txt"},
}};

struct LoadedList {
    std::string bytes;
    std::vector<std::string> lines;
    MnemonicTable table;
    MnemonicLoadResult result;
};

LoadedList loadList(std::string_view name) {
    LoadedList list;
    list.bytes = readData(name);
    list.lines = splitLines(list.bytes);
    list.result = loadMnemonicLines(list.table, list.lines);
    return list;
}

// Everything of a line that the reader turns into index, mnemonic and
// length: up to the second TAB, the length digit and its separator.
std::string_view layoutPart(std::string_view line) {
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) {
        return line;
    }
    return line.substr(0, std::min(line.size(), tab2 + 3));
}

bool isUmlaut(unsigned char c) {
    // Windows-1252: Ä Ö Ü ß ä ö ü
    return c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC;
}

// Words of the German lists' descriptions that no English description uses.
const std::set<std::string>& germanWords() {
    static const std::set<std::string> words = [] {
        const std::string_view text =
            "ab ablegen abziehen addieren adresse akku als auf aus befehl befehlscode bei "
            "bis das dem den der des die drei ein eine einem einen festlegen geht gesetzt "
            "holen im ins intern internen ist je keine keines kopieren lade laden legen mit "
            "nach nicht oder quellen relativer rotieren schieben setzen speicher speichern "
            "sprung stapel tauschen um unbelegt unbelegter und undokumentiert "
            "undokumentierter unterprogramm unterprogrammaufruf vergleichen vermindern "
            "vertauschen vom von warten wenn wert wird zahl zeiger ziffer zu zum zur "
            "zuweisen zwei";
        std::set<std::string> set;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find(' ', start), text.size());
            set.emplace(text.substr(start, end - start));
            start = end + 1;
        }
        return set;
    }();
    return words;
}

// Why `description` does not read as English; empty when it does.
std::string germanTrace(std::string_view description) {
    std::string word;
    std::string found;
    const auto endWord = [&] {
        if (germanWords().contains(word)) {
            found += (found.empty() ? "German word \"" : ", \"") + word + "\"";
        }
        word.clear();
    };
    for (const char c : description) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUmlaut(byte)) {
            found += found.empty() ? "umlaut" : ", umlaut";
        }
        if (byte < 0x80 && std::isalpha(byte)) {
            word.push_back(static_cast<char>(std::tolower(byte)));
        } else {
            endWord();
        }
    }
    endWord();
    return found;
}

TEST(ShippedEnglishMnemonics, CrLfTextWithTheGermanListsLineCount) {
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.english));
        const std::string english = readData(pair.english);
        expectCrLfLines(pair.english, english);
        EXPECT_EQ(splitLines(english).size(), splitLines(readData(pair.german)).size());
    }
}

TEST(ShippedEnglishMnemonics, LinesMatchTheGermanListUpToTheDescription) {
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.english));
        const std::vector<std::string> german = splitLines(readData(pair.german));
        const std::vector<std::string> english = splitLines(readData(pair.english));
        ASSERT_EQ(english.size(), german.size());
        for (std::size_t i = 0; i < german.size(); ++i) {
            EXPECT_EQ(layoutPart(english[i]), layoutPart(german[i])) << "line " << i + 1;
        }
    }
}

TEST(ShippedEnglishMnemonics, TablesEqualTheGermanOnesButForTheDescriptions) {
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.english));
        const LoadedList german = loadList(pair.german);
        const LoadedList english = loadList(pair.english);
        EXPECT_TRUE(english.result.skippedLines.empty());
        EXPECT_EQ(english.result.skippedLines, german.result.skippedLines);
        EXPECT_EQ(english.result.lineCount, german.result.lineCount);
        EXPECT_EQ(english.result.keywords, german.result.keywords);
        for (std::size_t i = 0; i < MnemonicTable::kSize; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(english.table[i].mnemonic, german.table[i].mnemonic);
            EXPECT_EQ(english.table[i].byteCount, german.table[i].byteCount);
        }
    }
}

// A description decides whether its entry reaches the insert menus (a
// leading digit or the CAL ending keeps it out), so the English menus must
// hold the same entries; only the hint text differs.
TEST(ShippedEnglishMnemonics, InsertMenusEqualTheGermanOnes) {
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.english));
        const LoadedList german = loadList(pair.german);
        const LoadedList english = loadList(pair.english);
        const std::vector<MnemonicMenuEntry> germanMenu =
            mnemonicMenuEntries(german.table, german.result.lineCount);
        const std::vector<MnemonicMenuEntry> englishMenu =
            mnemonicMenuEntries(english.table, english.result.lineCount);
        ASSERT_EQ(englishMenu.size(), germanMenu.size());
        for (std::size_t k = 0; k < germanMenu.size(); ++k) {
            const MnemonicMenuEntry& g = germanMenu[k];
            const MnemonicMenuEntry& e = englishMenu[k];
            SCOPED_TRACE(g.index);
            EXPECT_EQ(e.index, g.index);
            EXPECT_EQ(e.caption, g.caption);
            EXPECT_EQ(e.insertion, g.insertion);
            EXPECT_EQ(e.separatorBefore, g.separatorBefore);
            EXPECT_EQ(e.newColumn, g.newColumn);
            EXPECT_EQ(e.hint, std::to_string(e.index) + ": " + english.table[e.index].description);
        }
    }
}

TEST(ShippedEnglishMnemonics, EveryDescriptionIsEnglish) {
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.english));
        const LoadedList english = loadList(pair.english);
        ASSERT_EQ(english.result.lineCount, MnemonicTable::kSize);
        for (std::size_t i = 0; i < MnemonicTable::kSize; ++i) {
            const std::string& description = english.table[i].description;
            SCOPED_TRACE(std::to_string(i) + " " + english.table[i].mnemonic + ": " + description);
            EXPECT_FALSE(description.empty());
            EXPECT_EQ(germanTrace(description), "");
        }
    }
}

// A description that admits doubt in German must not state a fact in English.
TEST(ShippedEnglishMnemonics, DoubtInTheGermanTextStaysInTheEnglish) {
    static constexpr std::array<std::string_view, 4> kGermanDoubt = {
        "undokumentiert", "nicht einig", "uneinig", "wom\xf6glich"};
    static constexpr std::array<std::string_view, 5> kEnglishDoubt = {
        "undocumented", "disagree", "unsure", "disputed", "possibly"};
    const auto holdsAny = [](std::string_view text, const auto& markers) {
        return std::any_of(markers.begin(), markers.end(), [&](std::string_view marker) {
            return text.find(marker) != std::string_view::npos;
        });
    };
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.english));
        const LoadedList german = loadList(pair.german);
        const LoadedList english = loadList(pair.english);
        std::size_t doubtful = 0;
        for (std::size_t i = 0; i < MnemonicTable::kSize; ++i) {
            if (!holdsAny(german.table[i].description, kGermanDoubt)) {
                continue;
            }
            ++doubtful;
            EXPECT_TRUE(holdsAny(english.table[i].description, kEnglishDoubt))
                << i << ": " << english.table[i].description;
        }
        EXPECT_GT(doubtful, 0u);
    }
}

// The check above would pass on anything it cannot recognise, so it must
// recognise every German description that the English list replaces.
TEST(ShippedEnglishMnemonics, TheGermanCheckRecognisesTheGermanDescriptions) {
    for (const ListPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.german));
        const LoadedList german = loadList(pair.german);
        const LoadedList english = loadList(pair.english);
        std::size_t replaced = 0;
        for (std::size_t i = 0; i < MnemonicTable::kSize; ++i) {
            const std::string& description = german.table[i].description;
            if (description == english.table[i].description) {
                continue; // a formula such as "5 -> P" reads the same in both
            }
            ++replaced;
            EXPECT_NE(germanTrace(description), "") << i << ": " << description;
        }
        EXPECT_GT(replaced, MnemonicTable::kSize / 2);
    }
}

} // namespace
} // namespace kx
