/*
 * Reads the decimal number at the head of a line in a single forward pass over blanks and digits.
 */
#include "basic/line_number.h"

#include "text/ascii.h"

#include <limits>

namespace kx {

LeadingLineNumber leadingLineNumber(std::string_view line) {
    LeadingLineNumber number;
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') {
        ++i;
    }
    number.begin = i;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (; i < line.size() && isAsciiDigit(line[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(line[i] - '0');
        // Once another digit would overflow, the value sticks at kMax, since every further digit
        // fails the same test.
        number.value = number.value > (kMax - digit) / 10 ? kMax : number.value * 10 + digit;
    }
    number.end = i;
    return number;
}

bool startsWithLineNumber(std::string_view line) {
    return leadingLineNumber(line).present();
}

} // namespace kx
