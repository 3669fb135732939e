#pragma once

#include "transfer/link_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The parameter text the pocket computer's own OPEN statement needs to match
// the link: OPEN "1200,N,8,1,A,C,&1A" with the start values. The line-end
// letter is empty under "I" (and for any value the pocket computer does not
// know, such as the "E" of a running reception into the editor).
std::string openText(const LinkSettings& link);

// The settings dialog's rule for the end-code field: "&" and one or two of
// the characters 0-9, A-F (upper case only), or a decimal integer 0 to 255.
bool isValidEndCode(std::string_view text);

// An end code the link can use: the field's rule, and a byte it names
// ("255" passes the rule, but its hexadecimal reading 0x255 is no byte).
bool isUsableEndCode(std::string_view text);

// The byte an end code stands for: its hexadecimal digits read as one number
// (`hexconv`), so "&1A" and "1A" are 26 and "26" is 38. Empty when the text
// names no byte: no digit at all, or a value past 255 such as the hexadecimal
// reading 0x255 of "255"; sending a truncated stand-in would be a wrong byte.
std::optional<std::uint8_t> endCodeByte(std::string_view endCode);

// The rates a link may be set to. The pocket computers' interfaces run at
// standard rates from 300 to 9600; a port or USB adapter is set to any whole
// rate, but none of the machines' lines works below 50 or above 115200, and
// a port set that far off would only garble every byte.
inline constexpr std::int32_t kLowestBaudRate = 50;
inline constexpr std::int32_t kHighestBaudRate = 115200;

// The bits per second a `Baudrate` text asks for: plain decimal digits, a
// value from kLowestBaudRate to kHighestBaudRate. Empty for any other text
// ("", "12a", "0", "abc-5", "230400").
std::optional<std::int32_t> baudRateValue(std::string_view baudRate);

// Index of the dialog's baud button for a stored `Baudrate`: 0 to 3 for
// "300", "600", "1200", "9600"; 4, the free-value button, for any other text.
int baudButtonIndex(std::string_view baudRate);

// `Parity` from the dialog: "N" unless the box is checked, then "E" for
// "Gerade" or "O" for "Ungerade"; checked with neither chosen is "N".
std::string parityFromDialog(bool parityChecked, bool even, bool odd);

} // namespace kx
