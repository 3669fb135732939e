#include "editor/conversions.h"

#include "text/ascii.h"
#include "text/filters.h"
#include "text/number_literal.h"
#include "tools/number_converter.h"

#include <cstdint>
#include <optional>

namespace kx {
namespace {

struct Run {
    std::size_t start = 0;
    std::size_t length = 0;
};

bool isHexRunChar(char c) {
    return isAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '&' ||
           c == 'h';
}

// The run around the caret: the whole stretch holding the character before
// the caret when that one belongs to the set, else the stretch that begins
// right at the caret (possibly empty).
template <typename InSet> Run runAt(std::string_view text, std::size_t caret, InSet inSet) {
    std::size_t first = caret;
    if (caret > 0 && inSet(text[caret - 1])) {
        first = caret - 1;
        while (first > 0 && inSet(text[first - 1])) {
            --first;
        }
    }
    std::size_t last = caret;
    while (last < text.size() && inSet(text[last])) {
        ++last;
    }
    return Run{first, last - first};
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The hexadecimal digits of a "&Dezimal" run as an unsigned 32-bit value.
// Nothing without a digit, and nothing when more significant digits than 32
// bits hold are written: a dropped digit would give a plausible wrong number.
std::optional<std::uint32_t> hexRunValue(std::string_view run) {
    std::string upper(run);
    for (char& c : upper) {
        c = upperAscii(c);
    }
    const std::string digits = nurhex(upper);
    if (digits.empty()) {
        return std::nullopt;
    }
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant != std::string::npos && digits.size() - firstSignificant > 8) {
        return std::nullopt;
    }
    const std::string_view significant = firstSignificant == std::string::npos
                                             ? std::string_view("0")
                                             : std::string_view(digits).substr(firstSignificant);
    return static_cast<std::uint32_t>(hexconv(significant));
}

ConversionResult replaced(ConversionResult result, std::size_t start, std::size_t end,
                          std::string text) {
    result.status = ConversionStatus::Converted;
    result.start = start;
    result.end = end;
    result.caret = start + text.size();
    result.text = std::move(text);
    return result;
}

ConversionResult convertDigitRun(CaretConversion kind, std::string_view text, std::size_t caret) {
    const Run run = runAt(text, caret, isAsciiDigit);
    ConversionResult result;
    result.runStart = run.start;
    result.runLength = run.length;
    const std::optional<std::int32_t> value =
        run.length == 0 ? std::nullopt : parseInteger(text.substr(run.start, run.length));
    const std::size_t end = run.start + run.length;
    if (!value) {
        // "&Hexadezimal" leaves a missing or too large number alone; the
        // other two report it like any text that is no integer.
        result.status = kind == CaretConversion::Hexadecimal ? ConversionStatus::Unchanged
                                                             : ConversionStatus::NotANumber;
        return result;
    }
    const auto v = static_cast<std::uint32_t>(*value); // a digit run is never negative
    switch (kind) {
    case CaretConversion::Hexadecimal:
        return replaced(result, run.start, end, "&" + upperHex(v));
    case CaretConversion::Byte: {
        const auto byte = static_cast<char>(v & 0xFF);
        // CR and LF on their own would be half a line break, which the
        // editor cannot hold: either becomes a whole one.
        return replaced(result, run.start, end,
                        byte == '\r' || byte == '\n' ? std::string("\r\n") : std::string(1, byte));
    }
    default:
        return replaced(result, run.start, end,
                        std::to_string(v % 256) + " " + std::to_string(v / 256));
    }
}

} // namespace

ConversionResult convertAtCaret(CaretConversion kind, std::string_view text, std::size_t caret) {
    ConversionResult result;
    if (text.empty()) {
        return result;
    }
    if (caret > text.size()) {
        caret = text.size();
    }
    switch (kind) {
    case CaretConversion::Decimal: {
        const Run run = runAt(text, caret, isHexRunChar);
        result.runStart = run.start;
        result.runLength = run.length;
        const std::optional<std::uint32_t> value = hexRunValue(text.substr(run.start, run.length));
        if (!value) {
            return result;
        }
        return replaced(result, run.start, run.start + run.length, std::to_string(*value));
    }
    case CaretConversion::Ascii: {
        result.runStart = caret;
        if (caret == text.size()) {
            return replaced(result, caret, caret, "0");
        }
        result.runLength = 1;
        const char c = text[caret];
        const std::string code = std::to_string(static_cast<unsigned char>(c));
        // At a line end the code goes in front of the line break, which stays.
        if (c == '\r' || c == '\n') {
            return replaced(result, caret, caret, code);
        }
        return replaced(result, caret, caret + 1, code);
    }
    default:
        return convertDigitRun(kind, text, caret);
    }
}

} // namespace kx
