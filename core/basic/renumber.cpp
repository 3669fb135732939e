#include "basic/renumber.h"

#include "basic/jump_targets.h"
#include "text/ascii.h"

#include <limits>
#include <unordered_map>

namespace kx {

namespace {

// The old number of a line is what stands before its first blank, at most
// six characters of it.
constexpr std::size_t kOldNumberWidth = 6;

std::string_view oldNumberEntry(std::string_view line) {
    const std::size_t blank = line.find(' ');
    return line.substr(0, std::min({blank, line.size(), kOldNumberWidth}));
}

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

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

RenumberResult renumber(std::vector<std::string> lines, std::int64_t start, std::int64_t step) {
    RenumberResult result;
    const auto count = static_cast<std::int64_t>(lines.size());
    if (start <= 0) {
        result.refusal = RenumberRefusal::StartNotPositive;
    } else if (step <= 0) {
        result.refusal = RenumberRefusal::StepNotPositive;
    } else if (start > kRenumberLimit || (count > 0 && step > (kRenumberLimit - start) / count)) {
        result.refusal = RenumberRefusal::BeyondLimit;
    }
    if (result.refusal != RenumberRefusal::None) {
        result.lines = std::move(lines);
        return result;
    }

    // Where each old number leads: the first line that carries it. The
    // search stops at the first line without a number, an empty one for
    // example, so only the lines before it can be jumped to.
    std::vector<std::string> oldNumbers;
    oldNumbers.reserve(lines.size());
    std::unordered_map<std::int64_t, std::size_t> lineOfNumber;
    bool searchable = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view entry = oldNumberEntry(lines[i]);
        oldNumbers.emplace_back(entry);
        if (!searchable) {
            continue;
        }
        if (const std::optional<std::int64_t> number = parseWholeNumber(entry)) {
            lineOfNumber.try_emplace(*number, i);
        } else {
            searchable = false;
        }
    }
    const auto newNumber = [&](std::size_t index) {
        return start + static_cast<std::int64_t>(index) * step;
    };

    // The last line is the closing empty one and stays as it is.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string& line = lines[i];
        if (onlyBlanks(line)) {
            continue;
        }
        const std::string& old = oldNumbers[i];
        const std::string renumbered = std::to_string(newNumber(i));
        line = renumbered + line.substr(old.size());
        rewriteJumpTargets(line,
                           [&](std::string_view item, std::size_t) -> std::optional<std::string> {
                               const std::optional<std::int64_t> target = parseWholeNumber(item);
                               if (!target) {
                                   return std::nullopt;
                               }
                               const auto found = lineOfNumber.find(*target);
                               if (found == lineOfNumber.end()) {
                                   result.notFound.push_back({i, old, renumbered, *target});
                                   return std::nullopt;
                               }
                               return std::to_string(newNumber(found->second));
                           });
    }
    result.lines = std::move(lines);
    return result;
}

} // namespace kx
