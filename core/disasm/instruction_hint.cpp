/*
 * Turns a caret position in a line of assembler text into a one-line description taken from the
 * mnemonic table. assemblerHint first looks up the word around the caret as a mnemonic and, when
 * no entry has it, takes the digits around the caret as an opcode number. Both extractors start
 * from the character before the caret, so a caret right behind a word still belongs to it.
 */
#include "disasm/instruction_hint.h"

#include "text/ascii.h"
#include "text/number_literal.h"

#include <algorithm>

namespace kx {
namespace {

bool endsWord(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Slots whose descriptions serve for every LP and every CAL, whatever the operand.
constexpr std::size_t kLpIndex = 128;
constexpr std::size_t kCalIndex = 224;
constexpr std::size_t kFirstDirective = 256;

} // namespace

std::string hintWord(std::string_view line, std::size_t column) {
    // A column past the end counts as the end, which keeps line[column - 1] in range.
    column = std::min(column, line.size());
    if (column == 0 || endsWord(line[column - 1])) {
        return {};
    }
    std::size_t begin = column - 1;
    while (begin > 0 && !endsWord(line[begin - 1])) {
        --begin;
    }
    std::size_t end = column;
    while (end < line.size() && !endsWord(line[end])) {
        ++end;
    }
    std::string word(line.substr(begin, end - begin));
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return word;
}

std::string_view hintNumber(std::string_view line, std::size_t column) {
    column = std::min(column, line.size());
    if (column == 0 || !isAsciiDigit(line[column - 1])) {
        return {};
    }
    std::size_t begin = column - 1;
    while (begin > 0 && isAsciiDigit(line[begin - 1])) {
        --begin;
    }
    std::size_t end = column;
    while (end < line.size() && isAsciiDigit(line[end])) {
        ++end;
    }
    return line.substr(begin, end - begin);
}

std::string assemblerHint(const MnemonicTable& table, std::string_view line, std::size_t column) {
    const std::string word = hintWord(line, column);
    // A table entry such as LP, TAB, operand never equals the bare word, so both names are caught
    // before the exact comparison below.
    if (word == "LP") {
        return "128+n: " + table[kLpIndex].description;
    }
    if (word == "CAL") {
        return "224+n: " + table[kCalIndex].description;
    }
    if (!word.empty()) {
        // With duplicate mnemonics the lowest index wins.
        for (std::size_t k = 0; k < MnemonicTable::kSize; ++k) {
            if (table[k].mnemonic == word) {
                return k >= kFirstDirective ? table[k].description
                                            : std::to_string(k) + ": " + table[k].description;
            }
        }
    }
    // Also reached when a word matched nothing: a caret behind "X17" gives the entry of opcode 17.
    const auto number = parseInteger(hintNumber(line, column));
    if (!number || *number < 0 || *number > 255) {
        return {};
    }
    const MnemonicEntry& entry = table[static_cast<std::size_t>(*number)];
    std::string mnemonic = entry.mnemonic;
    std::replace(mnemonic.begin(), mnemonic.end(), '\t', ' ');
    return mnemonic + ": " + entry.description;
}

} // namespace kx
