#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// Keeps the digits 0 to 9, in order.
std::string nurzahlen(std::string_view text);

// Keeps 0 to 9 and the upper-case letters A to F; lower-case letters are
// dropped like any other character.
std::string nurhex(std::string_view text);

// Keeps 0 and 1.
std::string nurbin(std::string_view text);

// The hexadecimal digits of `text` (as `nurhex` keeps them) read as one
// number; -1 when no digit is left. Summed in 32 bits: only the last eight
// digits count, and eight digits beginning with 8 to F give a negative value.
std::int32_t hexconv(std::string_view text);

} // namespace kx
