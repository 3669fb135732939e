#pragma once

#include "basic/command_table.h"
#include "text/input_limits.h"
#include "basic/line_encoder.h"
#include "basic/line_number.h"
#include "basic/model_profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Shuttlebox images: the binary form in which programs travel to and from
// the pocket computer's file transfer device. A 16-byte header, then either
// tokenized BASIC line records or machine code. Text is Windows-1252 bytes.

inline constexpr std::size_t kImageHeaderSize = 16;
inline constexpr std::uint8_t kKindMachineCode = 0x10;
inline constexpr std::uint8_t kKindBasic = 0x21;

// A line that stopped an image from being written.
struct ImageLineError {
    std::size_t lineIndex = 0; // from 0
    LineStoreError error = LineStoreError::None;
    std::uint64_t value = 0;
    // The line does not begin with a line number (blanks before it are
    // allowed); `error` is None then. Stored, it would become a line 0,
    // which the pocket computer does not have.
    bool noLineNumber = false;
};

// A line whose number does not rise above the numbers before it. The
// pocket computer keeps its lines in rising order and searches them in that
// order, so the image holds them as typing the lines in would leave them:
// sorted, and of lines with the same number the last one.
struct LineOrderNote {
    enum class Kind {
        Repeated,   // replaces the earlier line of the same number
        OutOfOrder, // follows a line with a higher number; filed before it
    };
    Kind kind = Kind::Repeated;
    std::size_t lineIndex = 0;    // from 0
    std::uint64_t number = 0;     // its line number
    std::size_t earlierIndex = 0; // the line replaced, or the higher-numbered one before it
    std::uint64_t earlierNumber = 0;
};

// A whole BASIC image: the 17-byte header (16 + the closing 0xFF), one
// record and 0x0D per line in rising order of line numbers (see
// LineOrderNote), then 0xFF. Empty lines and lines of blanks have no record;
// an indented line number is stored as the number it is. When a line cannot
// be stored (no line number, a number beyond 16 bits, a body too long) the
// image is not built and `error` names the first such line.
struct BasicImage {
    std::string bytes;
    std::optional<ImageLineError> error;
    // Every repeated or out-of-order line, in text order.
    std::vector<LineOrderNote> order;
};
BasicImage writeBasicImage(const ModelProfile& model, const CommandTables& tables,
                           std::span<const std::string> lines);

// "line number 30 again: replaces line 3", "line number 30 after line
// number 50 (line 5): stored before it": English, for the command line; the
// IDE words its own. Lines count from 1.
std::string lineOrderText(const LineOrderNote& note);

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

// The editor text of an image, and whether the image was whole.
struct DecodedImage {
    std::string text; // every line ends in CR LF
    // The image ends before its end: a BASIC body whose last record is cut
    // short or whose end byte 0xFF is missing, or a machine-code image with
    // fewer code bytes than its header announces. What was there is in
    // `text` all the same.
    bool endedEarly = false;
    // Where, counted in bytes from the start of the file (header included):
    // the first byte of the incomplete record, or the end of the file when
    // only the end byte or code bytes are missing.
    std::size_t endOffset = 0;
};

// decodeImageChecked: the editor text of an image body. BASIC: one numbered
// line per record, tokens written out with the model's tables; a record cut
// short at the end is written out as far as it goes (when its number and
// length byte are there) and reported in `endedEarly`. Lone 0x0D bytes (the
// image's empty lines) before the end byte 0xFF are no record. Machine code:
// one decimal byte value per line. `body` is what follows the 16 header
// bytes, or the whole of a headerless file; with a header a BASIC body's
// first byte (the header's closing 0xFF) is skipped.
DecodedImage decodeImageChecked(const ImageHeader& header, bool hasHeader,
                                const ModelProfile& model, const CommandTables& tables,
                                std::span<const std::uint8_t> body);

// decodeImageChecked's text alone, for callers that do not report an image
// that ends early.
std::string decodeImage(const ImageHeader& header, bool hasHeader, const ModelProfile& model,
                        const CommandTables& tables, std::span<const std::uint8_t> body);

// One BASIC record (number, length, body and its closing 0x0D) as text ending
// in CR LF. Never reads outside the record: a token prefix or a binary line
// number cut short by the record's end stays as plain characters.
std::string decodeRecord(const ModelProfile& model, const CommandTables& tables,
                         std::span<const std::uint8_t> record);

} // namespace kx
