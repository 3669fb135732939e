#include "basic/sbx_image.h"

#include "basic/image_bytes.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

using image_bytes::kBlank;
using image_bytes::kImageEnd;
using image_bytes::kLineNumberMark;
using image_bytes::kRecordEnd;
using image_bytes::kSecondTablePrefix;
using image_bytes::kTokenPrefix;

constexpr char kCr = '\r';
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
    // An empty line's lone 0x0D between two records would be read as the
    // next line's number: only empty lines after the last record are kept.
    std::size_t pendingEmpty = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRecord record = encoder.encode(lines[i]);
        if (!record.hasLineNumber) {
            return BasicImage{{}, ImageLineError{i, LineStoreError::None, 0, true}};
        }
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
