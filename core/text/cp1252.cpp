/*
 * Converts text between Windows-1252 and UTF-8, one character at a time by way of its Unicode code
 * point. One table serves both directions: indexed by byte when decoding, searched by code point
 * when encoding. Decoding has a result for every byte, while encoding writes "?" for what it
 * cannot keep and records in the result that it did so.
 */
#include "text/cp1252.h"

#include <array>

namespace kx {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals
// Latin-1. Zero marks the five undefined bytes.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Cuts the code point into groups of six bits from the low end and puts the length mark into the
// first byte. 0x20AC becomes E2 82 AC. Surrogates are not checked here; the table and Latin-1 hold
// none.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads one UTF-8 sequence at `i`; returns false (and advances by one byte)
// on a malformed, overlong or surrogate sequence.
bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    // Needs `i` inside `s`. `cp` may hold a partial value after a failure, so it counts only when
    // the result is true.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        // `min` is the smallest code point that needs this length; C0 80 would decode to 0, below
        // 0x80, and is refused as overlong.
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // Checked before the following bytes are read. E2 82 at the end of the text fails here, and
    // each of its two bytes is then reported as bad.
    if (i + extra >= s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Moving on by one byte lets the byte that broke the sequence be read afresh: C3 41
            // gives "?" and then "A".
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

} // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        const char32_t mapped = kHighControls[byte - 0x80];
        return mapped != 0 ? mapped : byte;
    }
    return byte;
}

int unicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (std::size_t k = 0; k < kHighControls.size(); ++k) {
        const char32_t mapped = kHighControls[k];
        // The second test takes back the controls that stand for undefined bytes, such as 0x81. A
        // code point of 0x80 finds no entry, since that byte means 0x20AC.
        if (mapped == cp || (mapped == 0 && cp == 0x80 + k)) {
            return static_cast<int>(0x80 + k);
        }
    }
    return -1;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
    }
    return out;
}

Cp1252Encoding utf8ToCp1252(std::string_view utf8) {
    Cp1252Encoding result;
    // Large enough for any input, since each turn of the loop uses up at least one byte and writes
    // exactly one.
    result.bytes.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!nextCodePoint(utf8, i, cp)) {
            result.invalidUtf8 = true;
            result.bytes.push_back('?');
            continue;
        }
        const int byte = unicodeToCp1252(cp);
        if (byte < 0) {
            result.unmappable.push_back(cp);
            result.bytes.push_back('?');
        } else {
            result.bytes.push_back(static_cast<char>(byte));
        }
    }
    return result;
}

} // namespace kx
