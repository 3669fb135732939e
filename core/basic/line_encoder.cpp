#include "basic/line_encoder.h"

#include "basic/basic_chars.h"
#include "basic/image_bytes.h"
#include "basic/jump_targets.h"
#include "basic/line_number.h"
#include "text/ascii.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace kx {

namespace {

using image_bytes::kBlank;
using image_bytes::kLineNumberMark;
using image_bytes::kSecondTablePrefix;
using image_bytes::kTokenPrefix;

// The length byte counts the body and the closing 0x0D.
constexpr std::size_t kMaxBody = 254;
// Shorter lines carry no record, only the 0x0D that ends it.
constexpr std::size_t kShortestLine = 3;

using KeywordIndex = std::unordered_map<std::string_view, BasicLineEncoder::Keyword>;

KeywordIndex indexTable(const std::array<std::string, 256>& table) {
    KeywordIndex index;
    for (std::size_t code = 0; code < table.size(); ++code) {
        // An unused code is no keyword: a "~" in the text must stay a "~".
        if (!isCommand(table[code])) {
            continue;
        }
        // The first code of a keyword listed twice wins.
        index.try_emplace(table[code], BasicLineEncoder::Keyword{static_cast<std::uint8_t>(code)});
    }
    return index;
}

const BasicLineEncoder::Keyword* findKeyword(const KeywordIndex& index, std::string_view word) {
    const auto it = index.find(word);
    return it == index.end() ? nullptr : &it->second;
}

std::uint64_t appendDigit(std::uint64_t value, char digit) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const auto d = static_cast<std::uint64_t>(digit - '0');
    return value > (kMax - d) / 10 ? kMax : value * 10 + d;
}

// A line number after a jump word: leading blanks, then digits only. A sign
// or anything after the digits makes the item an expression, kept as text.
std::optional<std::uint64_t> lineNumberItem(std::string_view item) {
    std::size_t i = 0;
    while (i < item.size() && item[i] == kBlank) {
        ++i;
    }
    if (i == item.size()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (; i < item.size(); ++i) {
        if (!isAsciiDigit(item[i])) {
            return std::nullopt;
        }
        value = appendDigit(value, item[i]);
    }
    return value;
}

std::string binaryLineNumber(std::uint64_t value) {
    const auto stored = static_cast<std::uint16_t>(std::min(value, kMaxLineNumber));
    return {static_cast<char>(kLineNumberMark), static_cast<char>(stored >> 8),
            static_cast<char>(stored & 0xFF)};
}

} // namespace

struct BasicLineEncoder::Encoded {
    bool empty = false;
    bool hasNumber = false;
    std::uint64_t number = 0;
    std::string body;
    LineStoreError error = LineStoreError::None;
    std::uint64_t value = 0;
};

BasicLineEncoder::BasicLineEncoder(const ModelProfile& model, const CommandTables& tables)
    : model_(model), first_(indexTable(tables.commands)) {
    if (model.hasSecondTable()) {
        second_ = indexTable(tables.commands2);
    }
}

// The body of the line from `from` on, keywords turned into tokens. One
// pass: every character is looked at a bounded number of times, so a line
// of a megabyte costs no more than a thousand lines of a kilobyte.
//
// `opaque` marks the bytes of binary line numbers: whatever their values (a
// quote, a blank among them) they neither switch the quote state nor count
// as blanks, and no name runs through them.
bool BasicLineEncoder::tokenize(const std::string& text, const std::string& opaque,
                                std::size_t from, std::string& body) const {
    const std::size_t size = text.size();
    const auto isText = [&](std::size_t i) { return opaque[i] == '\0'; };
    const auto isBlankAt = [&](std::size_t i) { return text[i] == kBlank && isText(i); };
    const auto isNameAt = [&](std::size_t i) {
        return isText(i) && text[i] != kBlank && !isNameDelimiter(text[i]);
    };

    body.clear();
    body.reserve(size - from);
    // Whether the body begins with a blank of the text (not a token byte
    // that happens to be 0x20).
    bool startsWithBlank = false;
    // Whether the body ends in a blank of the text, which a keyword right
    // behind it takes along. A blank already taken by the keyword before
    // is not in the body, so two keywords one blank apart end up adjacent.
    bool blankBehind = false;
    bool quote = false;
    std::size_t i = from;
    while (i < size) {
        if (text[i] == '"' && isText(i)) {
            quote = !quote;
        }
        // A byte 0xFE in the text ends a quote: on the pocket computer it
        // would begin a token.
        if (i > 0 && static_cast<std::uint8_t>(text[i - 1]) == kTokenPrefix && isText(i - 1)) {
            quote = false;
        }
        if (!quote && isNameAt(i) && (i == from || !isNameAt(i - 1))) {
            std::size_t end = i;
            while (end < size && isNameAt(end)) {
                ++end;
            }
            const std::string_view word(text.data() + i, end - i);
            bool secondTable = false;
            const Keyword* keyword = findKeyword(first_, word);
            if (!keyword && model_.hasSecondTable()) {
                keyword = findKeyword(second_, word);
                secondTable = keyword != nullptr;
            }
            if (!keyword) {
                // Names hold no quote; a 0xFE among them only ends a quote
                // that is not open. The state needs no update here.
                body.append(word);
                blankBehind = false;
                i = end;
                continue;
            }
            if (blankBehind) {
                body.pop_back();
                startsWithBlank = startsWithBlank && !body.empty();
            }
            if (secondTable) {
                body += static_cast<char>(kSecondTablePrefix);
            } else if (model_.tokens == TokenForm::Prefixed) {
                body += static_cast<char>(kTokenPrefix);
            }
            body += static_cast<char>(keyword->code);
            blankBehind = false;
            i = end;
            if (i < size && isBlankAt(i)) {
                ++i;
            }
            continue;
        }
        if (body.empty()) {
            startsWithBlank = isBlankAt(i);
        }
        body += text[i];
        blankBehind = isBlankAt(i);
        ++i;
    }
    return startsWithBlank;
}

BasicLineEncoder::Encoded BasicLineEncoder::encodeLine(std::string_view line) const {
    Encoded result;
    if (line.size() < kShortestLine) {
        result.empty = true;
        return result;
    }
    std::string text(line);
    for (int i = 0; i < 2 && !text.empty() && (text.back() == '\r' || text.back() == '\n'); ++i) {
        text.pop_back();
    }
    // Blanks alone are an empty line, not a line 0.
    if (text.find_first_not_of(kBlank) == std::string::npos) {
        result.empty = true;
        return result;
    }

    std::string opaque(text.size(), '\0');
    if (model_.binaryLineNumbers) {
        std::vector<std::size_t> marks;
        rewriteJumpTargets(
            text, [&](std::string_view item, std::size_t offset) -> std::optional<std::string> {
                const std::optional<std::uint64_t> number = lineNumberItem(item);
                if (!number) {
                    return std::nullopt;
                }
                if (*number > kMaxLineNumber && result.error == LineStoreError::None) {
                    result.error = LineStoreError::JumpTargetTooLarge;
                    result.value = *number;
                }
                marks.push_back(offset);
                return binaryLineNumber(*number);
            });
        opaque.assign(text.size(), '\0');
        for (const std::size_t mark : marks) {
            std::fill_n(opaque.begin() + static_cast<std::ptrdiff_t>(mark), 3, '\1');
        }
    }

    // The line number ends where its digits end; blanks before it are no
    // part of the program. Without one the whole line is body.
    const LeadingLineNumber number = leadingLineNumber(text);
    result.hasNumber = number.present();
    result.number = number.value;
    // One blank after the number (or, without one, at the start) separates
    // it from the body; a keyword may have taken it already.
    if (tokenize(text, opaque, result.hasNumber ? number.end : 0, result.body)) {
        result.body.erase(0, 1);
    }

    if (result.number > kMaxLineNumber) {
        result.error = LineStoreError::LineNumberTooLarge;
        result.value = result.number;
    } else if (result.error == LineStoreError::None && result.body.size() > kMaxBody) {
        result.error = LineStoreError::BodyTooLong;
        result.value = result.body.size();
    }
    return result;
}

LineRecord BasicLineEncoder::encode(std::string_view line) const {
    const Encoded encoded = encodeLine(line);
    LineRecord record;
    record.error = encoded.error;
    record.value = encoded.value;
    record.hasLineNumber = encoded.empty || encoded.hasNumber;
    if (encoded.empty || encoded.error != LineStoreError::None) {
        return record;
    }
    record.bytes.reserve(encoded.body.size() + 3);
    record.bytes += static_cast<char>(encoded.number >> 8);
    record.bytes += static_cast<char>(encoded.number & 0xFF);
    record.bytes += static_cast<char>(encoded.body.size() + 1);
    record.bytes += encoded.body;
    return record;
}

std::size_t BasicLineEncoder::recordSize(std::string_view line) const {
    const Encoded encoded = encodeLine(line);
    return encoded.empty ? 0 : encoded.body.size() + 3;
}

LineRecord gensbx(const ModelProfile& model, const CommandTables& tables, std::string_view line) {
    return BasicLineEncoder(model, tables).encode(line);
}

} // namespace kx
