#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kx {

// The general integer rule: an optional "+" or "-", then decimal digits, or
// after the sign a "$", "X" or "0X" prefix and hexadecimal digits (either
// case). The value must fit a signed 32-bit number.
std::optional<std::int32_t> parseInteger(std::string_view text);

// A number literal of the assembler and the dialogs, chosen by the first
// character: "&" or "H" hexadecimal, "B" binary, "D" explicit decimal, else
// the general integer rule. Hexadecimal and binary digits are summed in 32
// bits, so only the last 8 (or 32) digits count. Gives -1 for an invalid
// literal, which no byte or word range accepts.
std::int32_t ParseNumber(std::string_view word);

// ParseNumber gives 0 to 255.
bool IsByteValue(std::string_view word);

// ParseNumber gives 0 to 65535.
bool IsWordValue(std::string_view word);

} // namespace kx
