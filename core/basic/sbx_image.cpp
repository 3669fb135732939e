#include "basic/sbx_image.h"

#include "basic/jump_targets.h"
#include "text/ascii.h"

#include <algorithm>
#include <limits>

namespace kx {

namespace {

constexpr char kBlank = ' ';
constexpr char kCr = '\r';
constexpr std::uint8_t kTokenPrefix = 0xFE;       // PC-1360, PC-1475, PC-E500 keywords
constexpr std::uint8_t kSecondTablePrefix = 0xEF; // the PC-1403's second table
constexpr std::uint8_t kLineNumberMark = 0x1F;    // a binary line number follows
constexpr std::uint8_t kRecordEnd = 0x0D;
constexpr std::uint8_t kImageEnd = 0xFF;
constexpr std::uint64_t kMaxLineNumber = 65535;
// The length byte counts the body and the closing 0x0D.
constexpr std::size_t kMaxBody = 254;
// Shorter lines carry no record, only the 0x0D that ends it.
constexpr std::size_t kShortestLine = 3;
// One-byte models take 0x80 to 0xF7 for tokens; above that only the codes
// the model's table names.
constexpr std::uint8_t kFirstOneByteToken = 0x80;
constexpr std::uint8_t kLastPlainTokenRange = 0xF7;

constexpr std::uint8_t byteAt(std::string_view text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

std::unordered_map<std::string_view, BasicLineEncoder::Keyword>
indexTable(const std::array<std::string, 256>& table) {
    std::unordered_map<std::string_view, BasicLineEncoder::Keyword> index;
    for (std::size_t code = 0; code < table.size(); ++code) {
        // An unused code is no keyword: a "~" in the text must stay a "~".
        if (!isCommand(table[code])) {
            continue;
        }
        auto [it, added] = index.try_emplace(
            table[code], BasicLineEncoder::Keyword{static_cast<std::uint8_t>(code), 0});
        ++it->second.count;
    }
    return index;
}

const BasicLineEncoder::Keyword*
findKeyword(const std::unordered_map<std::string_view, BasicLineEncoder::Keyword>& index,
            std::string_view word) {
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

    // Bytes that are not text: the three bytes of a binary line number and
    // the bytes of an inserted token. Their values may be anything, a quote
    // or a blank among them, and must not switch the quote state or split
    // words as those characters would.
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

    // Keywords: a blank before and after every word lets a keyword at either
    // end of the line be matched like any other.
    std::string work;
    work.reserve(text.size() + 16);
    work += kBlank;
    work += text;
    work += kBlank;
    std::string mask;
    mask.reserve(work.capacity());
    mask += '\0';
    mask += opaque;
    mask += '\0';
    const auto isBlankAt = [&](std::size_t i) { return work[i] == kBlank && mask[i] == '\0'; };
    const auto runEnd = [&](std::size_t i) {
        while (i < work.size() && !isBlankAt(i)) {
            ++i;
        }
        return i;
    };

    bool quote = false;
    bool leadingBlankUsed = false;
    bool trailingBlankUsed = false;
    std::size_t p = 0; // position from 1, as the scan counts
    do {
        ++p;
        const std::size_t i = p - 1;
        if (work[i] == '"' && mask[i] == '\0') {
            quote = !quote;
        }
        if (p > 1 && byteAt(work, i - 1) == kTokenPrefix && mask[i - 1] == '\0') {
            quote = false;
        }
        // Only a whole word can be a keyword: one that starts here, after a blank.
        if (quote || isBlankAt(i) || i == 0 || !isBlankAt(i - 1)) {
            continue;
        }
        const std::string_view word(work.data() + i, runEnd(i) - i);
        bool secondTable = false;
        const Keyword* keyword = findKeyword(first_, word);
        if (!keyword && model_.hasSecondTable()) {
            keyword = findKeyword(second_, word);
            secondTable = keyword != nullptr;
        }
        if (!keyword) {
            continue;
        }
        // The keyword goes with the blanks on both sides of it.
        const std::size_t start = i - 1;
        const std::size_t removed = std::min(word.size() + 2, work.size() - start);
        leadingBlankUsed = leadingBlankUsed || start == 0;
        trailingBlankUsed = trailingBlankUsed || start + removed == work.size();
        work.erase(start, removed);
        mask.erase(start, removed);

        // A keyword right behind keeps a blank in front, so that it is still
        // found as a word of its own once the token stands before it.
        if (start < work.size() && work[start] != ':') {
            const std::string_view next(work.data() + start, runEnd(start) - start);
            const auto& own = secondTable ? second_ : first_;
            const auto& other = secondTable ? first_ : second_;
            int blanks = 0;
            if (const Keyword* found = findKeyword(own, next)) {
                blanks = found->count;
            } else if (model_.hasSecondTable() && findKeyword(other, next)) {
                blanks = 1;
            }
            work.insert(start, static_cast<std::size_t>(blanks), kBlank);
            mask.insert(start, static_cast<std::size_t>(blanks), '\0');
        }

        std::string token;
        if (secondTable) {
            token += static_cast<char>(kSecondTablePrefix);
        } else if (model_.tokens == TokenForm::Prefixed) {
            token += static_cast<char>(kTokenPrefix);
        }
        token += static_cast<char>(keyword->code);
        work.insert(start, token);
        mask.insert(start, token.size(), '\1');
        p = start + token.size(); // the token's last byte; the next round looks behind it
    } while (work.size() > p);

    // Drop the two added blanks where no keyword took them with it; a token
    // that now stands at either end is part of the line.
    if (!leadingBlankUsed && !work.empty()) {
        work.erase(0, 1);
        mask.erase(0, 1);
    }
    if (!trailingBlankUsed && !work.empty() && isBlankAt(work.size() - 1)) {
        work.pop_back();
        mask.pop_back();
    }

    std::size_t digits = 0;
    while (digits < work.size() && isAsciiDigit(work[digits]) && mask[digits] == '\0') {
        result.number = appendDigit(result.number, work[digits]);
        ++digits;
    }
    if (digits < work.size() && isBlankAt(digits)) {
        ++digits;
    }
    result.body = work.substr(digits);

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

bool looksBinary(std::string_view file) {
    constexpr std::size_t kProbeLength = 17;
    for (const char c : file.substr(0, kProbeLength)) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == 0x00 || byte == kTokenPrefix || byte == kImageEnd) {
            return true;
        }
    }
    return false;
}

BasicImage writeBasicImage(const ModelProfile& model, const CommandTables& tables,
                           std::span<const std::string> lines) {
    BasicImage image;
    std::string& bytes = image.bytes;
    bytes.reserve(kImageHeaderSize + 2 + lines.size() * 24);
    bytes += static_cast<char>(0xFF);
    bytes += static_cast<char>(model.modelCode);
    bytes.append(2, '\0');
    bytes += static_cast<char>(kKindBasic);
    bytes.append(10, '\0');
    bytes += static_cast<char>(model.isE500() ? 0x0D : 0x0F);
    bytes += static_cast<char>(0xFF);

    const BasicLineEncoder encoder(model, tables);
    // An empty line's lone 0x0D between two records would be read as the
    // next line's number: only empty lines after the last record are kept.
    std::size_t pendingEmpty = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRecord record = encoder.encode(lines[i]);
        if (record.error != LineStoreError::None) {
            // Half an image would load on the pocket computer as a different program.
            return BasicImage{{}, ImageLineError{i, record.error, record.value}};
        }
        if (record.bytes.empty()) {
            ++pendingEmpty;
            continue;
        }
        pendingEmpty = 0;
        bytes += record.bytes;
        bytes += static_cast<char>(kRecordEnd);
    }
    bytes.append(pendingEmpty, static_cast<char>(kRecordEnd));
    bytes += static_cast<char>(kImageEnd);
    return image;
}

std::string writeCodeImage(const ModelProfile& model, std::uint16_t startAddress,
                           std::span<const std::uint8_t> code) {
    const std::size_t length = std::min<std::size_t>(code.size(), 0xFFFF);
    const bool e500 = model.isE500();
    std::string bytes(kImageHeaderSize, '\0');
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(model.modelCode);
    bytes[2] = static_cast<char>(e500 ? 0x06 : 0x00);
    bytes[3] = static_cast<char>(e500 ? 0x01 : 0x00);
    bytes[4] = static_cast<char>(kKindMachineCode);
    bytes[5] = static_cast<char>(length & 0xFF);
    bytes[6] = static_cast<char>(length >> 8);
    bytes[8] = static_cast<char>(startAddress & 0xFF);
    bytes[9] = static_cast<char>(startAddress >> 8);
    for (std::size_t i = 11; i <= 13; ++i) {
        bytes[i] = static_cast<char>(e500 ? 0xFF : 0x00);
    }
    bytes[15] = static_cast<char>(0x0F);
    bytes.append(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(length));
    return bytes;
}

std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kImageHeaderSize || file[0] != 0xFF || file[7] != 0 || file[10] != 0 ||
        file[14] != 0) {
        return std::nullopt;
    }
    ImageHeader header;
    std::copy_n(file.begin(), kImageHeaderSize, header.bytes.begin());
    return header;
}

ImageHeader headerlessBasicHeader() {
    ImageHeader header;
    header.bytes[0] = 0xFF;
    header.bytes[4] = kKindBasic;
    header.bytes[15] = 0x0F;
    return header;
}

ImageHeader headerlessCodeHeader(std::uint16_t startAddress) {
    ImageHeader header;
    header.bytes[0] = 0xFF;
    header.bytes[4] = kKindMachineCode;
    header.bytes[8] = static_cast<std::uint8_t>(startAddress & 0xFF);
    header.bytes[9] = static_cast<std::uint8_t>(startAddress >> 8);
    header.bytes[15] = 0x0F;
    return header;
}

namespace {

// A token written out between CR markers; the markers tell the blank
// clean-up where a token ends, so that it leaves one blank around it.
void appendToken(std::string& text, const std::string& entry) {
    text += kBlank;
    text += kCr;
    text += isCommand(entry) ? std::string_view(entry) : std::string_view(kUnusedCode);
    text += kCr;
    text += kBlank;
}

// Replaces `pattern` by one blank until none is left, leftmost first. Works
// in place: what is kept never outruns what is read.
void collapseToBlank(std::string& text, std::string_view pattern) {
    std::size_t kept = 0;
    for (std::size_t read = 0; read < text.size(); ++read) {
        text[kept++] = text[read];
        if (kept >= pattern.size() &&
            std::string_view(text.data() + kept - pattern.size(), pattern.size()) == pattern) {
            kept -= pattern.size();
            text[kept++] = kBlank;
        }
    }
    text.resize(kept);
}

bool isOneByteToken(const ModelProfile& model, const CommandTables& tables, std::uint8_t b) {
    if (b < kFirstOneByteToken) {
        return false;
    }
    if (b <= kLastPlainTokenRange) {
        return !(model.hasSecondTable() && b == kSecondTablePrefix);
    }
    // The PC-1421 has keywords above 0xF7; other codes there are characters.
    return isCommand(tables.commands[b]);
}

} // namespace

std::string decodeRecord(const ModelProfile& model, const CommandTables& tables,
                         std::span<const std::uint8_t> record) {
    const unsigned number =
        (record.size() > 0 ? record[0] * 256u : 0u) + (record.size() > 1 ? record[1] : 0u);
    // The body lies between the length byte and the closing 0x0D.
    const std::span<const std::uint8_t> body =
        record.size() >= 4 ? record.subspan(3, record.size() - 4) : std::span<const std::uint8_t>();

    std::string text;
    text.reserve(body.size() * 4 + 16);
    text += std::to_string(number);
    text += kBlank;
    const bool prefixed = model.tokens == TokenForm::Prefixed;
    for (std::size_t j = 0; j < body.size();) {
        const std::uint8_t b = body[j];
        const bool hasNext = j + 1 < body.size();
        if (prefixed && b == kTokenPrefix && hasNext) {
            appendToken(text, tables.commands[body[j + 1]]);
            j += 2;
        } else if (model.hasSecondTable() && b == kSecondTablePrefix && hasNext) {
            appendToken(text, tables.commands2[body[j + 1]]);
            j += 2;
        } else if (!prefixed && isOneByteToken(model, tables, b)) {
            appendToken(text, tables.commands[b]);
            j += 1;
        } else if (model.binaryLineNumbers && b == kLineNumberMark && j + 2 < body.size()) {
            // Written out before the blank clean-up: the number's own bytes
            // may be 0x0D or 0x20 and must not be taken for a marker or a blank.
            text += std::to_string(body[j + 1] * 256u + body[j + 2]);
            j += 3;
        } else {
            text += static_cast<char>(b);
            j += 1;
        }
    }

    collapseToBlank(text, "\r  \r");
    collapseToBlank(text, "  \r");
    std::erase(text, kCr);
    text += "\r\n";
    return text;
}

std::string decodeImage(const ImageHeader& header, bool hasHeader, const ModelProfile& model,
                        const CommandTables& tables, std::span<const std::uint8_t> body) {
    std::string text;
    if (header.machineCode()) {
        text.reserve(body.size() * 5);
        for (const std::uint8_t b : body) {
            text += std::to_string(b);
            text += "\r\n";
        }
        return text;
    }
    // Behind a header the first byte is the header's closing 0xFF.
    std::size_t at = hasHeader && !body.empty() ? 1 : 0;
    text.reserve(body.size() * 2);
    while (body.size() - at >= 4) {
        const std::size_t start = at;
        const std::size_t length = body[start + 2];
        // A 0x0D ends the record only where the length byte says the body
        // is complete; before that it is a byte of the body.
        const auto from =
            body.begin() + static_cast<std::ptrdiff_t>(
                               std::min(body.size(), start + std::max<std::size_t>(3, length + 2)));
        const auto end = std::find(from, body.end(), kRecordEnd);
        if (end == body.end()) {
            break; // an incomplete record, such as the image's closing 0xFF
        }
        const auto stop = static_cast<std::size_t>(end - body.begin());
        text += decodeRecord(model, tables, body.subspan(start, stop - start + 1));
        at = stop + 1;
    }
    return text;
}

} // namespace kx
