#include "basic/line_encoder.h"

#include "basic/image_bytes.h"
#include "basic/line_number.h"

#include <algorithm>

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

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Builds a body from the pieces of a line. A keyword takes one blank of the
// text on either side along; the separator after the line number counts as
// the blank after a keyword.
class BodyWriter {
public:
    BodyWriter(const ModelProfile& model, std::string& body) : model_(model), body_(body) {}

    void text(std::string_view chars, bool upper) {
        for (const char c : chars) {
            if (takeBlank_ && c == kBlank) {
                takeBlank_ = false;
                continue;
            }
            takeBlank_ = false;
            body_ += upper ? asciiUpper(c) : c;
            trailingBlanks_ = c == kBlank ? trailingBlanks_ + 1 : 0;
        }
    }

    void keyword(std::uint8_t code, bool secondTable) {
        if (trailingBlanks_ > 0) {
            body_.pop_back();
        }
        if (secondTable) {
            body_ += static_cast<char>(kSecondTablePrefix);
        } else if (model_.tokens == TokenForm::Prefixed) {
            body_ += static_cast<char>(kTokenPrefix);
        }
        body_ += static_cast<char>(code);
        trailingBlanks_ = 0;
        takeBlank_ = true;
    }

    // A line number in binary: the blanks between it and its jump word are
    // no part of it and go.
    void binaryLineNumber(std::uint64_t value) {
        body_.resize(body_.size() - trailingBlanks_);
        const auto stored = static_cast<std::uint16_t>(std::min<std::uint64_t>(value, 0xFFFF));
        body_ += static_cast<char>(kLineNumberMark);
        body_ += static_cast<char>(stored >> 8);
        body_ += static_cast<char>(stored & 0xFF);
        trailingBlanks_ = 0;
        takeBlank_ = false;
    }

private:
    const ModelProfile& model_;
    std::string& body_;
    // Blanks of the text at the body's end: a token byte 0x20 is none.
    std::size_t trailingBlanks_ = 0;
    // The next character, if it is a blank, goes with the keyword before it.
    bool takeBlank_ = true;
};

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
    : reader_(model, tables) {}

BasicLineEncoder::Encoded BasicLineEncoder::encodeLine(std::string_view line) const {
    Encoded result;
    if (line.size() < kShortestLine) {
        result.empty = true;
        return result;
    }
    for (int i = 0; i < 2 && !line.empty() && (line.back() == '\r' || line.back() == '\n'); ++i) {
        line.remove_suffix(1);
    }
    // Blanks alone are an empty line, not a line 0.
    if (line.find_first_not_of(kBlank) == std::string_view::npos) {
        result.empty = true;
        return result;
    }

    const BasicLineScan scan = reader_.read(line);
    result.hasNumber = scan.number.present();
    result.number = scan.number.value;
    const bool binaryNumbers = reader_.model().binaryLineNumbers;
    result.body.reserve(line.size());
    BodyWriter writer(reader_.model(), result.body);
    for (const BasicPiece& piece : scan.pieces) {
        const std::string_view chars = line.substr(piece.begin, piece.end - piece.begin);
        switch (piece.kind) {
        case BasicPieceKind::Text:
            writer.text(chars, true);
            break;
        case BasicPieceKind::String:
        case BasicPieceKind::Comment:
            writer.text(chars, false);
            break;
        case BasicPieceKind::Keyword:
            writer.keyword(piece.code, piece.secondTable);
            break;
        case BasicPieceKind::LineNumber:
            if (!binaryNumbers) {
                writer.text(chars, false);
                break;
            }
            if (piece.value > kMaxLineNumber && result.error == LineStoreError::None) {
                result.error = LineStoreError::JumpTargetTooLarge;
                result.value = piece.value;
            }
            writer.binaryLineNumber(piece.value);
            break;
        }
    }

    if (result.number > kHighestStoredLine) {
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
