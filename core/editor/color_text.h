#pragma once

// Letters as the colour rules see them, shared by preparing a rule's tables
// and matching them.

#include <string>

namespace kx::color_text {

// a-z upper-cased; nothing else of Windows-1252 changes case here.
inline void upperAsciiInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
}

// "@", A-Z and a-z; digits and "_" are no word letters.
inline bool isWordLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x40 && u <= 0x5A) || (u >= 0x61 && u <= 0x7A);
}

} // namespace kx::color_text
