/*
 * Text helpers that prepare a source line and classify its words. Normalising collapses spaces and
 * tabs, which the word splitter relies on because it cuts at every single space. The functions
 * that return views copy nothing, so their results last only as long as the line's storage.
 */
#include "assembler/source_syntax.h"

namespace kx {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as blank.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

bool isCommentStart(char c) { return c == '#' || c == ';' || c == '\''; }

bool isOperatorChar(char c) {
    return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/';
}

} // namespace

// The output never outgrows the input, so one resize up front suffices and the end trims the
// excess. A leading run of blanks shrinks to one space but is not removed. Only ASCII letters are
// upper-cased, whatever the locale.
void normaliseLineInto(std::string& out, std::string_view line, bool upperCase) {
    out.resize(line.size());
    char* to = out.data();
    bool previousSpace = false;
    for (char c : line) {
        if (c == '\t') {
            c = ' ';
        }
        if (c == ' ') {
            if (previousSpace) {
                continue;
            }
            previousSpace = true;
        } else {
            previousSpace = false;
            if (upperCase && c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        *to++ = c;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string NormaliseLine(std::string_view line, bool upperCase) {
    std::string out;
    normaliseLineInto(out, line, upperCase);
    return out;
}

std::string_view stripCommentView(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && !isCommentStart(line[end])) {
        ++end;
    }
    std::size_t begin = 0;
    while (begin < end && isBlank(line[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(line[end - 1])) {
        --end;
    }
    return line.substr(begin, end - begin);
}

StrippedLine StripComment(std::string_view line) {
    StrippedLine result;
    result.text.assign(stripCommentView(line));
    result.hasContent = !result.text.empty();
    return result;
}

// Unlike stripCommentView, this keeps leading blanks, so offsets in the result equal offsets in
// the line.
std::string_view withoutComment(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && !isCommentStart(line[end])) {
        ++end;
    }
    while (end > 0 && isBlank(line[end - 1])) {
        --end;
    }
    return line.substr(0, end);
}

// Two adjacent spaces yield an empty word with a true result; false means only that nothing is
// left.
bool NextWord(std::string_view& rest, std::string_view& word) {
    if (rest.empty()) {
        word = {};
        return false;
    }
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
        word = rest;
        rest = {};
    } else {
        word = rest.substr(0, space);
        rest.remove_prefix(space + 1);
    }
    return true;
}

bool IsPlainName(std::string_view word) {
    for (const char c : word) {
        if (isOperatorChar(c) || c == ':') {
            return false;
        }
    }
    return true;
}

bool NeedsEvaluation(std::string_view word) {
    for (const char c : word) {
        if (isOperatorChar(c)) {
            return true;
        }
    }
    for (const std::string_view prefix : {std::string_view("LB@"), std::string_view("HB@")}) {
        // A prefix counts anywhere in the word but needs text after it: "LB@X" passes (3 < 4), a
        // bare "LB@" does not.
        const std::size_t at = word.find(prefix);
        if (at != std::string_view::npos && at + prefix.size() < word.size()) {
            return true;
        }
    }
    return false;
}

// The shortest label is "A:". Only the last colon is cut off, so "A:B:" fails in IsPlainName, and
// a lower-case first letter is refused.
bool hasLabelForm(std::string_view word) {
    if (word.size() < 2 || word.front() < 'A' || word.front() > 'Z' || word.back() != ':') {
        return false;
    }
    return IsPlainName(word.substr(0, word.size() - 1));
}

} // namespace kx
