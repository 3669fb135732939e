/*
 * Checks word completion from the bare lookup up to whole typing sessions. completionAt is fed
 * texts, carets and word lists directly, without key state. TypingEditor then plays the editor: a
 * key runs through completionKeyDown, the text edit, completeAfterChange and completionKeyUp, in
 * that order, and the CompletionState it holds carries what one step tells the next. The closing
 * tests call those functions on a bare CompletionState to pin down when a change may offer.
 */
#include "editor/completion.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

using Source = CompletionSource;

// A small mnemonic list in table order; the first entry beginning with "L"
// is LII, and CALL comes before CAL on purpose.
const std::vector<std::string> kMnemonics = {"",   "~",    "LII", "LIDP", "LDD",
                                             "LD", "CALL", "CAL", "RTN",  "INCA"};
const std::vector<std::string> kBasicWords = {"PRINT", "PAUSE", "INPUT", "GOTO", "GOSUB"};

// An offer is the part of the first matching word behind the letters already typed, ready to be
// inserted at the caret. Mnemonics follow the typed case, "Li" giving "i". The caret must stand at
// the text end, before a blank or before a line break; a comma, tab or letter behind it stops the
// offer.
TEST(Completion, OffersTheRestOfTheFirstMatchingWord) {
    struct Case {
        std::string_view note;
        std::string_view text;
        std::size_t caret;
        Source source;
        std::optional<std::string_view> offer;
    };
    const std::array cases = {
        Case{"lower case word, lower case offer", "l", 1, Source::Mnemonics, "ii"},
        Case{"upper case word, upper case offer", "L", 1, Source::Mnemonics, "II"},
        Case{"one lower-case letter is enough", "Li", 2, Source::Mnemonics, "i"},
        Case{"second letter narrows the choice", "LID", 3, Source::Mnemonics, "P"},
        Case{"first match in table order", "cal", 3, Source::Mnemonics, "l"},
        Case{"the first match is the word itself", "LIDP", 4, Source::Mnemonics, std::nullopt},
        Case{"BASIC words as stored", "pr", 2, Source::BasicWords, "INT"},
        Case{"BASIC upper case", "GO", 2, Source::BasicWords, "TO"},
        Case{"before a blank", "l X", 1, Source::Mnemonics, "ii"},
        Case{"before a line break", "NOP\r\nl\r\nX", 6, Source::Mnemonics, "ii"},
        Case{"only letters form the word", "LD A,l", 6, Source::Mnemonics, "ii"},
        Case{"before a comma", "l,X", 1, Source::Mnemonics, std::nullopt},
        Case{"before a tab", "l\tX", 1, Source::Mnemonics, std::nullopt},
        Case{"inside a word", "lX", 1, Source::Mnemonics, std::nullopt},
        Case{"no letter before the caret", "LD 1", 4, Source::Mnemonics, std::nullopt},
        Case{"umlaut is no letter here", "\xe4", 1, Source::Mnemonics, std::nullopt},
        Case{"text start", "LD", 0, Source::Mnemonics, std::nullopt},
        Case{"no entry matches", "qx", 2, Source::Mnemonics, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note));
        const auto& words = c.source == Source::Mnemonics ? kMnemonics : kBasicWords;
        const std::optional<CompletionOffer> offer = completionAt(c.text, c.caret, words, c.source);
        // Ends the test on a mismatch, so *c.offer below is read only when it holds a value.
        ASSERT_EQ(offer.has_value(), c.offer.has_value());
        if (offer) {
            EXPECT_EQ(offer->text, *c.offer);
            EXPECT_EQ(offer->position, c.caret);
        }
    }
}

// An empty entry or "~" must not count as a match for "l", and an empty list yields no offer.
TEST(Completion, NothingWithoutASource) {
    const std::vector<std::string> placeholders = {"", "~", ""};
    EXPECT_FALSE(completionAt("l", 1, placeholders, Source::Mnemonics));
    EXPECT_FALSE(completionAt("l", 1, {}, Source::BasicWords));
}

// The range runs from 33 to 122 with both ends inside. Delete (46) falls within it and Backspace
// (8) does not, which the typing tests below rely on.
TEST(CompletionKeys, RangeOfVirtualKeys) {
    for (const int key : {33, 37, 46, 48, 65, 90, 96, 112, 122}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(isCompletionKey(key));
    }
    for (const int key : {0, 8, 13, 32, 123, 188, 190}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(isCompletionKey(key));
    }
}

// An editor that types like the real one: key down, the edit over the
// selection, the change event, key up. An offered completion is inserted and
// selected as the editor's own change, which runs no completion.
class TypingEditor {
public:
    explicit TypingEditor(bool completionOn) : completionOn_(completionOn) {}

    // Backspace and Delete without a selection first select one character, so a single replace
    // serves typing, deleting and overwriting.
    void key(int virtualKey, std::string_view typed) {
        // Must come before the edit: the edit clears selLength_, and the skip flag depends on
        // whether the key went down over a selection.
        completionKeyDown(state_, virtualKey, selLength_ > 0, completionOn_);
        // The test of selStart_ keeps the unsigned position from wrapping below 0 at the text
        // start.
        if (virtualKey == 8 && selLength_ == 0 && selStart_ > 0) { // Backspace
            --selStart_;
            selLength_ = 1;
        }
        if (virtualKey == 46 && selLength_ == 0 && selStart_ < text_.size()) { // Delete
            selLength_ = 1;
        }
        text_.replace(selStart_, selLength_, typed);
        selStart_ += typed.size();
        selLength_ = 0;
        // Sees the text after the edit, with the caret behind the typed characters. For "c" the
        // offer is "all" at 1; the text becomes "call" with those three letters selected, so the
        // next key overwrites them.
        if (const auto offer = completeAfterChange(state_, completionOn_, text_, selStart_,
                                                   kMnemonics, Source::Mnemonics)) {
            text_.insert(offer->position, offer->text);
            selStart_ = offer->position;
            selLength_ = offer->text.size();
        }
        completionKeyUp(state_);
    }
    void type(char c) {
        // Letter keys are reported by their upper-case code: 'c' (99) goes down as 67 while the
        // text still receives 'c'.
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        key(upper, std::string(1, c));
    }

    const std::string& text() const { return text_; }
    std::string selected() const { return text_.substr(selStart_, selLength_); }

private:
    bool completionOn_;
    CompletionState state_;
    std::string text_;
    std::size_t selStart_ = 0;
    std::size_t selLength_ = 0;
};

TEST(CompletionTyping, TypingOverAnOfferOffersNothingOnce) {
    TypingEditor editor(true);
    editor.type('c');
    EXPECT_EQ(editor.text(), "call");
    EXPECT_EQ(editor.selected(), "all");
    editor.type('a'); // replaces the offer: nothing new
    EXPECT_EQ(editor.text(), "ca");
    EXPECT_EQ(editor.selected(), "");
    editor.type('l'); // the letter after that offers again
    EXPECT_EQ(editor.text(), "call");
    EXPECT_EQ(editor.selected(), "l");
}

// Delete is within the key range, so it is the selection present at key down that keeps "II" from
// being offered again behind the "L".
TEST(CompletionTyping, DeleteRemovesTheOfferAndOffersNothing) {
    TypingEditor editor(true);
    editor.type('L');
    EXPECT_EQ(editor.selected(), "II");
    editor.key(46, "");
    EXPECT_EQ(editor.text(), "L");
    EXPECT_EQ(editor.selected(), "");
}

// Removing the offer by Backspace arms no skip, so the "D" typed next is completed at once: "LD"
// finds LDD before LD.
TEST(CompletionTyping, BackspaceOffersNothing) {
    TypingEditor editor(true);
    editor.type('L');
    editor.key(8, ""); // removes the offer
    editor.type('D');
    EXPECT_EQ(editor.selected(), "D");
    editor.key(8, "");
    editor.key(8, ""); // back to "L" at the line end, but Backspace is outside the range
    EXPECT_EQ(editor.text(), "L");
    EXPECT_EQ(editor.selected(), "");
}

TEST(CompletionTyping, OffNeverOffers) {
    TypingEditor editor(false);
    editor.type('c');
    editor.type('a');
    EXPECT_EQ(editor.text(), "ca");
    EXPECT_EQ(editor.selected(), "");
}

// The same text and caret bring an offer only between key down and key up, because key up sets
// lastKey back to 0.
TEST(CompletionState, ChangesWithoutAHeldKeyOfferNothing) {
    CompletionState state;
    EXPECT_FALSE(completeAfterChange(state, true, "l", 1, kMnemonics, Source::Mnemonics));
    completionKeyDown(state, 'L', false, true);
    EXPECT_TRUE(completeAfterChange(state, true, "l", 1, kMnemonics, Source::Mnemonics));
    completionKeyUp(state);
    EXPECT_EQ(state.lastKey, 0);
    EXPECT_FALSE(completeAfterChange(state, true, "l", 1, kMnemonics, Source::Mnemonics));
}

// While completion is on, a key down writes the flag afresh: set for a key in range over a
// selection, cleared otherwise.
TEST(CompletionState, SkipOnceIsArmedOnlyWhileOn) {
    CompletionState state;
    completionKeyDown(state, 'A', true, false); // off: the flag is left alone
    EXPECT_FALSE(state.skipOnce);
    completionKeyDown(state, 'A', true, true);
    EXPECT_TRUE(state.skipOnce);
    completionKeyDown(state, 8, true, true); // Backspace is outside the range
    EXPECT_FALSE(state.skipOnce);
    completionKeyDown(state, 'A', true, true);
    completionKeyDown(state, 'B', false, true); // a key without a selection clears it
    EXPECT_FALSE(state.skipOnce);
}

} // namespace
} // namespace kx
