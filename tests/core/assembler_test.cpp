/*
 * Feeds short sources, built in memory as vectors of lines, to the assembler and checks what it
 * holds after each run: code bytes, addresses, symbols, statement records and the last error. The
 * accessors describe the latest Assemble call, so each check follows the run it belongs to. Error
 * and record lines are zero-based indices into the source vector, which is why an error on the
 * last line is expected at size() - 1. The capacity tests build sources that reach or pass a limit
 * and expect the error on the line that crosses it.
 */
#include "assembler/assembler.h"
#include "assembler/opcode_table.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Assembler, EveryOpcodeAssemblesFromItsMnemonic) {
    Assembler assembler;
    for (int op = 0; op < 256; ++op) {
        const OpcodeEntry& entry = OpcodeTable()[op];
        SCOPED_TRACE(entry.mnemonic);
        std::string line = entry.mnemonic;
        Bytes expected = {static_cast<std::uint8_t>(op)};
        // The operands make byte order visible: 171 is 0xAB, and 4660 is 0x1234, expected high
        // byte first as 0x12, 0x34.
        if (entry.length == 2) {
            line += " 171";
            expected.push_back(0xAB);
        } else if (entry.length == 3) {
            line += " 4660";
            expected.insert(expected.end(), {0x12, 0x34});
        }
        const std::vector<std::string> source = {"ORG 100", line};
        ASSERT_TRUE(assembler.Assemble(source)) << assembler.lastError()->message;
        EXPECT_EQ(assembler.CodeBuffer(), expected);
        // The end address is that of the last byte, not one past it: a three-byte opcode at 100
        // ends at 102.
        EXPECT_EQ(assembler.EndAddress(), 100 + entry.length - 1);
    }
}

// Addresses to check against: LIA 5 takes 16384 and 16385, RTN 16386, JP START 16387 to 16389, and
// the two DB bytes 16390 and 16391. That makes eight bytes. The directives and the EQU add none,
// and $JR takes effect even as the last line.
TEST(Assembler, ResultsOfARun) {
    const std::vector<std::string> source = {"$PC 1350", "ORG 16384", "START: LIA 5", "RTN",
                                             "JP START", "TAB: DB 1 2", "N EQU &1F", "$JR"};
    Assembler assembler;
    ASSERT_TRUE(assembler.Assemble(source));
    EXPECT_EQ(assembler.StartAddress(), 16384);
    EXPECT_EQ(assembler.EndAddress(), 16389 + 2);
    EXPECT_EQ(assembler.CodeLength(), 8u);
    EXPECT_EQ(assembler.PcDirectiveValue(), 1350);
    EXPECT_TRUE(assembler.RelativeJumpMode());

    const auto& symbols = assembler.SymbolTable().entries();
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_EQ(symbols[0].name, "START");
    EXPECT_EQ(symbols[0].value, "16384");
    EXPECT_EQ(symbols[1].value, "16390");
    EXPECT_EQ(symbols[2].name, "N");
    EXPECT_EQ(symbols[2].value, "&1F"); // as written

    // A DB with two values is still one record. The end marker has kind 0 and the address just
    // past the code, 16392.
    const auto& records = assembler.AnalysisTable();
    ASSERT_EQ(records.size(), 5u); // four statements and the end marker
    EXPECT_EQ(records[0].kind, 0x02);
    EXPECT_EQ(records[0].operand, "5");
    EXPECT_EQ(records[0].address, 16384);
    EXPECT_EQ(records[0].line, 2u);
    EXPECT_EQ(records[3].kind, kKindDB);
    EXPECT_EQ(records[3].operand, "1 2");
    EXPECT_EQ(records[4].kind, 0);
    EXPECT_EQ(records[4].address, 16392);
}

// The first source sets the jump mode, the $PC value and a symbol, and the second sets none of
// them, so anything carried over between runs would show.
TEST(Assembler, ANewRunStartsFromScratch) {
    Assembler assembler;
    ASSERT_TRUE(assembler.Assemble(std::vector<std::string>{"$JR", "$PC 1350", "ORG 200", "X: RTN"}));
    ASSERT_TRUE(assembler.Assemble(std::vector<std::string>{"ORG 100", "JRP 5"}));
    EXPECT_FALSE(assembler.RelativeJumpMode());
    EXPECT_EQ(assembler.PcDirectiveValue(), 0);
    EXPECT_EQ(assembler.SymbolTable().size(), 0u);
    EXPECT_EQ(assembler.CodeBuffer(), (Bytes{0x2C, 0x05}));
    EXPECT_FALSE(assembler.lastError().has_value());
}

// The EQU line is valid in itself but yields no bytes. The failure belongs to the source as a
// whole, so the error's line stays empty.
TEST(Assembler, NoCodeErrorNamesNoLine) {
    Assembler assembler;
    ASSERT_FALSE(assembler.Assemble(std::vector<std::string>{"X EQU 5"}));
    EXPECT_EQ(assembler.lastError()->number, kErrNoCode);
    EXPECT_FALSE(assembler.lastError()->line.has_value());
    EXPECT_EQ(assembler.lastError()->message, "No code to generate");
}

TEST(Assembler, OnlyTheFirstErrorCounts) {
    Assembler assembler;
    // Pass 1 reads every line before pass 2 emits anything.
    ASSERT_FALSE(assembler.Assemble(std::vector<std::string>{"ORG 100", "LIA 300", "FOO BAR"}));
    // LIA 300 at index 1 is wrong too, but its range error would come only in pass 2; FOO BAR at
    // index 2 already stops pass 1.
    EXPECT_EQ(assembler.lastError()->number, kErrNotEqu);
    EXPECT_EQ(assembler.lastError()->line, 2u);
    // Within a line the first fault found is the one reported.
    ASSERT_FALSE(assembler.Assemble(std::vector<std::string>{"X EQU 70000 Y"}));
    // The value 70000 stands before the surplus Y, so its error is the one kept.
    EXPECT_EQ(assembler.lastError()->number, kErrBadValue);
}

// LIA 300 sits at index 70001, after 70,000 fillers and the ORG. An index cut to 16 bits would
// read 4465 in the message.
TEST(Assembler, LineIndexBeyondSixteenBits) {
    std::vector<std::string> source(70000, "; filler");
    source.push_back("ORG 100");
    source.push_back("LIA 300");
    Assembler assembler;
    ASSERT_FALSE(assembler.Assemble(source));
    EXPECT_EQ(assembler.lastError()->message, "Error 11 in line 70001: LIA 300");
}

TEST(Assembler, SymbolCapacityIsAnErrorOnItsLine) {
    std::vector<std::string> source = {"ORG 100"};
    for (std::size_t i = 0; i < EquivalTable::kCapacity; ++i) {
        source.push_back("S" + std::to_string(i) + ": RTN");
    }
    Assembler assembler;
    // Exactly kCapacity labels must still assemble; only the next symbol fails. That one is an
    // EQU, which adds no code, so no other limit can be the cause.
    ASSERT_TRUE(assembler.Assemble(source)) << assembler.lastError()->message;
    source.push_back("ONEMORE EQU 1");
    ASSERT_FALSE(assembler.Assemble(source));
    EXPECT_EQ(assembler.lastError()->number, kErrCapacity);
    EXPECT_EQ(assembler.lastError()->line, source.size() - 1);
    EXPECT_NE(assembler.lastError()->detail.find("8193"), std::string::npos);
}

TEST(Assembler, RecordCapacityIsAnErrorOnItsLine) {
    std::vector<std::string> source = {"ORG 100"};
    // The end marker takes one record and ORG takes none, so kCapacity is reached with one RTN
    // fewer than its value. RTN is a single byte, which keeps the code buffer from filling first.
    source.insert(source.end(), Assembler::kRecordCapacity - 1, "RTN");
    Assembler assembler;
    ASSERT_TRUE(assembler.Assemble(source)) << assembler.lastError()->message;
    EXPECT_EQ(assembler.AnalysisTable().size(), Assembler::kRecordCapacity);
    source.push_back("RTN");
    ASSERT_FALSE(assembler.Assemble(source));
    EXPECT_EQ(assembler.lastError()->number, kErrCapacity);
    EXPECT_EQ(assembler.lastError()->line, source.size() - 1);
    EXPECT_NE(assembler.lastError()->detail.find("32768"), std::string::npos);
}

TEST(Assembler, CodeCapacityIsAnErrorOnItsLine) {
    // 3,277 lines of ten DW words are 65,540 bytes: past the buffer.
    std::vector<std::string> source = {"ORG 100"};
    for (int i = 0; i < 1700; ++i) {
        source.push_back("DW 1 2 3 4 5 6 7 8 9 10");
    }
    Assembler assembler;
    ASSERT_FALSE(assembler.Assemble(source));
    EXPECT_EQ(assembler.lastError()->number, kErrCapacity);
    // Line 1639 is the one whose bytes reach past 32,769.
    EXPECT_EQ(assembler.lastError()->line, 1 + 32769 / 20);
    EXPECT_NE(assembler.lastError()->detail.find("32769"), std::string::npos);
    // Even after the failed run, the reported length stays within the buffer.
    EXPECT_LE(assembler.CodeLength(), Assembler::kCodeCapacity);
}

} // namespace
} // namespace kx
