#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The three fields of the decimal, hexadecimal and binary converter after
// the user typed into one of them. The typed field holds its text (the
// hexadecimal one upper-cased); the other two hold the value, or are empty
// when there is none to show. A text that is no number of the field's kind
// gives no value: dropping the characters that do not belong would show
// the value of a different number ("-1" as 1, "3.5" as 35).
struct DhbFields {
    enum class Status {
        Empty,      // nothing typed
        Value,      // the other fields hold the value
        NotANumber, // the text holds a character that is no digit of the field
        TooLarge,   // decimal digits beyond what a 64-bit number holds
    };
    std::string d;
    std::string h;
    std::string b;
    Status status = Status::Empty;
};

// Decimal typed: the digits 0 to 9 only, read as a 64-bit number of which
// the low 32 bits count. Ten or more digits leave the binary field empty.
DhbFields dChange(std::string_view decimal);
// Hexadecimal typed: 0 to 9 and A to F in either case, 32 bits.
DhbFields hChange(std::string_view hexadecimal);
// Binary typed: 0 and 1 only; only the last 32 digits count.
DhbFields bChange(std::string_view binary);

// A 32-bit value in upper-case hexadecimal and in binary, without leading
// zeros ("0" for zero). The binary form shows all 32 bits.
std::string upperHex(std::uint32_t value);
std::string binaryDigits(std::uint32_t value);

// The character converter. A byte of the Windows-1252 code page is the
// character; the field of the byte value takes a decimal number 0 to 255 or
// "&" and hexadecimal digits &00 to &FF (either case). Anything else, a
// sign or a value past 255 included, is no byte: cutting it to its low byte
// would show a character the user did not ask for.
struct ByteFieldResult {
    enum class Kind { Clear, Set, NotAByte };
    Kind kind = Kind::Clear;
    std::uint8_t byte = 0;
};
ByteFieldResult btChange(std::string_view text);

} // namespace kx
