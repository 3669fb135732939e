/*
 * Reduces a text to the characters one number base allows, by passing a per-character test to a
 * shared copying loop. The hexadecimal conversion applies the same test in a loop of its own and
 * builds its value directly, without a filtered string in between.
 */
#include "text/filters.h"

namespace kx {
namespace {

template <typename Keep> std::string keepOnly(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (keep(c)) {
            out.push_back(c);
        }
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }

} // namespace

std::string nurzahlen(std::string_view text) { return keepOnly(text, isDigit); }

std::string nurhex(std::string_view text) { return keepOnly(text, isUpperHexDigit); }

std::string nurbin(std::string_view text) {
    return keepOnly(text, [](char c) { return c == '0' || c == '1'; });
}

std::int32_t hexconv(std::string_view text) {
    bool any = false;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!isUpperHexDigit(c)) {
            continue;
        }
        any = true;
        const std::uint32_t digit = isDigit(c) ? std::uint32_t(c - '0') : std::uint32_t(c - 'A' + 10);
        // Unsigned, so older digits shift out at the top without overflow: "123456789" ends as
        // 0x23456789.
        value = (value << 4) | digit;
    }
    return any ? static_cast<std::int32_t>(value) : -1;
}

} // namespace kx
