#pragma once

#include "disasm/mnemonic_list.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The byte value of a code-list line: all its decimal digits, wherever they
// stand, read as one number and reduced modulo 256. None without digits.
std::optional<std::uint8_t> codeLineValue(std::string_view line);

// The start address typed for the address listing. "&", "H" or "h" at the
// start: hexadecimal (upper-case digits only, "&H4000" is 16384); otherwise
// the decimal digits of the text. None when no digit is found or the number
// does not fit in 32 bits.
std::optional<std::int64_t> parseDisassemblyStart(std::string_view text);

// Address listing: every line is one byte; each output line holds the
// address, the opcode, the mnemonic and the operand, TAB-separated. Missing
// operand lines of a 3-byte instruction count as 0; a 2-byte instruction on
// the last line gets no operand column. Lines without digits are opcode 0.
std::vector<std::string> disassembleListing(const MnemonicTable& table,
                                            std::span<const std::string> lines, std::int64_t start);

// The lines from `first` to `last` (inclusive) of a code list.
struct LineRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Line of a character position: lines count their length plus 2 for the
// break. A position at or beyond the end gives the number of lines.
std::size_t lineOfPosition(std::span<const std::string> lines, std::size_t position);

// The lines a selection covers: from the line holding its start up to the
// line before the one holding the position just after it. None when that
// covers no line (a selection inside one line).
std::optional<LineRange> selectionLineRange(std::span<const std::string> lines,
                                            std::size_t selectionStart,
                                            std::size_t selectionLength);

// Source lines for the code-list lines of `range`: mnemonic, TAB-separated
// operand, and the lines' comments ("#", "'" or ";" onwards) joined behind
// one comment character. Lines without digits are dropped; operands are
// never read from outside the range (a missing 3-byte operand part is 0).
std::vector<std::string> disassembleToSource(const MnemonicTable& table,
                                             std::span<const std::string> lines, LineRange range);

// The editor's lines after "Ins Fenster disassemblieren": without a
// selection the result lines replace everything; with one they overwrite the
// selected lines in order and the rest of the range becomes empty lines.
std::vector<std::string> disassembleIntoEditor(const MnemonicTable& table,
                                               std::vector<std::string> lines,
                                               std::optional<LineRange> selection);

} // namespace kx
