/*
 * Walks a text one UTF-8 sequence at a time and copies it, turning malformed bytes, control
 * characters and direction marks into visible escapes. The decoder's length steers the loop: zero
 * means one bad byte to escape and step over, anything else is the step to the next character.
 * What remains at the character limit is counted, not shown.
 */
#include "text/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace kx {
namespace {

void appendEscape(std::string& out, const char* format, unsigned value) {
    // The longest escape, a backslash, "u" and four hexadecimal digits, takes six characters and
    // the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// The length of a well-formed UTF-8 sequence at `at` and its code point;
// 0 for a byte that starts none.
std::size_t sequenceAt(std::string_view s, std::size_t at, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    std::size_t length = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end of the text is
    // not read past it.
    if (s.size() - at < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[at + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses values written longer than needed (C0 AF would decode to 0x2F, below the minimum
    // 0x80), values past the Unicode range and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool isBidiControl(char32_t cp) {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
           cp == 0x200F || cp == 0x061C;
}

} // namespace

std::string terminalText(std::string_view utf8, std::size_t maxCharacters) {
    std::string out;
    out.reserve(std::min(utf8.size(), maxCharacters) + 16);
    std::size_t shown = 0;
    std::size_t at = 0;
    while (at < utf8.size() && shown < maxCharacters) {
        char32_t cp = 0;
        const std::size_t length = sequenceAt(utf8, at, cp);
        if (length == 0) {
            appendEscape(out, "\\x%02x", static_cast<unsigned char>(utf8[at]));
            ++at;
        } else {
            if ((cp < 0x20 && cp != '\t') || cp == 0x7F) {
                appendEscape(out, "\\x%02x", static_cast<unsigned>(cp));
            } else if ((cp >= 0x80 && cp <= 0x9F) || isBidiControl(cp)) {
                appendEscape(out, "\\u%04x", static_cast<unsigned>(cp));
            } else {
                out.append(utf8.substr(at, length));
            }
            at += length;
        }
        // An escape counts as one character, though it prints as four or six.
        ++shown;
    }
    if (at < utf8.size()) {
        std::size_t rest = 0;
        for (; at < utf8.size(); ++at) {
            // Continuation bytes are skipped, so a character of several bytes counts once.
            rest += (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80;
        }
        out += " [... " + std::to_string(rest) + " more characters]";
    }
    return out;
}

} // namespace kx
