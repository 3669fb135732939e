/*
 * Turns the texts of the link settings into what the rest of the program needs: the OPEN parameter
 * string, the end code as a byte and the baud rate as a number, plus the dialog's button index and
 * parity letter. The functions keep no state. An end code is judged twice, once by the field's
 * syntax and once by whether its hexadecimal reading fits a byte.
 */
#include "transfer/link_rules.h"

#include "text/ascii.h"
#include "text/filters.h"

#include <array>

namespace kx {
namespace {

bool isUpperHexDigit(char c) {
    return isAsciiDigit(c) || (c >= 'A' && c <= 'F');
}

// Decimal digits only, stopping as soon as the value passes `limit` so a long
// run of digits cannot overflow.
std::optional<std::int64_t> decimalUpTo(std::string_view text, std::int64_t limit) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isAsciiDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // With limit 255, "256" runs through 2 and 25 and is refused at 256. Leading zeros are
        // accepted, so "007" gives 7.
        if (value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

constexpr std::array<std::string_view, 4> kBaudButtons = {"300", "600", "1200", "9600"};

} // namespace

std::string openText(const LinkSettings& link) {
    const std::string_view lineEnd = link.Crtyp;
    const bool known = lineEnd == "C" || lineEnd == "L" || lineEnd == "F";
    std::string text = "OPEN \"";
    text += link.Baudrate;
    text += ',';
    text += link.Parity;
    text += ',';
    text += link.Datenbits;
    text += ',';
    text += link.Stoppbits;
    text += ",A,";
    if (known) {
        text += lineEnd;
    }
    // Written even when the letter is left out, so the end code keeps its place: ",A,,&1A".
    text += ',';
    text += link.Endcode;
    text += '"';
    return text;
}

bool isValidEndCode(std::string_view text) {
    if (!text.empty() && text.front() == '&') {
        const std::string_view digits = text.substr(1);
        if (digits.empty() || digits.size() > 2) {
            return false;
        }
        for (const char c : digits) {
            if (!isUpperHexDigit(c)) {
                return false;
            }
        }
        return true;
    }
    return decimalUpTo(text, 255).has_value();
}

bool isUsableEndCode(std::string_view text) {
    // Both tests are needed: "100" passes the decimal rule but reads as 0x100, which is 256.
    return isValidEndCode(text) && endCodeByte(text).has_value();
}

std::optional<std::uint8_t> endCodeByte(std::string_view endCode) {
    const std::int32_t value = hexconv(endCode);
    // Tested before the narrowing cast, which would turn 0x255 into 0x55.
    if (value < 0 || value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<std::int32_t> baudRateValue(std::string_view baudRate) {
    const auto value = decimalUpTo(baudRate, kHighestBaudRate);
    if (!value || *value < kLowestBaudRate) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

int baudButtonIndex(std::string_view baudRate) {
    for (std::size_t i = 0; i < kBaudButtons.size(); ++i) {
        if (baudRate == kBaudButtons[i]) {
            return static_cast<int>(i);
        }
    }
    // One past the table is the free-value button. The texts are compared exactly, so "0300" lands
    // here too.
    return static_cast<int>(kBaudButtons.size());
}

std::string parityFromDialog(bool parityChecked, bool even, bool odd) {
    if (!parityChecked) {
        return "N";
    }
    if (even) {
        return "E";
    }
    if (odd) {
        return "O";
    }
    return "N";
}

} // namespace kx
