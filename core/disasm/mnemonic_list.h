#pragma once

#include "basic/data_file_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// One entry of the mnemonic list: indices 0 to 255 are opcodes, 256 to 260
// are directives and other texts that the disassembler never reaches.
struct MnemonicEntry {
    std::string mnemonic;       // "?17?" marks an index the list does not define
    std::string description;    // one line, shown in hints and menu hints
    std::uint8_t byteCount = 0; // 2: one operand byte, 3: two (high first), else none
};

// "?" + decimal index + "?".
std::string mnemonicPlaceholder(std::size_t index);

// How an instruction's operand bytes follow its opcode. The SC61860 has one
// byte or a word stored high byte first; the PC-E500's SC62015 stores
// addresses of up to 20 bits low byte first, in instructions of up to five
// bytes.
enum class OperandLayout {
    HighByteFirst, // byte count 2: one operand byte, 3: a word high first, else none
    LowByteFirst,  // byte count n from 2 to 9: n - 1 operand bytes, lowest first
};

class MnemonicTable {
public:
    static constexpr std::size_t kSize = 261;

    MnemonicTable();

    const MnemonicEntry& operator[](std::size_t index) const { return entries_[index]; }
    MnemonicEntry& operator[](std::size_t index) { return entries_[index]; }
    const std::array<MnemonicEntry, kSize>& entries() const { return entries_; }

    // Sets every mnemonic to its placeholder; descriptions and byte counts stay.
    void resetMnemonics();

    OperandLayout operandLayout() const { return layout_; }
    void setOperandLayout(OperandLayout layout) { layout_ = layout; }
    // Operand bytes after the opcode of an entry with this byte count.
    std::size_t operandBytes(std::uint8_t byteCount) const;

private:
    std::array<MnemonicEntry, kSize> entries_;
    OperandLayout layout_ = OperandLayout::HighByteFirst;
};

// `ok` false: the list breaks its layout and was not taken.
struct MnemonicLoadResult : DataFileCheck {
    std::size_t lineCount = 0; // lines in the file, the ones skipped included
    // Mnemonics that the editor's first colour rule gains, in file order.
    std::vector<std::string> keywords;
    // Empty lines (counted from 1), which hold no entry and were skipped.
    std::vector<std::size_t> skippedLines;
};

// Reads the list file's lines into `table`: every mnemonic first becomes its
// placeholder, then each line "index TAB mnemonic TAB length separator
// description" replaces its entry. A mnemonic beginning with "LP " or "CAL "
// gets a TAB for that space; every other non-empty mnemonic is reported as a
// keyword. A later line with the same index wins.
//
// The layout is checked first: a list with a control character other than
// TAB, without any text, or with a non-empty line outside the layout (fewer
// than two TABs, an index that is not a number from 0 to 260, no length
// digit right after the second TAB) is refused. `ok` is then false, `error`
// names the line, and the table keeps only its placeholders, as for a
// missing list; descriptions and byte counts are left as they were.
MnemonicLoadResult loadMnemonicLines(MnemonicTable& table, std::span<const std::string> lines);

// One entry of the two "Ein&setzen" submenus.
struct MnemonicMenuEntry {
    std::size_t index = 0;
    std::string caption;          // letters and spaces of the mnemonic plus " n"/" nm"
    std::string hint;             // "index: description"
    std::string insertion;        // what choosing the entry inserts
    bool separatorBefore = false; // "ORG" starts a new group
    bool newColumn = false;       // every 24th entry begins a column
};

// The menu entries for the indices 0 to lineCount - 1 (lineCount: lines of
// the list file). Left out: placeholders and empty mnemonics, descriptions
// that begin with a digit 1 to 9 or end with "*256+n -> PC".
std::vector<MnemonicMenuEntry> mnemonicMenuEntries(const MnemonicTable& table,
                                                   std::size_t lineCount);

} // namespace kx
