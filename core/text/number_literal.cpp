/*
 * Turns number literals into signed 32-bit values. ParseNumber picks a parser by the first
 * character: one shifts in hexadecimal or binary digits, the other handles signs, prefixes and
 * range and reports failure as an empty optional. ParseNumber folds that failure into -1, and the
 * two range tests rely on it being below their lower bound.
 */
#include "text/number_literal.h"

#include "text/ascii.h"

namespace kx {
namespace {

// "&1F" and "H1F": upper-case digits only, as written in upper-cased source.
std::int32_t parseRadixDigits(std::string_view digits, unsigned bitsPerDigit) {
    std::uint32_t value = 0;
    const int limit = 1 << bitsPerDigit;
    for (const char c : digits) {
        int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        // The limit is 16 or 2, so one digit table serves both bases: in "B102" the 2 is refused.
        if (digit < 0 || digit >= limit) {
            return -1;
        }
        value = (value << bitsPerDigit) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'X' || text[i] == 'x')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'X' || text[i + 1] == 'x')) {
        base = 16;
        i += 2;
    }
    // Nothing is left after the sign and prefix, as in "-" or "$", or the text was empty.
    if (i == text.size()) {
        return std::nullopt;
    }
    // One past the largest magnitude, so "-2147483648" still fits.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            return std::nullopt;
        }
        // Checking after each digit keeps the magnitude at or below 2^31 before the next
        // multiplication, so 64 bits cannot overflow however long the text is.
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The loop lets 2147483648 through for the negative case; without a minus sign it is refused
    // here.
    if (value >= kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t ParseNumber(std::string_view word) {
    if (word.empty()) {
        return -1;
    }
    switch (word.front()) {
    case '&':
    case 'H':
        return parseRadixDigits(word.substr(1), 4);
    case 'B':
        return parseRadixDigits(word.substr(1), 1);
    case 'D':
        return parseInteger(word.substr(1)).value_or(-1);
    default:
        return parseInteger(word).value_or(-1);
    }
}

bool IsByteValue(std::string_view word) {
    const std::int32_t value = ParseNumber(word);
    return value >= 0 && value <= 255;
}

bool IsWordValue(std::string_view word) {
    const std::int32_t value = ParseNumber(word);
    return value >= 0 && value <= 65535;
}

} // namespace kx
