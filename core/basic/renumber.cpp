/*
 * Gives the lines of a BASIC program evenly spaced new numbers and makes the jumps follow. The
 * start, the step and the existing numbers are checked first; then old numbers are mapped to line
 * positions, and only after that are lines rewritten, because a jump may lead forward. The last
 * entry is never numbered, so a program has to pass through withClosingEmptyLine first or its last
 * line would be left out.
 */
#include "basic/renumber.h"

#include "basic/line_number.h"
#include "text/ascii.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace kx {

namespace {

constexpr std::int64_t kMaxTarget = std::numeric_limits<std::int64_t>::max();

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// A number of at most this many digits is shown whole in a message.
constexpr std::size_t kShownDigits = 24;

std::string shownNumber(std::string_view digits) {
    return digits.size() <= kShownDigits ? std::string(digits)
                                         : std::string(digits.substr(0, kShownDigits)) + "...";
}

} // namespace

// Takes leading blanks, one optional sign and then digits up to the end of the text. An empty
// text, a lone sign or a trailing blank gives no value.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i])) {
            return std::nullopt;
        }
        const int digit = text[i] - '0';
        // Tested before the multiplication, so value * 10 + digit cannot overflow. The sign is
        // applied last, so the smallest 64-bit integer is refused as well.
        if (value > (kMax - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::vector<std::string> withClosingEmptyLine(std::vector<std::string> lines) {
    if (!lines.empty() && !lines.back().empty()) {
        lines.emplace_back();
    }
    return lines;
}

std::string badLineText(const RenumberBadLine& bad) {
    const std::string line = "line " + std::to_string(bad.lineIndex + 1);
    switch (bad.problem) {
    case RenumberLineProblem::NoLineNumber:
        return line + " has no line number";
    case RenumberLineProblem::LineNumberZero:
        return line + " has the line number 0; lines are numbered from 1";
    case RenumberLineProblem::LineNumberTooLarge:
        return line + " has the line number " + shownNumber(bad.number) + ", above 65535";
    }
    return line;
}

std::optional<RenumberBadLine> findBadLineNumber(std::span<const std::string> lines) {
    // The last line is the closing empty one, which renumbering leaves alone.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (onlyBlanks(line)) {
            continue;
        }
        const LeadingLineNumber number = leadingLineNumber(line);
        RenumberBadLine bad;
        bad.lineIndex = i;
        bad.number = std::string(line.substr(number.begin, number.end - number.begin));
        // Presence is tested first, because a missing number also has the value 0.
        if (!number.present()) {
            bad.problem = RenumberLineProblem::NoLineNumber;
        } else if (number.value == 0) {
            bad.problem = RenumberLineProblem::LineNumberZero;
        } else if (number.value > kMaxLineNumber) {
            bad.problem = RenumberLineProblem::LineNumberTooLarge;
        } else {
            continue;
        }
        return bad;
    }
    return std::nullopt;
}

RenumberResult renumber(std::vector<std::string> lines, std::int64_t start, std::int64_t step,
                        const BasicLineReader& reader) {
    RenumberResult result;
    const auto count = static_cast<std::int64_t>(lines.size());
    if (start <= 0) {
        result.refusal = RenumberRefusal::StartNotPositive;
    } else if (step <= 0) {
        result.refusal = RenumberRefusal::StepNotPositive;
    } else if (start > kRenumberLimit || (count > 0 && step > (kRenumberLimit - start) / count)) {
        // The division keeps the test itself from overflowing; it refuses when start + count *
        // step would pass the limit. With four entries, 10 by 10 is tested as 50, although the
        // last line numbered gets 30.
        result.refusal = RenumberRefusal::BeyondLimit;
    } else {
        result.badLine = findBadLineNumber(lines);
    }
    if (result.refused()) {
        // No line has been changed yet, so a refused call hands the text back as it came.
        result.lines = std::move(lines);
        return result;
    }

    // Where each old number leads: the first line that carries it. The
    // search stops at the first line without a number, an empty one for
    // example, so only the lines before it can be jumped to.
    std::vector<LeadingLineNumber> oldNumbers;
    oldNumbers.reserve(lines.size());
    std::unordered_map<std::uint64_t, std::size_t> lineOfNumber;
    bool searchable = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LeadingLineNumber number = leadingLineNumber(lines[i]);
        oldNumbers.push_back(number);
        searchable = searchable && number.present();
        if (searchable) {
            lineOfNumber.try_emplace(number.value, i);
        }
    }
    // Blank lines use up an index too: with start 10 and step 10, the line after a numbered and a
    // blank one becomes 30.
    const auto newNumber = [&](std::size_t index) {
        return start + static_cast<std::int64_t>(index) * step;
    };

    std::vector<BasicPiece> pieces;
    // The last line is the closing empty one and stays as it is.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (onlyBlanks(line)) {
            continue;
        }
        const LeadingLineNumber& number = oldNumbers[i];
        const std::string old = line.substr(number.begin, number.end - number.begin);
        const std::string renumbered = std::to_string(newNumber(i));
        // The line numbers the machine reads in the line, as the image
        // writer finds them: only their digits change.
        pieces.clear();
        reader.readBody(line, number.end, pieces);
        std::string changed = line.substr(0, number.begin) + renumbered;
        std::size_t copied = number.end;
        for (const BasicPiece& piece : pieces) {
            if (piece.kind != BasicPieceKind::LineNumber) {
                continue;
            }
            const auto found = lineOfNumber.find(piece.value);
            if (found == lineOfNumber.end()) {
                // Clamped before the cast, so a huge target cannot turn negative. The mark does
                // not move here, so the unfound digits are copied unchanged with the text that
                // follows.
                constexpr auto kLargest = static_cast<std::uint64_t>(kMaxTarget);
                result.notFound.push_back(
                    {i, old, renumbered, static_cast<std::int64_t>(std::min(piece.value, kLargest)),
                     line.substr(piece.begin, piece.end - piece.begin)});
                continue;
            }
            changed.append(line, copied, piece.begin - copied);
            changed += std::to_string(newNumber(found->second));
            copied = piece.end;
        }
        changed.append(line, copied);
        lines[i] = std::move(changed);
    }
    result.lines = std::move(lines);
    return result;
}

} // namespace kx
