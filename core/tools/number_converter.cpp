/*
 * Keeps a decimal, a hexadecimal and a binary field showing one value, and reads the field of a
 * single byte. Each of the three field functions puts the typed text into its own field and
 * returns early with a status if it is empty or unreadable. Otherwise it hands the value to
 * fillValue, which writes only fields that are still empty. btChange stands apart and returns a
 * byte or the reason there is none.
 */
#include "tools/number_converter.h"

#include "text/ascii.h"
#include "text/filters.h"

#include <algorithm>
#include <cctype>

namespace kx {

std::string upperHex(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Digits come lowest first and so go in at the front: for 1F, F and then 1 before it. Testing
    // after the step makes 0 give "0", not an empty text.
    do {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return out;
}

std::string binaryDigits(std::uint32_t value) {
    std::string out;
    do {
        out.insert(out.begin(), (value & 1U) != 0 ? '1' : '0');
        value >>= 1;
    } while (value != 0);
    return out;
}

namespace {

bool isBinaryDigit(char c) {
    return c == '0' || c == '1';
}

char upperCase(char c) {
    // toupper is undefined for negative values other than EOF, which a signed char above 7F would
    // give.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isHexDigit(char c) {
    const char upper = upperCase(c);
    return isAsciiDigit(upper) || (upper >= 'A' && upper <= 'F');
}

template <typename Predicate> bool allOf(std::string_view text, Predicate digit) {
    // True for an empty text, so callers test for that themselves.
    return std::all_of(text.begin(), text.end(), digit);
}

// The other two fields of a value, from the field that was typed.
void fillValue(DhbFields& fields, std::uint32_t value, bool withBinary) {
    fields.status = DhbFields::Status::Value;
    // The typed field is not empty and so keeps its text: "007" keeps its zeros while h becomes
    // "7".
    fields.d = fields.d.empty() ? std::to_string(value) : fields.d;
    fields.h = fields.h.empty() ? upperHex(value) : fields.h;
    if (withBinary) {
        fields.b = fields.b.empty() ? binaryDigits(value) : fields.b;
    }
}

} // namespace

DhbFields dChange(std::string_view decimal) {
    DhbFields fields{std::string(decimal), {}, {}, DhbFields::Status::Empty};
    if (decimal.empty()) {
        return fields;
    }
    if (!allOf(decimal, isAsciiDigit)) {
        fields.status = DhbFields::Status::NotANumber;
        return fields;
    }
    // The text must read as a 64-bit number; a longer one shows nothing.
    std::uint64_t value = 0;
    for (const char c : decimal) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying so that value cannot pass INT64_MAX: at 922337203685477580 a
        // further 7 is allowed and an 8 refused.
        if (value > (std::uint64_t{INT64_MAX} - digit) / 10) {
            fields.status = DhbFields::Status::TooLarge;
            return fields;
        }
        value = value * 10 + digit;
    }
    // A value of ten digits may not fit 32 bits: rather no binary than a wrong one.
    fillValue(fields, static_cast<std::uint32_t>(value), decimal.size() < 10);
    return fields;
}

DhbFields hChange(std::string_view hexadecimal) {
    DhbFields fields{{}, std::string(hexadecimal), {}, DhbFields::Status::Empty};
    if (hexadecimal.empty()) {
        return fields;
    }
    if (!allOf(hexadecimal, isHexDigit)) {
        fields.status = DhbFields::Status::NotANumber;
        return fields;
    }
    std::transform(fields.h.begin(), fields.h.end(), fields.h.begin(), upperCase);
    fillValue(fields, static_cast<std::uint32_t>(hexconv(fields.h)), true);
    return fields;
}

DhbFields bChange(std::string_view binary) {
    DhbFields fields{{}, {}, std::string(binary), DhbFields::Status::Empty};
    if (binary.empty()) {
        return fields;
    }
    if (!allOf(binary, isBinaryDigit)) {
        fields.status = DhbFields::Status::NotANumber;
        return fields;
    }
    std::uint32_t value = 0;
    for (const char c : binary) {
        // Each shift drops the top one of 32 bits, so a 1 followed by 32 zeros gives 0, while
        // field b keeps all 33 digits.
        value = (value << 1) | (c == '1' ? 1U : 0U);
    }
    fillValue(fields, value, true);
    return fields;
}

ByteFieldResult btChange(std::string_view text) {
    using Kind = ByteFieldResult::Kind;
    if (text.empty()) {
        // Clear is not the same as Set with byte 0, which "0" gives.
        return {Kind::Clear, 0};
    }
    const bool hex = text.front() == '&';
    const std::string_view digits = hex ? text.substr(1) : text;
    // "&" alone leaves no digits, and allOf would accept that.
    if (digits.empty() || !allOf(digits, hex ? isHexDigit : isAsciiDigit)) {
        return {Kind::NotAByte, 0};
    }
    // Counted no further than past 255, so a long run of digits cannot overflow.
    unsigned value = 0;
    for (const char c : digits) {
        const char upper = upperCase(c);
        const unsigned digit =
            static_cast<unsigned>(isAsciiDigit(upper) ? upper - '0' : upper - 'A' + 10);
        // "&100" goes 1, 16, 256 and is refused; "&0FF" gives 255, as leading zeros add nothing.
        value = std::min(value * (hex ? 16U : 10U) + digit, 256U);
    }
    if (value > 255) {
        return {Kind::NotAByte, 0};
    }
    return {Kind::Set, static_cast<std::uint8_t>(value)};
}

} // namespace kx
