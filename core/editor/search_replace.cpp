/*
 * Searches and replaces in a text without changing it: callers pass text, selection and fields and
 * get back positions or an edit to apply. Search fields go through searchPattern and replacement
 * fields through replacementText, so both hold their line breaks as CR LF before anything is
 * compared or inserted. findText and replaceOnce share findPattern, which looks in one direction
 * from the selection, while replaceAll walks its range once and gathers start positions.
 * applyReplaceAll then builds the new text from that result, and labelSearch makes a search out of
 * the word at the caret.
 */
#include "editor/search_replace.h"

#include <algorithm>

namespace kx {
namespace {

// Umlauts keep their case, so a search that ignores case still tells "ä" from "Ä".
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// `pattern` is already upper-cased when the search is not case-sensitive.
bool equalAt(std::string_view text, std::size_t p, std::string_view pattern, bool caseSensitive) {
    // No bounds check here: callers make sure that p + pattern.size() stays within the text.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = caseSensitive ? text[p + i] : upperAscii(text[p + i]);
        if (c != pattern[i]) {
            return false;
        }
    }
    return true;
}

bool nonWordBefore(std::string_view text, std::size_t p) {
    return p == 0 || !isSearchWordChar(text[p - 1]);
}

bool nonWordAfter(std::string_view text, std::size_t end) {
    return end >= text.size() || !isSearchWordChar(text[end]);
}

std::optional<TextMatch> findPattern(std::string_view text, std::size_t selStart,
                                     std::size_t selLength, std::string_view pattern,
                                     const SearchOptions& options) {
    const std::size_t length = pattern.size();
    if (length == 0 || length > text.size()) {
        return std::nullopt;
    }
    if (options.direction == SearchDirection::Up) {
        const std::size_t limit = std::min(selStart, text.size());
        if (limit < length) {
            return std::nullopt;
        }
        // A match has to end at or before the selection start, and the nearest one wins. With
        // limit 5 and length 2, p is tested from 3 down to 0; the decrement sits in the condition
        // because an unsigned p cannot go below 0.
        for (std::size_t p = limit - length + 1; p-- > 0;) {
            if (equalAt(text, p, pattern, options.caseSensitive)) {
                return TextMatch{p, length};
            }
        }
        return std::nullopt;
    }
    const std::size_t start = std::min(selStart + selLength, text.size());
    for (std::size_t p = start; p + length <= text.size(); ++p) {
        if (!equalAt(text, p, pattern, options.caseSensitive)) {
            continue;
        }
        if (!options.wholeWord ||
            (nonWordAfter(text, p + length) && (p == start || nonWordBefore(text, p)))) {
            return TextMatch{p, length};
        }
    }
    return std::nullopt;
}

bool sameUnderSearch(std::string_view selected, std::string_view pattern, bool caseSensitive) {
    return selected.size() == pattern.size() && equalAt(selected, 0, pattern, caseSensitive);
}

} // namespace

bool isSearchWordChar(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return true;
    }
    // The cast matters where char is signed: 0xC4 would be negative there and miss its case label.
    // "_" is no word character, so a whole-word search for "LOOP" also finds it in "LOOP_1".
    switch (static_cast<unsigned char>(c)) {
    case 0xC4: // Ä
    case 0xD6: // Ö
    case 0xDC: // Ü
    case 0xE4: // ä
    case 0xF6: // ö
    case 0xFC: // ü
    case 0xDF: // ß
        return true;
    default:
        return false;
    }
}

std::string expandEscapes(std::string_view text, EscapeForms forms) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size()) {
            const char c = text[i + 1];
            const char key = forms == EscapeForms::LowerAndUpper ? static_cast<char>(c | 0x20) : c;
            const char* expansion = key == 'a'   ? "\r"
                                    : key == 't' ? "\t"
                                    : key == 'p' ? "\r\n"
                                                 : nullptr;
            if (expansion != nullptr) {
                out += expansion;
                ++i;
                continue;
            }
        }
        // An unknown pair or a "^" at the end stays as typed. Only the "^" is copied, so in "^^p"
        // the second one still starts a line break.
        out += text[i];
    }
    return out;
}

std::string wholeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF is taken as one break, and a lone CR or LF becomes a whole one. "^a" therefore
        // ends up equal to "^p", and "^a^p" gives two breaks.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string searchPattern(std::string_view field, bool caseSensitive) {
    std::string text(field);
    if (!caseSensitive) {
        // Folding comes before expansion and turns "^p" into "^P", which is why the expansion has
        // to accept both cases.
        std::transform(text.begin(), text.end(), text.begin(), upperAscii);
    }
    return wholeLineBreaks(expandEscapes(text, EscapeForms::LowerAndUpper));
}

std::string replacementText(std::string_view field, EscapeForms forms) {
    return wholeLineBreaks(expandEscapes(field, forms));
}

std::optional<TextMatch> findText(std::string_view text, std::size_t selStart,
                                  std::size_t selLength, std::string_view searchField,
                                  const SearchOptions& options) {
    return findPattern(text, selStart, selLength, searchPattern(searchField, options.caseSensitive),
                       options);
}

std::optional<ReplaceEdit> replaceOnce(std::string_view text, std::size_t selStart,
                                       std::size_t selLength, std::string_view searchField,
                                       std::string_view replaceField,
                                       const SearchOptions& options) {
    const std::string pattern = searchPattern(searchField, options.caseSensitive);
    std::size_t from = std::min(selStart, text.size());
    std::size_t length = std::min(selLength, text.size() - from);
    // A selected occurrence is the current one: start the find so that it
    // reaches that occurrence first, in either direction.
    if (sameUnderSearch(text.substr(from, length), pattern, options.caseSensitive)) {
        // With characters 4 to 6 selected, from becomes 7 and the length 0, so the upward scan
        // tests 4 first; downwards the scan begins at 4 itself.
        if (options.direction == SearchDirection::Up) {
            from += length;
        }
        length = 0;
    }
    const std::optional<TextMatch> match = findPattern(text, from, length, pattern, options);
    if (!match) {
        return std::nullopt;
    }
    ReplaceEdit edit;
    edit.start = match->start;
    edit.end = match->start + match->length;
    edit.text = replacementText(replaceField, EscapeForms::LowerOnly);
    edit.selStart = match->start;
    edit.selLength = edit.text.size();
    return edit;
}

ReplaceAllResult replaceAll(std::string_view text, std::size_t selStart, std::size_t selLength,
                            std::string_view searchField, std::string_view replaceField,
                            const SearchOptions& options) {
    ReplaceAllResult result;
    const std::size_t caret = std::min(selStart, text.size());
    if (selLength == 0) {
        result.start = 0;
        result.end = text.size();
    } else {
        result.start = caret;
        result.end = caret + std::min(selLength, text.size() - caret);
    }
    // Positions in work count from the range start, and its edges act as text ends for the
    // whole-word test even when a letter stands just outside the selection.
    const std::string_view work = text.substr(result.start, result.end - result.start);
    const std::string pattern = searchPattern(searchField, options.caseSensitive);
    result.replacement = replacementText(replaceField, EscapeForms::LowerAndUpper);
    result.matchLength = pattern.size();
    const std::size_t length = pattern.size();

    if (length > 0) {
        std::size_t p = 0;
        while (p + length <= work.size()) {
            // Word ends are judged on the text as it was, so an earlier
            // replacement never decides whether a later occurrence counts.
            if (equalAt(work, p, pattern, options.caseSensitive) &&
                (!options.wholeWord ||
                 (nonWordBefore(work, p) && nonWordAfter(work, p + length)))) {
                result.matches.push_back(result.start + p);
                // Matches never overlap: "AA" in "AAA" counts once, at 0. applyReplaceAll relies
                // on that and on the ascending order.
                p += length;
            } else {
                ++p;
            }
        }
    }
    result.count = static_cast<int>(result.matches.size());
    if (result.count == 0) {
        result.selStart = result.start;
        result.selLength = result.end - result.start;
        return result;
    }
    // The new length follows from the sizes alone: 10 characters with two matches of 3, each
    // replaced by 1, leave 6, so a caret at 8 moves to 6.
    const std::size_t newSize = text.size() - result.matches.size() * length +
                                result.matches.size() * result.replacement.size();
    result.selStart = std::min(caret, newSize);
    result.selLength = 0;
    return result;
}

// Needs the same text that replaceAll was given, since the matches are positions in it. Without
// matches the result is a plain copy.
std::string applyReplaceAll(std::string_view text, const ReplaceAllResult& result) {
    std::string out;
    out.reserve(text.size() + result.matches.size() * result.replacement.size());
    std::size_t from = 0;
    for (const std::size_t at : result.matches) {
        out.append(text.substr(from, at - from));
        out += result.replacement;
        from = at + result.matchLength;
    }
    out.append(text.substr(std::min(from, text.size())));
    return out;
}

std::optional<LabelSearch> labelSearch(std::string_view text, std::size_t caret) {
    const auto delimiter = [](char c) {
        return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ':';
    };
    caret = std::min(caret, text.size());
    if (caret == 0 || delimiter(text[caret - 1])) {
        return std::nullopt;
    }
    std::size_t first = caret - 1;
    while (first > 0 && !delimiter(text[first - 1])) {
        --first;
    }
    std::size_t last = caret;
    while (last < text.size() && !delimiter(text[last])) {
        ++last;
    }
    LabelSearch search;
    // ":" is itself a delimiter, so the run never holds one. With the caret at the end of "JMP
    // LOOP" this gives "LOOP:", sought from the start of the text.
    search.searchText = std::string(text.substr(first, last - first)) + ":";
    search.options = SearchOptions{false, true, SearchDirection::Down};
    // A label that is not found leaves match empty, yet the search is still returned; nullopt
    // means there was no word before the caret.
    search.match = findText(text, 0, 0, search.searchText, search.options);
    return search;
}

} // namespace kx
