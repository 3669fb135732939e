#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kx {

// A language file replaces the program's texts by line number: lines 1 to
// 236 must all be there and non-empty. Lines 237 to kLastLine hold the texts
// of later features; they are optional, so a file written for an older
// version stays complete, and a text whose line is missing keeps its
// built-in wording. Reading stops at the first empty line either way.
struct LanguageTexts {
    static constexpr std::size_t kLineCount = 236;
    static constexpr std::size_t kLastLine = 260;
    // First line of the assembler's error descriptions (error 0).
    static constexpr std::size_t kFirstErrorLine = 225;
    static constexpr int kErrorDescriptionCount = 12;

    // Entry n - 1 holds line n; reading stops at the first empty line.
    std::vector<std::string> texts;

    bool complete() const { return texts.size() >= kLineCount; }
    // Text of line `lineNumber` (counted from 1), empty when not read.
    const std::string& line(std::size_t lineNumber) const;
    // Description of assembler error `number` (0 to 11), empty when unknown.
    const std::string& errorDescription(int number) const;
};

// Takes a file's lines as the language texts, stopping at the first empty or
// missing line, or after kLastLine.
LanguageTexts readLanguageTexts(const std::vector<std::string>& lines);

} // namespace kx
