#include "tools/number_converter.h"

#include "text/filters.h"

#include <cctype>

namespace kx {

std::string upperHex(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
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

DhbFields dChange(std::string_view decimal) {
    DhbFields fields{std::string(decimal), {}, {}};
    if (decimal.empty()) {
        return fields;
    }
    const std::string digits = nurzahlen(decimal);
    if (digits.empty()) {
        return fields;
    }
    fields.d = digits;
    // The text must read as a 64-bit number; a longer one shows nothing.
    std::uint64_t value = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::uint64_t{INT64_MAX} - digit) / 10) {
            return fields;
        }
        value = value * 10 + digit;
    }
    const auto low = static_cast<std::uint32_t>(value);
    fields.h = upperHex(low);
    // A value of ten digits may not fit 32 bits: rather no binary than a wrong one.
    if (digits.size() < 10) {
        fields.b = binaryDigits(low);
    }
    return fields;
}

DhbFields hChange(std::string_view hexadecimal) {
    DhbFields fields{{}, std::string(hexadecimal), {}};
    if (hexadecimal.empty()) {
        return fields;
    }
    std::string upper(hexadecimal);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string digits = nurhex(upper);
    if (digits.empty()) {
        return fields;
    }
    fields.h = digits;
    const auto value = static_cast<std::uint32_t>(hexconv(digits));
    fields.d = std::to_string(value);
    fields.b = binaryDigits(value);
    return fields;
}

DhbFields bChange(std::string_view binary) {
    DhbFields fields{{}, {}, std::string(binary)};
    if (binary.empty()) {
        return fields;
    }
    const std::string digits = nurbin(binary);
    if (digits.empty()) {
        return fields;
    }
    fields.b = digits;
    std::uint32_t value = 0;
    for (const char c : digits) {
        value = (value << 1) | (c == '1' ? 1U : 0U);
    }
    fields.d = std::to_string(value);
    fields.h = upperHex(value);
    return fields;
}

ByteFieldResult btChange(std::string_view text) {
    if (text.empty()) {
        return {ByteFieldResult::Kind::Clear, 0};
    }
    if (text.front() == '&') {
        const std::int32_t value = hexconv(nurhex(text.substr(1)));
        return {ByteFieldResult::Kind::Set, static_cast<std::uint8_t>(value < 0 ? 0 : value)};
    }
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return {};
    }
    // Only the low byte counts, so the digits are summed modulo 256.
    unsigned low = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return {};
        }
        low = (low * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFU;
    }
    if (negative) {
        low = (256 - low) & 0xFFU;
    }
    return {ByteFieldResult::Kind::Set, static_cast<std::uint8_t>(low)};
}

} // namespace kx
