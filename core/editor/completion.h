#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kx {

// Automatic word completion while typing. The text holds its line breaks as
// CR LF; positions count from 0 and a line break counts two.

// Where the words come from decides the case of the offered text.
enum class CompletionSource {
    Mnemonics,  // assembler mode: lower case when the typed word has a lower-case letter
    BasicWords, // BASIC mode: as stored
};

// What the editor remembers between its key and change events.
struct CompletionState {
    int lastKey = 0;       // virtual-key code of the key held down, 0 when released
    bool skipOnce = false; // the next change replaced a selection: offer nothing
};

// Keys whose change runs the completion: virtual-key codes 33 to 122 (page,
// cursor, Insert, Delete, digits, letters, keypad, F1 to F11).
bool isCompletionKey(int virtualKey);

// Key down in the editor. While completion is on, typing over a selection (in
// particular over an offered completion) arms the skip-once rule.
void completionKeyDown(CompletionState& state, int virtualKey, bool editorHasSelection,
                       bool completionOn);
void completionKeyUp(CompletionState& state);

struct CompletionOffer {
    // Insert `text` at `position`, keep the caret there and select the
    // inserted text, so the next typed character replaces it.
    std::size_t position = 0;
    std::string text;
};

// The word typed before the caret: letters A-Z and a-z, only when the caret
// is at the text end or in front of a line break or a blank. Empty otherwise.
std::string_view completionWord(std::string_view text, std::size_t caret);

// The rest of the first word (in table order) that begins with the typed
// word upper-cased; nothing when there is no word, no such entry, or that
// entry is the word itself.
std::optional<CompletionOffer> completionAt(std::string_view text, std::size_t caret,
                                            std::span<const std::string> words,
                                            CompletionSource source);

// A text change that the completion's own insertion did not make. Applies the
// key and skip-once rules, then offers a completion.
std::optional<CompletionOffer> completeAfterChange(CompletionState& state, bool completionOn,
                                                   std::string_view text, std::size_t caret,
                                                   std::span<const std::string> words,
                                                   CompletionSource source);

} // namespace kx
