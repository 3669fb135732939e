#pragma once

#include "disasm/mnemonic_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

// The word under the caret: from the character before the caret, extended
// both ways over everything but blanks, TABs and line breaks; upper-cased.
// Empty at the start of the line or after such a character.
std::string hintWord(std::string_view line, std::size_t column);

// The run of digits holding the character before the caret; empty when that
// character is no digit.
std::string_view hintNumber(std::string_view line, std::size_t column);

// The status-bar description of the instruction under the caret in assembler
// mode: the mnemonic's index and description, LP and CAL by their general
// entries, directives by their description alone, or the instruction of an
// opcode number under the caret. Empty when nothing matches.
std::string assemblerHint(const MnemonicTable& table, std::string_view line, std::size_t column);

} // namespace kx
