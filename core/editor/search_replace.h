#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Searching and replacing in the editor text. The text holds its line breaks
// as CR LF and every position counts from 0 over the whole text, so a line
// break counts two.

enum class SearchDirection { Down, Up };

struct SearchOptions {
    bool caseSensitive = false;
    bool wholeWord = false; // honoured downwards and by replace-all
    SearchDirection direction = SearchDirection::Down;
};

struct TextMatch {
    std::size_t start = 0;
    std::size_t length = 0;

    bool operator==(const TextMatch&) const = default;
};

// 0-9, A-Z, a-z and the Windows-1252 letters Ä Ö Ü ä ö ü ß.
bool isSearchWordChar(char c);

enum class EscapeForms {
    LowerAndUpper, // ^a ^A, ^t ^T, ^p ^P
    LowerOnly,     // ^a ^t ^p; ^A ^T ^P stay as typed
};

// Left to right: ^a becomes CR, ^t TAB and ^p CR LF.
std::string expandEscapes(std::string_view text, EscapeForms forms);

// Lone CRs and LFs become CR LF: the editor holds whole line breaks only, so
// a match or an insertion never splits or half-builds one.
std::string wholeLineBreaks(std::string_view text);

// The search field's text as it is compared: letters a-z upper-cased unless
// the search is case-sensitive, then escapes of both forms, whole line breaks.
std::string searchPattern(std::string_view field, bool caseSensitive);

// A replacement field's text as it is inserted.
std::string replacementText(std::string_view field, EscapeForms forms);

// The find of the search dialog (and the replace dialog's "&Suchen") on the
// selection [selStart, selStart + selLength). Downwards it starts right
// behind the selection; a whole-word match there needs no non-word character
// before it. Upwards the match ends at the selection start at the latest.
// An empty search text finds nothing.
std::optional<TextMatch> findText(std::string_view text, std::size_t selStart,
                                  std::size_t selLength, std::string_view searchField,
                                  const SearchOptions& options);

struct ReplaceEdit {
    // Replace [start, end) by `text`, then select the inserted text.
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    std::size_t selStart = 0;
    std::size_t selLength = 0;
};

// "&Ersetzen": when the selection already is an occurrence, that one is
// replaced, else the next one the find reaches. The replacement knows only
// the lower-case escapes. Nothing when the find fails (the editor keeps its
// selection).
std::optional<ReplaceEdit> replaceOnce(std::string_view text, std::size_t selStart,
                                       std::size_t selLength, std::string_view searchField,
                                       std::string_view replaceField, const SearchOptions& options);

struct ReplaceAllResult {
    int count = 0;
    // The searched range: the selection, or the whole text without one.
    std::size_t start = 0;
    std::size_t end = 0;
    // Where the replaced occurrences start, ascending and never overlapping;
    // each is `matchLength` characters long and becomes `replacement`. The
    // editor changes only these, so everything between them stays as it is.
    std::vector<std::size_t> matches;
    std::size_t matchLength = 0;
    std::string replacement;
    // The selection afterwards: the caret at the old selection start after
    // replacing; the searched range selected when nothing was found.
    std::size_t selStart = 0;
    std::size_t selLength = 0;
};

// "&Alle ersetzen" left to right inside the selection (the whole text without
// one). The search goes on behind each inserted replacement, so a replacement
// that contains the search text is never searched again. With whole words
// the ends of the searched range count as non-word characters. One pass over
// the range, whatever the number of occurrences.
ReplaceAllResult replaceAll(std::string_view text, std::size_t selStart, std::size_t selLength,
                            std::string_view searchField, std::string_view replaceField,
                            const SearchOptions& options);

// `text` with the occurrences of `result` replaced.
std::string applyReplaceAll(std::string_view text, const ReplaceAllResult& result);

struct LabelSearch {
    std::string searchText;         // the label followed by ":", for the search field
    SearchOptions options;          // not case-sensitive, whole word, downwards
    std::optional<TextMatch> match; // the first definition from the text start
};

// "Marke su&chen": the word around the caret, delimited by TAB, LF, CR, blank
// and ":", and its definition. Nothing when the caret is at the text start or
// right behind a delimiter.
std::optional<LabelSearch> labelSearch(std::string_view text, std::size_t caret);

} // namespace kx
