#pragma once

#include "basic/command_table.h"
#include "basic/model_profile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kx {

// Why a line cannot be stored in an image (its length byte and its 16-bit
// numbers would wrap and corrupt the program on the pocket computer).
enum class LineStoreError {
    None,
    LineNumberTooLarge, // the line number is above 65535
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

// gensbx: one line of BASIC text as the model's line record.
//
// Keywords are matched exactly (letter case counts) as whole names: a run
// of characters set off by blanks, the line's start or end, its line
// number, or a character no name holds (: , ; ( ) = < > + - * / ^ and the
// double quote). So "A=1:GOTO 20" and "A=INT(B)" hold tokens, while a
// keyword inside a longer name ("PRINTA", the variable "TO1") stays text.
// One blank on either side of a keyword goes with it. Text inside double
// quotes stays as it is. The line number may be indented; one blank after
// it is dropped. A line that cannot be stored has empty `bytes` and says
// why in `error`.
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

    // The first code whose entry is the keyword.
    struct Keyword {
        std::uint8_t code = 0;
    };

private:
    struct Encoded;
    Encoded encodeLine(std::string_view line) const;
    // Fills `body`; true when it begins with a blank of the text.
    bool tokenize(const std::string& text, const std::string& opaque, std::size_t from,
                  std::string& body) const;

    const ModelProfile& model_;
    // Keys view the tables' own strings.
    std::unordered_map<std::string_view, Keyword> first_;
    std::unordered_map<std::string_view, Keyword> second_;
};

} // namespace kx
