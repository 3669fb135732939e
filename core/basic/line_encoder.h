#pragma once

#include "basic/command_table.h"
#include "basic/line_reader.h"
#include "basic/model_profile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// Why a line cannot be stored in an image (its length byte and its 16-bit
// numbers would wrap and corrupt the program on the pocket computer).
enum class LineStoreError {
    None,
    LineNumberTooLarge, // the line number is above 65279 (kHighestStoredLine)
    JumpTargetTooLarge, // a line number after a jump word is above 65535
    BodyTooLong,        // the tokenized body would reach 255 bytes
};

// The tokenized record of one line: number high, number low, length
// (body bytes + 1), body. Empty for a line of fewer than three characters
// and for a line of blanks only.
struct LineRecord {
    std::string bytes;
    LineStoreError error = LineStoreError::None;
    std::uint64_t value = 0; // the number that does not fit, or the body length
    // False for a line that does not begin with a line number (blanks before
    // it allowed): its record says line 0, and an image refuses it.
    bool hasLineNumber = true;
};

// gensbx: one line of BASIC text as the model's line record, read as
// BasicLineReader reads it (keywords in any case and glued to digits or
// punctuation, strings, REM comments, line numbers after jump words).
//
// Letters outside strings and comments are stored upper case; strings and
// comments byte for byte. One blank on either side of a keyword goes with
// it, and one blank after the line number separates it from the body; every
// other blank stays. On the models that store line numbers in binary, a
// line number becomes 0x1F, high, low and the blanks before it go. The line
// number may be indented. A line that cannot be stored has empty `bytes`
// and says why in `error`.
LineRecord gensbx(const ModelProfile& model, const CommandTables& tables, std::string_view line);

// gensbx for many lines of one model: the keyword lookup is built once. The
// tables must outlive the encoder. Time grows in proportion to the line.
class BasicLineEncoder {
public:
    BasicLineEncoder(const ModelProfile& model, const CommandTables& tables);

    LineRecord encode(std::string_view line) const;
    // The bytes the line's record takes, counted also for a line that cannot
    // be stored (its oversized numbers still take their two or three bytes).
    std::size_t recordSize(std::string_view line) const;

    const BasicLineReader& reader() const { return reader_; }

private:
    struct Encoded;
    Encoded encodeLine(std::string_view line) const;

    BasicLineReader reader_;
};

} // namespace kx
