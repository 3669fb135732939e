/*
 * Turns lines that each hold one byte as a decimal number into mnemonics. Both disassembling loops
 * take the line at an index as an opcode, look up its mnemonic and operand length in the table,
 * and move the index past the operand lines. One produces a listing with addresses and opcodes;
 * the other produces source text that carries the lines' comments along, for the whole text or in
 * place for a selection. Separate helpers parse the start address and turn a character selection
 * into the line range.
 */
#include "disasm/disassembler.h"

#include "text/filters.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace kx {

namespace {

bool isCommentChar(char c) {
    return c == '#' || c == '\'' || c == ';';
}

// Only the listing reads opcodes this way: a line without digits becomes opcode 0 there, while
// disassembleToSource skips such a line.
std::uint8_t byteOr0(std::span<const std::string> lines, std::size_t i) {
    if (i >= lines.size()) {
        return 0;
    }
    return codeLineValue(lines[i]).value_or(0);
}

// Appends a line's comment: its comment character only while the collected
// text is the TAB alone, then everything after that character.
void takeComment(std::string_view line, std::string& comment) {
    const auto it = std::find_if(line.begin(), line.end(), isCommentChar);
    if (it == line.end()) {
        return;
    }
    // Several lines can feed one instruction, so only the first marker is kept: "5 ;a" and "6 ;b"
    // together give a TAB and ";ab".
    if (comment == "\t") {
        comment.push_back(*it);
    }
    comment.append(it + 1, line.end());
}

// The operand of `count` bytes from line `i` on, in the table's byte order;
// bytes outside `available` lines count as 0.
std::uint64_t operandValue(const MnemonicTable& table, std::span<const std::string> lines,
                           std::size_t i, std::size_t count,
                           const std::function<bool(std::size_t)>& available) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t byte = available(i + k) ? codeLineValue(lines[i + k]).value_or(0) : 0;
        // Bytes 52 and 18 give 52 + 18 x 256 = 4660 with the low byte first, otherwise 52 x 256 +
        // 18 = 13330.
        if (table.operandLayout() == OperandLayout::LowByteFirst) {
            value |= byte << (8 * k);
        } else {
            value = value * 256 + byte;
        }
    }
    return value;
}

} // namespace

std::optional<std::uint8_t> codeLineValue(std::string_view line) {
    bool found = false;
    unsigned value = 0;
    for (const char c : line) {
        if (c >= '0' && c <= '9') {
            found = true;
            // Digits are joined across whatever stands between them, so "1a2" reads as 12.
            // Reducing at each step keeps long digit runs from overflowing and gives the same
            // result as reducing at the end: 300 becomes 44.
            value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<std::int64_t> parseDisassemblyStart(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.front() == '&' || text.front() == 'H' || text.front() == 'h') {
        const std::int32_t value = hexconv(text);
        if (value < 0) {
            return std::nullopt;
        }
        return value;
    }
    const std::string digits = nurzahlen(text);
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    // A number above 2147483647 does not fit and yields no start address instead of a wrapped one.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> disassembleListing(const MnemonicTable& table,
                                            std::span<const std::string> lines,
                                            std::int64_t start) {
    std::vector<std::string> out;
    std::size_t i = 0;
    std::int64_t address = start;
    while (i < lines.size()) {
        const std::uint8_t opcode = byteOr0(lines, i);
        const MnemonicEntry& entry = table[opcode];
        std::string text =
            std::to_string(address) + '\t' + std::to_string(opcode) + '\t' + entry.mnemonic;
        ++i;
        ++address;
        const std::size_t operand = table.operandBytes(entry.byteCount);
        if (operand == 1) {
            // A single operand is copied as digits and left out when the lines end here; a longer
            // operand is still written, with its absent bytes as 0.
            if (i < lines.size()) {
                text += '\t' + nurzahlen(lines[i]);
            }
        } else if (operand > 1) {
            const auto exists = [&](std::size_t k) { return k < lines.size(); };
            text += '\t' + std::to_string(operandValue(table, lines, i, operand, exists));
        }
        i += operand;
        // The address grows by the full operand length even where lines ran out, keeping it in
        // step with the index: from 100, an opcode with two operand bytes puts the next
        // instruction at 103.
        address += static_cast<std::int64_t>(operand);
        out.push_back(std::move(text));
    }
    return out;
}

std::size_t lineOfPosition(std::span<const std::string> lines, std::size_t position) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        sum += lines[i].size() + 2;
        if (sum > position) {
            return i;
        }
    }
    return lines.size();
}

std::optional<LineRange> selectionLineRange(std::span<const std::string> lines,
                                            std::size_t selectionStart,
                                            std::size_t selectionLength) {
    const std::size_t first = lineOfPosition(lines, selectionStart);
    const std::size_t after = lineOfPosition(lines, selectionStart + selectionLength);
    if (after == 0 || after - 1 < first || first >= lines.size()) {
        return std::nullopt;
    }
    return LineRange{first, after - 1};
}

std::vector<std::string> disassembleToSource(const MnemonicTable& table,
                                             std::span<const std::string> lines, LineRange range) {
    std::vector<std::string> out;
    if (lines.empty() || range.last < range.first || range.first >= lines.size()) {
        return out;
    }
    const std::size_t last = std::min(range.last, lines.size() - 1);
    const auto inRange = [&](std::size_t i) { return i <= last; };
    std::size_t i = range.first;
    while (i <= last) {
        const std::string& line = lines[i];
        const std::optional<std::uint8_t> value = codeLineValue(line);
        // Only a line in opcode position is skipped; within an operand, a line without digits
        // still takes up a byte.
        if (!value) {
            ++i;
            continue;
        }
        const MnemonicEntry& entry = table[*value];
        std::string comment = "\t";
        takeComment(line, comment);
        std::string text = entry.mnemonic;
        ++i;
        const std::size_t operand = table.operandBytes(entry.byteCount);
        if (operand == 1) {
            if (inRange(i)) {
                text += '\t' + nurzahlen(lines[i]);
                takeComment(lines[i], comment);
                ++i;
            }
        } else if (operand > 1) {
            text += '\t' + std::to_string(operandValue(table, lines, i, operand, inRange));
            for (std::size_t k = 0; k < operand; ++k) {
                if (inRange(i + k)) {
                    takeComment(lines[i + k], comment);
                }
            }
            i += operand;
        }
        // More than the initial TAB means that some line had a comment; otherwise no trailing TAB
        // is written.
        if (comment.size() > 1) {
            text += comment;
        }
        out.push_back(std::move(text));
    }
    return out;
}

std::vector<std::string> disassembleIntoEditor(const MnemonicTable& table,
                                               std::vector<std::string> lines,
                                               std::optional<LineRange> selection) {
    if (lines.empty()) {
        return lines;
    }
    if (!selection) {
        return disassembleToSource(table, lines, LineRange{0, lines.size() - 1});
    }
    if (selection->last < selection->first || selection->first >= lines.size()) {
        return lines;
    }
    const std::size_t last = std::min(selection->last, lines.size() - 1);
    std::vector<std::string> result = disassembleToSource(table, lines, *selection);
    std::size_t r = 0;
    for (std::size_t i = selection->first; i <= last; ++i) {
        // Each instruction uses up at least one line, so the result always fits the selection.
        // Leftover lines are emptied rather than removed, which keeps the lines below at their
        // index.
        lines[i] = r < result.size() ? std::move(result[r++]) : std::string();
    }
    return lines;
}

} // namespace kx
