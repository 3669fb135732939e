#pragma once

#include "basic/command_table.h"
#include "basic/model_profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

// Shuttlebox images: the binary form in which programs travel to and from
// the pocket computer's file transfer device. A 16-byte header, then either
// tokenized BASIC line records or machine code. Text is Windows-1252 bytes.

inline constexpr std::size_t kImageHeaderSize = 16;
inline constexpr std::uint8_t kKindMachineCode = 0x10;
inline constexpr std::uint8_t kKindBasic = 0x21;

// Why a line cannot be stored in an image (its length byte and its 16-bit
// numbers would wrap and corrupt the program on the pocket computer).
enum class LineStoreError {
    None,
    LineNumberTooLarge, // the line number is above 65535
    JumpTargetTooLarge, // a line number after a jump word is above 65535
    BodyTooLong,        // the tokenized body would reach 255 bytes
};

// The tokenized record of one line: number high, number low, length
// (body bytes + 1), body. Empty for a line of fewer than three characters.
struct LineRecord {
    std::string bytes;
    LineStoreError error = LineStoreError::None;
    std::uint64_t value = 0; // the number that does not fit, or the body length
};

// gensbx: one line of BASIC text as the model's line record. Keywords are
// matched exactly (letter case counts) and only where blanks set them off;
// text inside double quotes stays as it is. A line that cannot be stored
// has empty `bytes` and says why in `error`.
LineRecord gensbx(const ModelProfile& model, const CommandTables& tables, std::string_view line);

// gensbx for many lines of one model: the keyword lookup is built once. The
// tables must outlive the encoder.
class BasicLineEncoder {
public:
    BasicLineEncoder(const ModelProfile& model, const CommandTables& tables);

    LineRecord encode(std::string_view line) const;
    // The bytes the line's record takes, counted also for a line that cannot
    // be stored (its oversized numbers still take their two or three bytes).
    std::size_t recordSize(std::string_view line) const;

    // The first code whose entry is `word`, and how many entries are `word`.
    struct Keyword {
        std::uint8_t code = 0;
        int count = 0;
    };

private:
    struct Encoded;
    Encoded encodeLine(std::string_view line) const;

    const ModelProfile& model_;
    // Keys view the tables' own strings.
    std::unordered_map<std::string_view, Keyword> first_;
    std::unordered_map<std::string_view, Keyword> second_;
};

// A line that stopped an image from being written.
struct ImageLineError {
    std::size_t lineIndex = 0; // from 0
    LineStoreError error = LineStoreError::None;
    std::uint64_t value = 0;
};

// A whole BASIC image: the 17-byte header (16 + the closing 0xFF), one
// record and 0x0D per line, then 0xFF. When a line cannot be stored the
// image is not built and `error` names the first such line.
struct BasicImage {
    std::string bytes;
    std::optional<ImageLineError> error;
};
BasicImage writeBasicImage(const ModelProfile& model, const CommandTables& tables,
                           std::span<const std::string> lines);

// A machine-code image: the 16-byte header and the code. The header holds
// the length in 16 bits; code beyond 65535 bytes (more than the assembler
// ever makes) is left out so that header and body agree.
std::string writeCodeImage(const ModelProfile& model, std::uint16_t startAddress,
                           std::span<const std::uint8_t> code);

// Whether a file is read as an image rather than as text: a byte 0x00, 0xFE
// or 0xFF among its first 17 bytes, which no text file holds.
bool looksBinary(std::string_view file);

// What the first bytes of a file say about it.
struct ImageHeader {
    std::array<std::uint8_t, kImageHeaderSize> bytes{};
    bool machineCode() const { return bytes[4] == kKindMachineCode; }
    std::uint16_t startAddress() const {
        return static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    }
    const ModelProfile* model() const { return modelByCode(bytes[1]); }
};

// The header when the file starts with one: 16 bytes, byte 0 0xFF and bytes
// 7, 10 and 14 0x00. None for a file without header.
std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> file);

// The headers used for a file without one.
ImageHeader headerlessBasicHeader();
ImageHeader headerlessCodeHeader(std::uint16_t startAddress);

// decodeImage: the editor text of an image body, every line ending in CR LF.
// BASIC: one numbered line per complete record, tokens written out with the
// model's tables; an incomplete record at the end (the final 0xFF) is
// dropped. Machine code: one decimal byte value per line. `body` is what
// follows the 16 header bytes, or the whole of a headerless file; with a
// header a BASIC body's first byte (the header's closing 0xFF) is skipped.
std::string decodeImage(const ImageHeader& header, bool hasHeader, const ModelProfile& model,
                        const CommandTables& tables, std::span<const std::uint8_t> body);

// One BASIC record (number, length, body and its closing 0x0D) as text ending
// in CR LF. Never reads outside the record: a token prefix or a binary line
// number cut short by the record's end stays as plain characters.
std::string decodeRecord(const ModelProfile& model, const CommandTables& tables,
                         std::span<const std::uint8_t> record);

} // namespace kx
