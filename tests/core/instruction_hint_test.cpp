/*
 * Checks the hint for the word under the caret of a source line. hintWord and hintNumber are
 * tested on the line alone; assemblerHint also looks the word or number up in a small mnemonic
 * table built by smallTable.
 */
#include "disasm/instruction_hint.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// The fields are split by tabs: opcode, mnemonic, then a digit and the description. The digit does
// not appear in the hints expected below.
MnemonicTable smallTable() {
    MnemonicTable table;
    const std::vector<std::string> lines = {
        "2\tLIA\t2 A = n",
        "55\tRTN\t1 Rueckkehr",
        "128\tLP\t1 P = n",
        "129\tLP01\t1 1 -> P",
        "224\tCAL\t2 Aufruf *256+n -> PC",
        "256\tORG\t0 Startadresse",
    };
    loadMnemonicLines(table, lines);
    return table;
}

TEST(InstructionHint, WordsAndNumbersUnderTheCaret) {
    struct Case {
        std::string_view line;
        std::size_t column;
        std::string word;
        std::string_view number;
    };
    // The column counts the characters left of the caret. At 2 the caret stands before the l of
    // lia and finds nothing, at 3 it is inside the word, and 99 is taken as the line end.
    const Case cases[] = {
        {"  lia 5", 4, "LIA", ""},   {"  lia 5", 3, "LIA", ""}, {"  lia 5", 2, "", ""},
        {"  lia 5", 7, "5", "5"},    {"DB 12,34", 5, "12,34", "12"}, {"", 0, "", ""},
        {"X\tRTN", 5, "RTN", ""},    {"RTN", 99, "RTN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column));
        EXPECT_EQ(hintWord(c.line, c.column), c.word);
        EXPECT_EQ(hintNumber(c.line, c.column), c.number);
    }
}

TEST(InstructionHint, AssemblerModeTexts) {
    const MnemonicTable table = smallTable();
    struct Case {
        std::string_view line;
        std::size_t column;
        std::string hint;
    };
    // LP and CAL show their opcode as a base plus n, and ORG shows none. Lower case finds the same
    // entry.
    const Case cases[] = {
        {"  lia 5", 4, "2: A = n"},
        {"RTN", 3, "55: Rueckkehr"},
        {"lp 5", 1, "128+n: P = n"},
        {"CAL 4660", 3, "224+n: Aufruf *256+n -> PC"},
        {"ORG 100", 2, "Startadresse"},
        {"DB 55", 5, "RTN: Rueckkehr"},  // an opcode number names its instruction
        {"DB 300", 6, ""},               // no opcode
        {"XYZ", 3, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column));
        EXPECT_EQ(assemblerHint(table, c.line, c.column), c.hint);
    }
}

} // namespace
} // namespace kx
