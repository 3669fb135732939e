#include "basic/sbx_image.h"

#include "basic/image_bytes.h"
#include "text/ascii.h"

#include <algorithm>
#include <map>
#include <vector>

namespace kx {

namespace {

using image_bytes::kBlank;
using image_bytes::kImageEnd;
using image_bytes::kLineNumberMark;
using image_bytes::kRecordEnd;
using image_bytes::kSecondTablePrefix;
using image_bytes::kTokenPrefix;

// One-byte models take 0x80 to 0xF7 for tokens; above that only the codes
// the model's table names.
constexpr std::uint8_t kFirstOneByteToken = 0x80;
constexpr std::uint8_t kLastPlainTokenRange = 0xF7;

} // namespace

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
    // Each number's record and the line it came from, in rising order.
    struct Stored {
        std::string record;
        std::size_t lineIndex = 0;
    };
    std::map<std::uint64_t, Stored> records;
    std::uint64_t highest = 0;
    std::size_t highestIndex = 0;
    // An empty line's lone 0x0D between two records would be read as the
    // next line's number: only empty lines after the last record are kept.
    std::size_t pendingEmpty = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRecord record = encoder.encode(lines[i]);
        if (!record.hasLineNumber) {
            return BasicImage{{}, ImageLineError{i, LineStoreError::None, 0, true}, {}};
        }
        if (record.error != LineStoreError::None) {
            // Half an image would load on the pocket computer as a different program.
            return BasicImage{{}, ImageLineError{i, record.error, record.value}, {}};
        }
        if (record.bytes.empty()) {
            ++pendingEmpty;
            continue;
        }
        pendingEmpty = 0;
        const std::uint64_t number = static_cast<std::uint8_t>(record.bytes[0]) * 256u +
                                     static_cast<std::uint8_t>(record.bytes[1]);
        const auto [at, added] = records.try_emplace(number, Stored{record.bytes, i});
        if (!added) {
            image.order.push_back(
                {LineOrderNote::Kind::Repeated, i, number, at->second.lineIndex, number});
            at->second = Stored{std::move(record.bytes), i};
        } else if (records.size() > 1 && number < highest) {
            image.order.push_back(
                {LineOrderNote::Kind::OutOfOrder, i, number, highestIndex, highest});
        }
        // The line that now holds the highest number, for the next note.
        if (records.size() == 1 || number >= highest) {
            highest = number;
            highestIndex = i;
        }
    }
    for (const auto& [number, stored] : records) {
        bytes += stored.record;
        bytes += static_cast<char>(kRecordEnd);
    }
    bytes.append(pendingEmpty, static_cast<char>(kRecordEnd));
    bytes += static_cast<char>(kImageEnd);
    return image;
}

std::string lineOrderText(const LineOrderNote& note) {
    const std::string number = "line number " + std::to_string(note.number);
    const std::string earlier = "line " + std::to_string(note.earlierIndex + 1);
    if (note.kind == LineOrderNote::Kind::Repeated) {
        return number + " again: replaces " + earlier;
    }
    return number + " after line number " + std::to_string(note.earlierNumber) + " (" + earlier +
           "): stored before it";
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

namespace {

bool isRem(std::string_view entry) {
    return equalsIgnoringAsciiCase(entry, "REM");
}

// Writes a body as text that the line encoder turns back into the same
// bytes. The encoder takes one blank on either side of a keyword along, so
// every keyword is written with a blank on either side, and a blank of the
// body next to a keyword stays as a second one. A blank already standing
// before a keyword (the one after the line number or after the keyword
// before) serves it.
class BodyText {
public:
    explicit BodyText(std::string& text) : text_(text) {}

    void character(char c) {
        // A line break would split the line in two: no typed line holds one.
        if (c == '\r' || c == '\n') {
            return;
        }
        text_ += c;
        bodyBlank_ = c == kBlank;
    }

    void keyword(std::string_view entry) {
        if (bodyBlank_ || text_.back() != kBlank) {
            text_ += kBlank;
        }
        text_ += isCommand(entry) ? entry : kUnusedCode;
        text_ += kBlank;
        bodyBlank_ = false;
    }

    void number(unsigned value) {
        text_ += std::to_string(value);
        bodyBlank_ = false;
    }

private:
    std::string& text_;
    // The text ends in a blank of the body, not in one the encoder takes.
    bool bodyBlank_ = false;
};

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
    BodyText out(text);
    const bool prefixed = model.tokens == TokenForm::Prefixed;
    bool quote = false;
    for (std::size_t j = 0; j < body.size();) {
        const std::uint8_t b = body[j];
        if (quote) {
            // Strings hold characters only; a byte 0xFE ends one, as when
            // the line was read.
            out.character(static_cast<char>(b));
            quote = b != '"' && b != kTokenPrefix;
            j += 1;
            continue;
        }
        const bool hasNext = j + 1 < body.size();
        const std::string* entry = nullptr;
        if (prefixed && b == kTokenPrefix && hasNext) {
            entry = &tables.commands[body[j + 1]];
            j += 2;
        } else if (model.hasSecondTable() && b == kSecondTablePrefix && hasNext) {
            entry = &tables.commands2[body[j + 1]];
            j += 2;
        } else if (!prefixed && isOneByteToken(model, tables, b)) {
            entry = &tables.commands[b];
            j += 1;
        }
        if (entry) {
            out.keyword(*entry);
            if (isRem(*entry)) {
                // A comment is kept as it was typed: its bytes are no tokens.
                for (; j < body.size(); ++j) {
                    out.character(static_cast<char>(body[j]));
                }
            }
            continue;
        }
        if (model.binaryLineNumbers && b == kLineNumberMark && j + 2 < body.size()) {
            out.number(body[j + 1] * 256u + body[j + 2]);
            j += 3;
            continue;
        }
        out.character(static_cast<char>(b));
        quote = b == '"';
        j += 1;
    }
    text += "\r\n";
    return text;
}

namespace {

// The bytes of a record cut short by the end of the file, closed with the
// 0x0D it lacks so that it decodes like any other.
std::vector<std::uint8_t> closedRecord(std::span<const std::uint8_t> tail) {
    std::vector<std::uint8_t> record(tail.begin(), tail.end());
    if (record.back() != kRecordEnd) {
        record.push_back(kRecordEnd);
    }
    return record;
}

// Whether the bytes after the last record are the image's proper end: the
// 0x0D of each trailing empty line, then the end byte; what follows the end
// byte (padding) is not read. A record of a line from 65280 on would begin
// with 0xFF too, but the pocket computer has no such lines.
bool isImageEnd(std::span<const std::uint8_t> tail) {
    const auto end =
        std::find_if(tail.begin(), tail.end(), [](std::uint8_t b) { return b != kRecordEnd; });
    return end != tail.end() && *end == kImageEnd;
}

} // namespace

DecodedImage decodeImageChecked(const ImageHeader& header, bool hasHeader,
                                const ModelProfile& model, const CommandTables& tables,
                                std::span<const std::uint8_t> body) {
    DecodedImage image;
    std::string& text = image.text;
    const std::size_t headerSize = hasHeader ? kImageHeaderSize : 0;
    if (header.machineCode()) {
        text.reserve(body.size() * 5);
        for (const std::uint8_t b : body) {
            text += std::to_string(b);
            text += "\r\n";
        }
        const auto announced = static_cast<std::size_t>(header.bytes[5] | (header.bytes[6] << 8));
        if (hasHeader && body.size() < announced) {
            image.endedEarly = true;
            image.endOffset = headerSize + body.size();
        }
        return image;
    }
    // Behind a header the first byte is the header's closing 0xFF.
    std::size_t at = hasHeader && !body.empty() ? 1 : 0;
    text.reserve(body.size() * 2);
    // The end of the run of 0x0D bytes that begins at `at`, found once for
    // the whole run so that a long run is not scanned again at every record.
    std::size_t emptyRunEnd = 0;
    while (body.size() - at >= 4) {
        const std::size_t start = at;
        if (body[start] == kRecordEnd) {
            if (emptyRunEnd <= start) {
                emptyRunEnd = static_cast<std::size_t>(
                    std::find_if(body.begin() + static_cast<std::ptrdiff_t>(start), body.end(),
                                 [](std::uint8_t b) { return b != kRecordEnd; }) -
                    body.begin());
            }
            // Empty lines at the end of the program: many of them would
            // otherwise read as a record of line 3341 (0x0D 0x0D).
            if (emptyRunEnd + 1 == body.size() && body[emptyRunEnd] == kImageEnd) {
                break;
            }
        }
        const std::size_t length = body[start + 2];
        // A 0x0D ends the record only where the length byte says the body
        // is complete; before that it is a byte of the body.
        const auto from =
            body.begin() + static_cast<std::ptrdiff_t>(
                               std::min(body.size(), start + std::max<std::size_t>(3, length + 2)));
        const auto end = std::find(from, body.end(), kRecordEnd);
        if (end == body.end()) {
            break; // an incomplete record, or the image's end
        }
        const auto stop = static_cast<std::size_t>(end - body.begin());
        text += decodeRecord(model, tables, body.subspan(start, stop - start + 1));
        at = stop + 1;
    }
    const std::span<const std::uint8_t> tail = body.subspan(at);
    if (!isImageEnd(tail)) {
        image.endedEarly = true;
        image.endOffset = headerSize + at;
        // The line number and the length byte are there: show what follows.
        // Bytes 0x0D alone are the empty lines of a program whose end byte
        // is missing.
        const bool emptyLines =
            std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == kRecordEnd; });
        if (tail.size() >= 3 && !emptyLines) {
            text += decodeRecord(model, tables, closedRecord(tail));
        }
    }
    return image;
}

std::string decodeImage(const ImageHeader& header, bool hasHeader, const ModelProfile& model,
                        const CommandTables& tables, std::span<const std::uint8_t> body) {
    return decodeImageChecked(header, hasHeader, model, tables, body).text;
}

} // namespace kx
