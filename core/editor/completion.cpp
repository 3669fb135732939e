/*
 * Offers the rest of a word while the user types, taken from the first table entry that begins
 * with it. Key events fill a CompletionState and the text change that follows reads it:
 * completeAfterChange checks the key, uses up the skip-once flag, then leaves the lookup to
 * completionAt, which works on text and caret alone. So completionKeyDown has to run before the
 * change it belongs to; after completionKeyUp, changes offer nothing until the next key down.
 */
#include "editor/completion.h"

#include "text/ascii.h"

#include <algorithm>

namespace kx {
namespace {

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the typed side is upper-cased, so a lower-case letter in an entry never matches.
bool startsWithUpper(std::string_view entry, std::string_view word) {
    if (entry.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (entry[i] != upperAscii(word[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isCompletionKey(int virtualKey) {
    return virtualKey >= 33 && virtualKey <= 122;
}

void completionKeyDown(CompletionState& state, int virtualKey, bool editorHasSelection,
                       bool completionOn) {
    state.lastKey = virtualKey;
    if (completionOn) {
        // Assigned on each key down, so a key without a selection also clears a flag that no
        // change has used up.
        state.skipOnce = editorHasSelection && isCompletionKey(virtualKey);
    }
}

void completionKeyUp(CompletionState& state) {
    state.lastKey = 0;
}

std::string_view completionWord(std::string_view text, std::size_t caret) {
    caret = std::min(caret, text.size());
    if (caret < text.size() && text[caret] != '\r' && text[caret] != '\n' && text[caret] != ' ') {
        return {};
    }
    std::size_t first = caret;
    while (first > 0 && isAsciiLetter(text[first - 1])) {
        --first;
    }
    return text.substr(first, caret - first);
}

std::optional<CompletionOffer> completionAt(std::string_view text, std::size_t caret,
                                            std::span<const std::string> words,
                                            CompletionSource source) {
    const std::string_view word = completionWord(text, caret);
    if (word.empty()) {
        return std::nullopt;
    }
    const auto entry = std::find_if(words.begin(), words.end(),
                                    [&](const std::string& w) { return startsWithUpper(w, word); });
    // Only the first hit counts: with MOV before MOVE in the table, typing "mov" offers nothing.
    if (entry == words.end() || entry->size() == word.size()) {
        return std::nullopt;
    }
    CompletionOffer offer;
    offer.position = std::min(caret, text.size());
    offer.text = entry->substr(word.size());
    // One lower-case letter is enough: for mnemonics, "Mo" against "MOV" offers "v", while "MO"
    // offers "V".
    const bool typedLower =
        std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (source == CompletionSource::Mnemonics && typedLower) {
        std::transform(offer.text.begin(), offer.text.end(), offer.text.begin(), asciiLower);
    }
    return offer;
}

std::optional<CompletionOffer> completeAfterChange(CompletionState& state, bool completionOn,
                                                   std::string_view text, std::size_t caret,
                                                   std::span<const std::string> words,
                                                   CompletionSource source) {
    if (!completionOn || !isCompletionKey(state.lastKey)) {
        return std::nullopt;
    }
    if (state.skipOnce) {
        state.skipOnce = false;
        return std::nullopt;
    }
    return completionAt(text, caret, words, source);
}

} // namespace kx
