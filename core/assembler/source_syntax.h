#pragma once

#include <string>
#include <string_view>

namespace kx {

// Tabs become spaces and every run of spaces becomes one (at the ends of the
// line too); with `upperCase` the letters a to z become A to Z.
std::string NormaliseLine(std::string_view line, bool upperCase);
// The same into a buffer that is reused from line to line.
void normaliseLineInto(std::string& out, std::string_view line, bool upperCase);

struct StrippedLine {
    std::string text; // the line before its comment, without outer blanks
    bool hasContent = false;
};

// Cuts the line before the first "#", ";" or "'" and removes leading and
// trailing blanks (codes 0 to 32). There is no quoting: a comment character
// inside a DS text starts a comment too.
StrippedLine StripComment(std::string_view line);
// The same as a view into `line`.
std::string_view stripCommentView(std::string_view line);

// The line cut before its comment with trailing blanks removed; leading
// blanks stay. The report shows source lines this way.
std::string_view withoutComment(std::string_view line);

// Takes the text up to the first space as the word and removes it, with that
// one space, from `rest`. Gives false when `rest` is empty.
bool NextWord(std::string_view& rest, std::string_view& word);

// The word holds none of "(", ")", "*", "+", "-", "/" and ":".
bool IsPlainName(std::string_view word);

// The word holds an operator character, or "LB@"/"HB@" with something after
// it: the operand must go through the expression evaluator.
bool NeedsEvaluation(std::string_view word);

// A letter A to Z first, ":" last, and a plain name before the colon.
bool hasLabelForm(std::string_view word);

} // namespace kx
