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

// What the end-code field holds after the user leaves it: the typed text when
// valid, else the stored code, without a message.
std::string endCodeAfterEdit(std::string_view typed, std::string_view stored);

// The byte an end code stands for: its hexadecimal digits read as one number
// (`hexconv`), so "&1A" and "1A" are 26 and "26" is 38. Empty when the text
// names no byte: no digit at all, or a value past 255 such as the hexadecimal
// reading 0x255 of "255"; sending a truncated stand-in would be a wrong byte.
std::optional<std::uint8_t> endCodeByte(std::string_view endCode);

// The bits per second a `Baudrate` text asks for: plain decimal digits, more
// than zero. Empty for a text no port can be set to ("", "12a", "0").
std::optional<std::int32_t> baudRateValue(std::string_view baudRate);

// Index of the dialog's baud button for a stored `Baudrate`: 0 to 3 for
// "300", "600", "1200", "9600"; 4, the free-value button, for any other text.
int baudButtonIndex(std::string_view baudRate);

// `Parity` from the dialog: "N" unless the box is checked, then "E" for
// "Gerade" or "O" for "Ungerade"; checked with neither chosen is "N".
std::string parityFromDialog(bool parityChecked, bool even, bool odd);

} // namespace kx
