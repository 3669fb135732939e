/*
 * Checks the way from a code list, one byte per line as text, back to assembler source. Small
 * tests cover the value of a line, the start address and the lines a selection takes in.
 * disassembleListing, which prints addresses, and disassembleIntoEditor, which rewrites the
 * editor's lines, then run on a short table. The round trip joins assembler, code list and
 * disassembler over the shipped table and expects the same bytes again; the last test switches the
 * operand byte order.
 */
#include "assembler/assembler.h"
#include "assembler/code_output.h"
#include "assembler/opcode_table.h"
#include "disasm/disassembler.h"
#include "text/lines.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace kx {
namespace {

using Lines = std::vector<std::string>;

// A small list: 0 takes one operand byte, 16 two, 77 none; 17 is undefined.
MnemonicTable smallTable() {
    // The digit that opens the third column is the instruction length with the opcode byte
    // included. 44 is listed so that 300, reduced by 256, meets a defined opcode.
    MnemonicTable table;
    loadMnemonicLines(table, Lines{"0\tLII\t2 Lade I", "16\tLIDP\t3 Lade DP", "77\tNOPW\t1 nichts",
                                   "44\tJRP\t2 Sprung", "55\tRTN\t1 Rückkehr"});
    return table;
}

MnemonicTable shippedTable() {
    const auto path = std::filesystem::path(KX_CORE_FIXTURES) / "../../../data/Mnemonic.txt";
    std::ifstream in(path, std::ios::binary);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a table. If the file cannot be opened, that is reported and the function still goes on.
    EXPECT_TRUE(in) << path;
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MnemonicTable table;
    loadMnemonicLines(table, splitLines(bytes));
    return table;
}

// The digits of a line are joined wherever they stand, comments included, and reduced modulo 256:
// "7 ; 3 Kommentar" is 73 and "300" is 44. A line without digits has no value, which differs from
// 0.
TEST(Disassembler, LineValues) {
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"205", 205},
        {"300", 44},
        {"a1b2", 12},
        {"", std::nullopt},
        {"; nur Text", std::nullopt},
        {"7 ; 3 Kommentar", 73},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const auto value = codeLineValue(cases[i].first);
        ASSERT_EQ(value.has_value(), cases[i].second.has_value());
        if (value) {
            EXPECT_EQ(*value, *cases[i].second);
        }
    }
    // Long digit runs are reduced without overflow: 10^22 - 1 mod 256.
    EXPECT_EQ(codeLineValue(std::string(22, '9')), 255);
    EXPECT_EQ(codeLineValue("1" + std::string(20, '0')), 0); // 10^20 is a multiple of 256
}

// A prefix "&H", "H" or "h" makes the address hexadecimal, but its digits must be upper case, so
// "&Hff" is refused. Decimal input drops other characters: "1a2" is 12.
TEST(Disassembler, StartAddress) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"100", 100},
        {"&H4000", 16384},
        {"H4000", 16384},
        {"h4000", 16384},
        {"&HFF", 255},
        {"&Hff", std::nullopt},
        {"&", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1a2", 12},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDisassemblyStart(text), expected);
    }
}

// Operand words are read high byte first: 64 * 256 + 0 = 16384. Addresses advance by the
// instruction length, 100 to 103. A two-byte instruction copies its operand digits without
// reduction, so "300" stays; if that line lacks digits the tab remains, if the line is missing
// there is no tab either. Unlike in disassembleIntoEditor, an empty line counts as opcode 0.
TEST(Disassembler, AddressListing) {
    const MnemonicTable table = smallTable();
    struct Case {
        const char* name;
        Lines lines;
        std::int64_t start;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"three-byte operand high first",
         {"16", "64", "0", "77"},
         100,
         {"100\t16\tLIDP\t16384", "103\t77\tNOPW"}},
        {"missing low byte counts as 0",
         {"77", "16", "64"},
         0,
         {"0\t77\tNOPW", "1\t16\tLIDP\t16384"}},
        {"both operand lines missing", {"16"}, 5, {"5\t16\tLIDP\t0"}},
        {"two-byte instruction on the last line",
         {"0", "3", "0"},
         10,
         {"10\t0\tLII\t3", "12\t0\tLII"}},
        {"address still advances by 2", {"0", "77"}, 10, {"10\t0\tLII\t77"}},
        {"empty line is opcode 0",
         {"77", "", "9", "77"},
         1,
         {"1\t77\tNOPW", "2\t0\tLII\t9", "4\t77\tNOPW"}},
        {"values above 255 reduced, operand not", {"300", "300"}, 0, {"0\t44\tJRP\t300"}},
        {"operand digits as they stand", {"0", "x0 7"}, 0, {"0\t0\tLII\t07"}},
        {"operand line without digits", {"0", "abc"}, 0, {"0\t0\tLII\t"}},
        {"undefined opcode", {"17"}, 0, {"0\t17\t?17?"}},
        {"comment digits count", {"5; 5"}, 0, {"0\t55\tRTN"}},
        {"empty input", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(disassembleListing(table, c.lines, c.start), c.expected);
    }
}

TEST(Disassembler, LineOfPositionAndSelection) {
    // Each start adds the line length and two for the line break. 18 still belongs to the break
    // behind the last line, while 19 gives 5, one past the last index.
    const Lines lines = {"16", "64", "0", "77", "55"}; // starts at 0, 4, 8, 11, 15
    EXPECT_EQ(lineOfPosition(lines, 0), 0u);
    EXPECT_EQ(lineOfPosition(lines, 3), 0u);
    EXPECT_EQ(lineOfPosition(lines, 4), 1u);
    EXPECT_EQ(lineOfPosition(lines, 18), 4u);
    EXPECT_EQ(lineOfPosition(lines, 19), 5u);
    struct Case {
        std::size_t start;
        std::size_t length;
        std::optional<std::pair<std::size_t, std::size_t>> range;
    };
    const std::vector<Case> cases = {
        {0, 15, std::pair<std::size_t, std::size_t>{0, 3}}, // four whole lines
        {0, 14, std::pair<std::size_t, std::size_t>{0, 2}}, // ends inside line 3
        {4, 1, std::nullopt},                               // inside one line
        {9, 0, std::nullopt},
        {8, 30, std::pair<std::size_t, std::size_t>{2, 4}}, // beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start * 100 + c.length);
        const auto range = selectionLineRange(lines, c.start, c.length);
        ASSERT_EQ(range.has_value(), c.range.has_value());
        if (range) {
            EXPECT_EQ(range->first, c.range->first);
            EXPECT_EQ(range->last, c.range->second);
        }
    }
}

// Without a selection the whole text is rewritten and lines without digits vanish. With one, the
// instructions take the first lines of the range and the rest become empty, so the lines behind
// keep their index. Bytes outside the range are not read: a three-byte instruction takes 0 for
// them, a two-byte one loses its operand. When comments are joined, only the first comment
// character is kept.
TEST(Disassembler, IntoTheEditor) {
    const MnemonicTable table = smallTable();
    struct Case {
        const char* name;
        Lines lines;
        std::optional<LineRange> selection;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"comment carried along",
         {"0 ; set counter", "5"},
         std::nullopt,
         {"LII\t5\t; set counter"}},
        {"comments joined behind one character",
         {"16 # hoch", "64 'mitte", "0;tief"},
         std::nullopt,
         {"LIDP\t16384\t# hochmittetief"}},
        {"comment only on an operand line", {"0", "5 ;fünf"}, std::nullopt, {"LII\t5\t;fünf"}},
        {"lines without digits dropped", {"; Kopf", "", "77", "# Ende"}, std::nullopt, {"NOPW"}},
        {"comment with digits is a byte", {"; 77"}, std::nullopt, {"NOPW\t; 77"}},
        {"value above 255, operand unreduced", {"300", "300"}, std::nullopt, {"JRP\t300"}},
        {"two-byte at the end has no operand", {"77", "0"}, std::nullopt, {"NOPW", "LII"}},
        {"three-byte at the end gets 0", {"16", "64"}, std::nullopt, {"LIDP\t16384"}},
        {"undefined opcode", {"17"}, std::nullopt, {"?17?"}},
        {"selection of four lines",
         {"16", "64", "0", "77", "55"},
         LineRange{0, 3},
         {"LIDP\t16384", "NOPW", "", "", "55"}},
        {"operand never read outside the range",
         {"77", "16", "64", "1", "55"},
         LineRange{1, 1},
         {"77", "LIDP\t0", "64", "1", "55"}},
        {"low byte outside the range",
         {"16", "64", "1"},
         LineRange{0, 1},
         {"LIDP\t16384", "", "1"}},
        {"two-byte operand outside the range", {"0", "5"}, LineRange{0, 0}, {"LII", "5"}},
        {"empty range changes nothing", {"0", "5"}, LineRange{1, 0}, {"0", "5"}},
        {"empty editor", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(disassembleIntoEditor(table, c.lines, c.selection), c.expected);
    }
}

// Assembles every opcode with an operand, writes the code list,
// disassembles it with the shipped list and assembles the result again.
TEST(Disassembler, RoundTripOfEveryOpcode) {
    const MnemonicTable table = shippedTable();
    std::vector<std::uint8_t> allCode;
    Lines program = {"ORG 8192"};
    for (int op = 0; op < 256; ++op) {
        const OpcodeEntry& entry = OpcodeTable()[static_cast<std::size_t>(op)];
        SCOPED_TRACE(entry.mnemonic);
        std::string line = entry.mnemonic;
        if (entry.length == 2) {
            // Operands vary with the opcode but stay within a byte: 16 gives 115.
            line += ' ' + std::to_string((op * 7 + 3) % 256);
        } else if (entry.length == 3) {
            // 16 gives 4033, which is 15 * 256 + 193, so swapped operand bytes would show.
            line += ' ' + std::to_string((op * 251 + 17) % 65536);
        }
        program.push_back(line);
        Assembler first;
        // The message is evaluated only on failure, so lastError() is dereferenced only when
        // Assemble has returned false.
        ASSERT_TRUE(first.Assemble(Lines{"ORG 100", line})) << first.lastError()->message;
        const Lines codeList = codeListLines(first.CodeBuffer());
        const Lines source = disassembleIntoEditor(table, codeList, std::nullopt);
        ASSERT_EQ(source.size(), 1u);
        Lines again = {"ORG 100"};
        again.insert(again.end(), source.begin(), source.end());
        Assembler second;
        ASSERT_TRUE(second.Assemble(again)) << second.lastError()->message << " / " << source[0];
        EXPECT_EQ(second.CodeBuffer(), first.CodeBuffer());
        // Comparing the two buffers alone would miss an error common to both runs; this ties the
        // code to the opcode.
        EXPECT_EQ(first.CodeBuffer().front(), op);
    }
    // The whole program at once: instruction lengths keep the walk in step.
    Assembler first;
    ASSERT_TRUE(first.Assemble(program)) << first.lastError()->message;
    const Lines source =
        disassembleIntoEditor(table, codeListLines(first.CodeBuffer()), std::nullopt);
    // One source line per opcode. A wrong length would swallow the next opcode or turn an operand
    // into an instruction of its own.
    EXPECT_EQ(source.size(), 256u);
    Lines again = {"ORG 8192"};
    again.insert(again.end(), source.begin(), source.end());
    Assembler second;
    ASSERT_TRUE(second.Assemble(again)) << second.lastError()->message;
    EXPECT_EQ(second.CodeBuffer(), first.CodeBuffer());
    // The address listing walks the same instructions.
    const Lines listing = disassembleListing(table, codeListLines(first.CodeBuffer()), 8192);
    ASSERT_EQ(listing.size(), 256u);
    // The address is the text before the first tab. The last instruction is expected to be two
    // bytes long, so it starts two before the end of the code.
    EXPECT_EQ(listing.back().substr(0, listing.back().find('\t')),
              std::to_string(8192 + first.CodeBuffer().size() - 2));
}

TEST(Disassembler, PcE500OperandsAreReadLowByteFirstOverTheWholeInstruction) {
    // The SC62015 stores addresses low byte first, in instructions of up to
    // five bytes; reading them as the SC61860 does would give wrong
    // addresses and lose step with the code.
    MnemonicTable table;
    table.setOperandLayout(OperandLayout::LowByteFirst);
    table[0x02] = {"JP mn", "", 3};
    table[0x03] = {"JPF lmn", "", 4};
    table[0x08] = {"MV A,n", "", 2};
    table[0x00] = {"NOP", "", 1};
    // 52 + 18 * 256 = 4660, and 86 + 52 * 256 + 18 * 65536 = 1193046. With lengths 3, 4 and 2 the
    // addresses run 65536, 65539, 65543, 65545.
    const Lines code = {"2", "52", "18", "3", "86", "52", "18", "8", "7", "0"};
    EXPECT_EQ(disassembleListing(table, code, 0x10000),
              (Lines{"65536\t2\tJP mn\t4660", "65539\t3\tJPF lmn\t1193046", "65543\t8\tMV A,n\t7",
                     "65545\t0\tNOP"}));
    EXPECT_EQ(disassembleToSource(table, code, LineRange{0, code.size() - 1}),
              (Lines{"JP mn\t4660", "JPF lmn\t1193046", "MV A,n\t7", "NOP"}));
    // Bytes beyond the range are never read: they count as 0.
    EXPECT_EQ(disassembleToSource(table, code, LineRange{3, 5}), (Lines{"JPF lmn\t13398"}));
    // The SC61860 layout reads the same table's word high byte first.
    table.setOperandLayout(OperandLayout::HighByteFirst);
    // Now 52 * 256 + 18 = 13330.
    EXPECT_EQ(disassembleToSource(table, Lines{"2", "52", "18"}, LineRange{0, 2}), (Lines{"JP mn\t13330"}));
}

} // namespace
} // namespace kx
