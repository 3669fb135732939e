/*
 * Turns the text of a number option into a value inside a given range, or throws a UsageError that
 * shows the text. A prefix decides the base, the digits are then added up with a ceiling, and the
 * range is checked last.
 */
#include "number_option.h"

#include "cli_support.h"

#include <algorithm>
#include <string>

namespace kx::cli {
namespace {

int digitValue(char c, int base) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
    }
    // A letter is a digit only in base 16: "A" gives 10, which base 10 turns into -1.
    return digit < base ? digit : -1;
}

// The hexadecimal prefixes; empty digits when there is none.
std::string_view hexDigits(std::string_view text) {
    for (const std::string_view prefix : {"0x", "0X", "&", "H", "h", "$"}) {
        if (text.starts_with(prefix)) {
            return text.substr(prefix.size());
        }
    }
    return {};
}

} // namespace

std::int64_t readNumberOption(std::string_view option, std::string_view text, std::int64_t min,
                              std::int64_t max) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    const auto notANumber = [&] {
        return UsageError{std::string(option) + " needs a number from " + range +
                          " (decimal, or hexadecimal as &4000, H4000, $4000 or 0x4000), not '" +
                          shown(text) + "'"};
    };
    std::string_view digits = hexDigits(text);
    // Without a prefix the view has a null pointer, while "0x" alone gives an empty view that is
    // not null. It therefore stays hexadecimal and is refused as having no digits.
    const int base = digits.data() ? 16 : 10;
    bool negative = false;
    if (base == 10) {
        digits = text;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
    }
    if (digits.empty()) {
        throw notANumber();
    }
    // Past the range the value only needs to stay past it: no overflow, and
    // a number of any length is reported as too large, not as no number.
    const std::int64_t cap = std::max(max, -min) + 1;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        const int digit = digitValue(c, base);
        if (digit < 0) {
            throw notANumber();
        }
        // With a range of 1 to 100 the cap is 101: "999" runs through 9 and 99 to 101 and is
        // reported as out of range.
        magnitude = std::min(cap, magnitude * base + digit);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < min || value > max) {
        throw UsageError{std::string(option) + " " + shown(text) + " is out of range: it takes " +
                         range};
    }
    return value;
}

} // namespace kx::cli
