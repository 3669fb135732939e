#pragma once

#include "basic/line_reader.h"
#include "text/input_limits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// A whole number as the renumber prompts and the jump-target scan read it:
// leading blanks and a sign allowed, then digits and nothing after them.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// Why renumbering with a start and step was refused.
enum class RenumberRefusal {
    None,
    StartNotPositive, // the first line would get number 0 or less
    StepNotPositive,  // numbers would not rise from line to line
    BeyondLimit,      // start + step x lines is above 64770
};

// Why a line keeps the program from being renumbered.
enum class RenumberLineProblem {
    NoLineNumber,       // no digits at its start (blanks before them allowed)
    LineNumberZero,     // the pocket computer numbers its lines from 1
    LineNumberTooLarge, // above 65535
};

// A line without a proper line number. Renumbering such a program would put
// a number in front of text that is no BASIC line, or cut a number that is
// too long; so nothing is renumbered.
struct RenumberBadLine {
    std::size_t lineIndex = 0; // from 0
    RenumberLineProblem problem = RenumberLineProblem::NoLineNumber;
    std::string number; // the digits as written; empty without any
};

// "line 3 has no line number", "line 7: line number 0 ...": English, for
// the command line; the IDE words its own.
std::string badLineText(const RenumberBadLine& bad);

// A jump target that names no line; the item stays as it was.
struct RenumberNotFound {
    std::size_t lineIndex = 0; // from 0
    std::string oldNumber;     // the line's number before
    std::string newNumber;     // and after renumbering
    // The target; the largest value for digits too many for it, whose
    // `targetText` then holds them all.
    std::int64_t target = 0;
    std::string targetText; // the target as written, without the blanks before it
};

struct RenumberResult {
    RenumberRefusal refusal = RenumberRefusal::None;
    // Set when a line has no proper line number: refused like `refusal`.
    std::optional<RenumberBadLine> badLine;
    std::vector<std::string> lines;         // unchanged when refused
    std::vector<RenumberNotFound> notFound; // in line order

    bool refused() const { return refusal != RenumberRefusal::None || badLine.has_value(); }
};

// The highest number start + step x lines may reach.
inline constexpr std::int64_t kRenumberLimit = 64770;

// `lines` as renumber works on them: an empty line appended when the last
// one is not empty (none for an empty program).
std::vector<std::string> withClosingEmptyLine(std::vector<std::string> lines);

// The first line, the last one (the closing empty line) and blank lines
// aside, whose line number is not proper: blanks may stand before it, then
// come the digits of a number from 1 to 65535, ended by the first character
// that is no digit (a blank, the line's end, or anything else: "10PRINT").
// None when every line is numbered.
std::optional<RenumberBadLine> findBadLineNumber(std::span<const std::string> lines);

// renumber: line index i gets start + i x step (blank lines keep their text
// and their slot; the last line, the closing empty one, is left alone), and
// every line number the machine reads in a line (after GOTO, GOSUB, THEN,
// ELSE, RESTORE, RUN, in ON lists and in LIST, LLIST, DELETE and CHAIN, as
// `reader` finds them; never in strings or REM comments) that names an old
// line number is changed to that line's new one; only its digits change. `lines` should already
// end with the closing empty line. A program with a line that
// findBadLineNumber names is refused with `badLine` set. A target too long
// for any number is reported as naming no line. Works on programs of any
// length, in time proportional to their size.
RenumberResult renumber(std::vector<std::string> lines, std::int64_t start, std::int64_t step,
                        const BasicLineReader& reader);

} // namespace kx
