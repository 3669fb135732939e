/*
 * Converts between a typed decimal number and its seven-byte form, in both directions. nrChange
 * checks the whole text first, so the later steps can split off exponent and sign without checking
 * again, and it derives the exponent from where the first nonzero digit stands relative to the
 * separator. The way back formats the bytes; its overload for text fields validates and converts
 * each field, then passes the bytes on.
 */
#include "tools/bcd_number.h"

#include "text/filters.h"

#include <algorithm>

namespace kx {
namespace {

// The written exponent, a signed decimal number. Held far from overflow.
long long writtenExponent(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at every step keeps the next product near 10^10 at most, so a long row of
        // exponent digits cannot overflow.
        value = std::min(value * 10 + (text[i] - '0'), 1'000'000'000LL);
    }
    return negative ? -value : value;
}

// Gives back `i` itself when no digit stands there, which is how isNumberText notices an exponent
// without digits.
std::size_t digitsFrom(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    return i;
}

// A sign, digits with at most one decimal point or comma, and an exponent
// of "E" or "e", a sign and digits: nothing else, so no stray character is
// dropped to make a number out of a text that is none.
bool isNumberText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t whole = digitsFrom(text, i);
    // Digits on both sides of the separator are added up, so "5," and ",5" pass but a lone ","
    // does not.
    std::size_t mantissaDigits = whole - i;
    i = whole;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        const std::size_t fraction = digitsFrom(text, i + 1);
        mantissaDigits += fraction - i - 1;
        i = fraction;
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponent = digitsFrom(text, i);
        if (exponent == i) {
            return false;
        }
        i = exponent;
    }
    // Anything left over makes the text no number: "1,2,3" stops at the second comma.
    return i == text.size();
}

std::uint8_t pack(int high, int low) {
    return static_cast<std::uint8_t>((high << 4) | low);
}

} // namespace

BcdFromNumber nrChange(std::string_view number) {
    BcdFromNumber result;
    if (number.empty()) {
        return result;
    }
    if (!isNumberText(number)) {
        result.isNumber = false;
        return result;
    }
    std::string_view text = number;
    long long written = 0;
    const std::size_t e = text.find_first_of("Ee");
    if (e != std::string_view::npos) {
        written = writtenExponent(text.substr(e + 1));
        text = text.substr(0, e);
    }
    // Zero has no leading nonzero digit to normalise on. Past this point one exists, so the search
    // for it below succeeds. "0E5" also ends here, with its exponent ignored.
    if (nurzahlen(text).find_first_not_of('0') == std::string::npos) {
        return result; // zero
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t separator = text.find_first_of(".,");
    const auto before = static_cast<long long>(
        nurzahlen(separator == std::string_view::npos ? text : text.substr(0, separator)).size());
    std::string digits = nurzahlen(text);
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const auto zeros = static_cast<long long>(first);
    digits.erase(0, first);
    // Pads or cuts to exactly ten digits, so d(0) to d(9) can be read: "0,0123" gives "00123",
    // then "123", then "1230000000".
    digits.resize(10, '0');

    // The exponent of the form with one digit before the separator. "123,4" has three digits
    // before it and no leading zeros: 3 - 1 - 0 = 2. "0,0123" has one digit before it and two
    // leading zeros: 1 - 1 - 2 = -2.
    const long long exponent = before - 1 - zeros + written;
    if (exponent < -99 || exponent > 99) {
        result.kind = BcdFromNumber::Kind::OutOfRange;
        // Clamped so that the narrowing to int keeps the sign and does not wrap.
        result.exponent = static_cast<int>(std::clamp(exponent, -1'000'000'000LL, 1'000'000'000LL));
        return result;
    }
    // For -2 this is 98, so the first byte becomes 0x99 and the second 0x80, or 0x88 with a
    // negative mantissa.
    const int stored = static_cast<int>(exponent < 0 ? 100 + exponent : exponent);
    const auto d = [&digits](std::size_t k) { return digits[k] - '0'; };
    result.kind = BcdFromNumber::Kind::Bytes;
    result.bytes = {pack(exponent < 0 ? 9 : 0, stored / 10),
                    pack(stored % 10, negative ? 8 : 0),
                    pack(d(0), d(1)),
                    pack(d(2), d(3)),
                    pack(d(4), d(5)),
                    pack(d(6), d(7)),
                    pack(d(8), d(9))};
    return result;
}

std::string bcdText(const BcdBytes& bytes) {
    const auto high = [&bytes](std::size_t k) { return bytes[k] >> 4; };
    const auto low = [&bytes](std::size_t k) { return bytes[k] & 0xF; };
    std::string text;
    // Any nonzero value in the sign half reads as minus, not just the 8 that nrChange writes.
    if (low(1) != 0) {
        text += '-';
    }
    text += std::to_string(high(2));
    text += ',';
    text += std::to_string(low(2));
    for (std::size_t k = 3; k <= 5; ++k) {
        text += std::to_string(high(k));
        text += std::to_string(low(k));
    }
    text += 'E';
    const int tens = low(0);
    const int units = high(1);
    if (high(0) != 0) {
        text += '-';
        // Bytes typed by hand may hold halves of 10 to 15, which form no decimal exponent; those
        // fall through and are shown as they stand after the minus sign.
        if (tens <= 9 && units <= 9) {
            // Stored as 100 + X: the reader sees the exponent's own value.
            text += std::to_string(100 - (tens * 10 + units));
            return text;
        }
    }
    text += std::to_string(tens);
    text += std::to_string(units);
    return text;
}

std::optional<std::string> bcdText(const std::array<std::string, 7>& fields) {
    BcdBytes bytes{};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string& field = fields[k];
        // At most three characters, all digits, so std::stoi gets a value from 0 to 999 and cannot
        // throw.
        if (field.empty() || field.size() > 3 || nurzahlen(field) != field) {
            return std::nullopt;
        }
        const int value = std::stoi(field);
        if (value > 255) {
            return std::nullopt;
        }
        bytes[k] = static_cast<std::uint8_t>(value);
    }
    return bcdText(bytes);
}

} // namespace kx
