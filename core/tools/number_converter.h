#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The three fields of the decimal, hexadecimal and binary converter after
// the user typed into one of them. The typed field holds its filtered text
// (or its text as typed, when the filter leaves nothing); the other two hold
// the value, or are empty when the value cannot be shown.
struct DhbFields {
    std::string d;
    std::string h;
    std::string b;
};

// Decimal typed: digits only, read as a 64-bit number of which the low 32
// bits count. Ten or more digits leave the binary field empty.
DhbFields dChange(std::string_view decimal);
// Hexadecimal typed: upper-cased, hexadecimal digits only, 32 bits.
DhbFields hChange(std::string_view hexadecimal);
// Binary typed: 0 and 1 only; only the last 32 digits count.
DhbFields bChange(std::string_view binary);

// A 32-bit value in upper-case hexadecimal and in binary, without leading
// zeros ("0" for zero). The binary form shows all 32 bits.
std::string upperHex(std::uint32_t value);
std::string binaryDigits(std::uint32_t value);

// The character converter. A byte of the Windows-1252 code page is the
// character; the field of the byte value takes a signed decimal number or
// "&" and hexadecimal digits, and its low byte counts.
struct ByteFieldResult {
    enum class Kind { Clear, Unchanged, Set };
    Kind kind = Kind::Unchanged;
    std::uint8_t byte = 0;
};
ByteFieldResult btChange(std::string_view text);

} // namespace kx
