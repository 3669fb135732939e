/*
 * Turns raw bytes into lists of numbers, one a line, and such lists back into bytes or into the
 * other notation. Bytes going to a list need no check, so that direction runs straight through to
 * ok. A list is split into lines, and the conversion picks one of three readers, which gives a
 * value or the reason there is none. The first line without a value ends the run; otherwise a
 * second choice by conversion writes the value out.
 */
#include "tools/file_conversion.h"

#include "text/ascii.h"
#include "text/lines.h"
#include "text/number_literal.h"
#include "tools/number_converter.h"

#include <cstdint>
#include <vector>

namespace kx {
namespace {

std::string_view trimmed(std::string_view text) {
    return trimmedSpacing(text);
}

// A line read by one of the list readers: its value, or why it is none.
struct LineValue {
    std::optional<std::int64_t> value;
    const char* reason = "";
};

LineValue wholeDecimal(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.empty()) {
        return {std::nullopt, "the line is empty"};
    }
    if (const auto value = parseInteger(text)) {
        return {*value, ""};
    }
    return {std::nullopt, "it is no whole number of 32 bits"};
}

// The number at the start of a line; what follows it is not looked at. Only
// the low byte is used, so the digits are summed modulo 256.
LineValue leadingDecimal(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isSpaceOrTab(line[i])) {
        ++i;
    }
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::int64_t low = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        // Masking at each step keeps low at 255 or less, so no number of digits can overflow it:
        // "300" goes 3, 30, 300 & 0xFF = 44.
        low = (low * 10 + (line[i] - '0')) & 0xFF;
    }
    // No digit was passed: an empty line, a lone sign or a leading letter ends here, while "12abc"
    // has already given 12.
    if (i == start) {
        return {std::nullopt, "it does not start with a number"};
    }
    // A negative number takes its two's complement byte: -1 gives 256 - 1 = 255. The mask is for
    // -0, where 256 must become 0.
    return {negative ? (256 - low) & 0xFF : low, ""};
}

LineValue wholeHexadecimal(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.empty()) {
        return {std::nullopt, "the line is empty"};
    }
    // At most one prefix goes, so "&0x1F" fails later at the "x". A bare "0x" is too short to lose
    // its prefix and fails there too.
    if (text.front() == '&' || text.front() == '$') {
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x')) {
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return {std::nullopt, "it holds no hexadecimal digit"};
    }
    // Eight digits are at most FFFFFFFF, 4294967295, which the 64-bit value holds as a positive
    // number. Leading zeros count towards the eight.
    if (text.size() > 8) {
        return {std::nullopt, "it has more than eight hexadecimal digits"};
    }
    std::int64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return {std::nullopt, "it is no hexadecimal number"};
        }
        value = value * 16 + digit;
    }
    return {value, ""};
}

std::string twoHexDigits(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

} // namespace

std::optional<FileConversion> fileConversionNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        FileConversion conversion;
    };
    static constexpr Named kNames[] = {
        {"bin2dec", FileConversion::BinToDec}, {"bin2hex", FileConversion::BinToHex},
        {"dec2bin", FileConversion::DecToBin}, {"dec2hex", FileConversion::DecToHex},
        {"hex2bin", FileConversion::HexToBin}, {"hex2dec", FileConversion::HexToDec},
    };
    for (const Named& named : kNames) {
        if (named.name == name) {
            return named.conversion;
        }
    }
    return std::nullopt;
}

FileConversionResult convertCodeFile(FileConversion conversion, std::string_view input) {
    FileConversionResult result;
    if (conversion == FileConversion::BinToDec || conversion == FileConversion::BinToHex) {
        // The longest entry is five characters, such as "255" with CR LF, so the output does not
        // have to grow in the loop.
        result.output.reserve(input.size() * 5);
        for (const char c : input) {
            // char may be signed; without the cast, byte FF could be written as -1 instead of 255.
            const auto byte = static_cast<std::uint8_t>(c);
            result.output +=
                conversion == FileConversion::BinToDec ? std::to_string(byte) : twoHexDigits(byte);
            result.output += "\r\n";
        }
        result.ok = true;
        return result;
    }
    const std::vector<std::string_view> lines = splitLineViews(input);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        LineValue read;
        switch (conversion) {
        case FileConversion::DecToBin:
            read = wholeDecimal(line);
            break;
        case FileConversion::DecToHex:
            read = leadingDecimal(line);
            break;
        default:
            read = wholeHexadecimal(line);
            break;
        }
        if (!read.value) {
            // Earlier lines may have written output already; it is dropped so that a failed result
            // carries no half-made file.
            result.output.clear();
            result.line = k + 1;
            result.lineText = std::string(line);
            result.reason = read.reason;
            return result;
        }
        // -1 gives 255 and 256 gives 0. HexToDec does not use this byte, as it writes the whole
        // value.
        const auto low = static_cast<std::uint8_t>(*read.value & 0xFF);
        switch (conversion) {
        case FileConversion::DecToHex:
            result.output += twoHexDigits(low) + "\r\n";
            break;
        case FileConversion::HexToDec:
            result.output += std::to_string(*read.value) + "\r\n";
            break;
        default:
            result.output.push_back(static_cast<char>(low));
            break;
        }
    }
    result.ok = true;
    return result;
}

} // namespace kx
