#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// A jump target that names no line; the item stays as it was.
struct RenumberNotFound {
    std::size_t lineIndex = 0; // from 0
    std::string oldNumber;     // the line's number before
    std::string newNumber;     // and after renumbering
    std::int64_t target = 0;
};

struct RenumberResult {
    RenumberRefusal refusal = RenumberRefusal::None;
    std::vector<std::string> lines;         // unchanged when refused
    std::vector<RenumberNotFound> notFound; // in line order
};

// The highest number start + step x lines may reach.
inline constexpr std::int64_t kRenumberLimit = 64770;

// `lines` as renumber works on them: an empty line appended when the last
// one is not empty (none for an empty program).
std::vector<std::string> withClosingEmptyLine(std::vector<std::string> lines);

// renumber: line index i gets start + i x step (blank lines keep their text
// and their slot; the last line, the closing empty one, is left alone), and
// every number after GOTO, THEN, RESTORE, " RUN " and GOSUB that names an
// old line number is changed to that line's new one. `lines` should already
// end with the closing empty line. Works on programs of any length.
RenumberResult renumber(std::vector<std::string> lines, std::int64_t start, std::int64_t step);

} // namespace kx
