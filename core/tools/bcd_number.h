#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The pocket computer's number format: seven bytes, fourteen four-bit
// digits, each byte's high half first. Byte 0: exponent sign (0 or 9) and
// exponent tens; byte 1: exponent units and mantissa sign (0 or 8); bytes 2
// to 6: the ten mantissa digits. A negative exponent X is stored as 100 + X.
using BcdBytes = std::array<std::uint8_t, 7>;

struct BcdFromNumber {
    enum class Kind {
        Unchanged,  // nothing to convert: an empty text, zero, or no number
        Bytes,      // `bytes` hold the number
        OutOfRange, // the exponent does not fit two digits
    };
    Kind kind = Kind::Unchanged;
    BcdBytes bytes{};
    int exponent = 0; // the exponent the number needs, for OutOfRange
    // False when the text is no number at all ("abc", "1a2", "1E"): a text
    // is not made a number by dropping its stray characters.
    bool isNumber = true;
};

// The number typed into the number field, as seven bytes: an optional sign,
// digits with at most one decimal point or comma, and an optional exponent
// ("E" or "e", an optional sign, digits). Digits beyond the tenth are
// dropped, not rounded.
BcdFromNumber nrChange(std::string_view number);

// The seven byte fields read back as a number text ("1,2300000E02"), or
// nothing when a field is empty, is no decimal number or is above 255.
// Mantissa digits 9 and 10 are not shown; a negative exponent is shown as
// its value ("E-3").
std::optional<std::string> bcdText(const std::array<std::string, 7>& fields);
std::string bcdText(const BcdBytes& bytes);

} // namespace kx
