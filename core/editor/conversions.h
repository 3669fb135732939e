#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

// The five "&Umrechnen in..." commands, which convert the number or character
// at the caret in place. The text holds its line breaks as CR LF; positions
// count from 0 and a line break counts two. `caret` is the caret, or the
// selection start while there is a selection.

enum class CaretConversion {
    Hexadecimal, // decimal digits -> "&" and upper-case hexadecimal
    Decimal,     // "&", hexadecimal digits and "h" -> decimal
    Ascii,       // the character at the caret -> its code in decimal
    Byte,        // decimal digits -> the character of the low byte
    LowHigh,     // decimal digits -> "low high" (value mod 256, value div 256)
};

enum class ConversionStatus {
    Converted,
    Unchanged,  // no number at the caret, or a value out of range
    NotANumber, // "&Byte" and "&LB + HB": the conversion error is shown
};

struct ConversionResult {
    ConversionStatus status = ConversionStatus::Unchanged;
    // The run the command selects before converting; still selected when the
    // text is unchanged or the conversion error is shown.
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    // When converted: replace [start, end) by `text` and put the caret at
    // `caret`, behind the inserted text.
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    std::size_t caret = 0;
};

ConversionResult convertAtCaret(CaretConversion kind, std::string_view text, std::size_t caret);

} // namespace kx
