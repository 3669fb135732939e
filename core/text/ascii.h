#pragma once

#include <string_view>

namespace kx {

// Letter case and digits of plain ASCII only: the program's text is
// Windows-1252, whose upper half no locale may fold or read as digits.

constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The text without the leading and trailing characters `isBlank` accepts.
template <typename IsBlank>
constexpr std::string_view trimmedBy(std::string_view text, IsBlank isBlank) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Blanks and tabs, the spacing of a line.
constexpr bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The text without leading and trailing blanks and tabs.
constexpr std::string_view trimmedSpacing(std::string_view text) {
    return trimmedBy(text, isSpaceOrTab);
}

// Value of a hexadecimal digit of either case, or -1.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace kx
