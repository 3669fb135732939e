#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The program's text is Windows-1252 bytes; the desktop and the terminal speak
// Unicode. These two functions are the only bridge between them in core.

// Decodes Windows-1252 bytes to UTF-8. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control of the
// same number, so a round trip keeps every byte.
std::string cp1252ToUtf8(std::string_view bytes);

// Unicode code point of one Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);

// Windows-1252 byte of a code point, or -1 when the code page cannot hold it.
int unicodeToCp1252(char32_t codePoint);

struct Cp1252Encoding {
    std::string bytes;
    // Code points that had no Windows-1252 byte; each was written as "?".
    // A caller that saves text must tell the user when this is not empty.
    std::vector<char32_t> unmappable;
    // True when the input was not valid UTF-8 (each bad byte became "?").
    bool invalidUtf8 = false;

    bool lossless() const { return unmappable.empty() && !invalidUtf8; }
};

// Encodes UTF-8 text to Windows-1252, reporting what could not be kept.
Cp1252Encoding utf8ToCp1252(std::string_view utf8);

} // namespace kx
