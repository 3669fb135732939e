#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx {

// The highest line number a line record (two bytes) can hold.
inline constexpr std::uint64_t kMaxLineNumber = 65535;
// The highest line number a program can keep: a record whose first byte is
// 0xFF reads as the end of the program, in memory as on tape, and the line
// would be lost with every line after it.
inline constexpr std::uint64_t kHighestStoredLine = 65279;

// The number a BASIC text line begins with. Blanks may stand before it (they
// are no part of the program); the number is the run of decimal digits that
// follows them and ends at the first other character, whatever it is
// ("10PRINT A" is line 10). The image writer and renumbering read line
// numbers this one way.
struct LeadingLineNumber {
    std::size_t begin = 0;   // first digit
    std::size_t end = 0;     // one past the last digit; begin when there is none
    std::uint64_t value = 0; // stays at the largest value when the digits go beyond it
    bool present() const { return end > begin; }
};
LeadingLineNumber leadingLineNumber(std::string_view line);

// Whether the line begins with a line number, blanks before it allowed: how
// a text is told to be a BASIC program rather than assembler source.
bool startsWithLineNumber(std::string_view line);

} // namespace kx
