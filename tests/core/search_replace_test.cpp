/*
 * Pins down search and replace on text whose line breaks are CR LF, using googletest. Positions
 * are byte offsets and a break counts as two. The table tests run each row under a SCOPED_TRACE,
 * so a failure names its row. A typed field passes through escape expansion and line-break
 * completion before it is compared or inserted. The calls that replace only describe an edit: a
 * single one is carried out here by a local helper, a list of matches by applyReplaceAll. Tests
 * share nothing but constants and that helper, so they can run in any order.
 */
#include "editor/search_replace.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

// The braces fill case sensitivity, whole word and direction, in that order. Empty braces take the
// defaults, which the cases below expect to mean downwards, any case and parts of words too.
constexpr SearchOptions kDown{};
constexpr SearchOptions kDownWord{false, true, SearchDirection::Down};
constexpr SearchOptions kDownCase{true, false, SearchDirection::Down};
constexpr SearchOptions kUp{false, false, SearchDirection::Up};
constexpr SearchOptions kUpWord{false, true, SearchDirection::Up};

// Carries out one edit on a copy of the text. The end is exclusive, so equal start and end insert
// without deleting. A start beyond the text makes std::string::replace throw.
std::string apply(std::string_view text, std::size_t start, std::size_t end,
                  std::string_view insert) {
    std::string out(text);
    out.replace(start, end - start, insert);
    return out;
}

// One pass from the left, where a caret counts only together with a known letter after it. In
// "^^a" the first caret is followed by another caret and stays, then "^a" gives CR. LowerOnly
// leaves the upper-case forms as typed text.
TEST(SearchEscapes, ExpandLeftToRight) {
    struct Case {
        std::string_view text;
        EscapeForms forms;
        std::string_view expected;
    };
    const std::array cases = {
        Case{"a^pb", EscapeForms::LowerAndUpper, "a\r\nb"},
        Case{"^a^A", EscapeForms::LowerAndUpper, "\r\r"},
        Case{"^t^T", EscapeForms::LowerAndUpper, "\t\t"},
        Case{"^P", EscapeForms::LowerAndUpper, "\r\n"},
        Case{"^a^t^p", EscapeForms::LowerOnly, "\r\t\r\n"},
        Case{"^A^T^P", EscapeForms::LowerOnly, "^A^T^P"},
        // The first caret is plain text; the second one starts an escape.
        Case{"^^a", EscapeForms::LowerAndUpper, "^\r"},
        Case{"^x^", EscapeForms::LowerAndUpper, "^x^"},
        Case{"", EscapeForms::LowerAndUpper, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(expandEscapes(c.text, c.forms), c.expected);
    }
}

TEST(SearchEscapes, PatternsHoldWholeLineBreaks) {
    // A lone CR, a lone LF and a CR LF pair each end up as one CR LF. The trailing LF CR is in the
    // wrong order for a pair, so it counts as two breaks.
    EXPECT_EQ(wholeLineBreaks("a\rb\nc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    // Not case-sensitive: a-z upper-cased first, so "^p" and "^P" both work.
    EXPECT_EQ(searchPattern("a^pb", false), "A\r\nB");
    EXPECT_EQ(searchPattern("a^Pb", true), "a\r\nb");
    // Only a-z are upper-cased, so the byte 0xe4 stays as it is. The CR from "^a" is completed to
    // CR LF, because a pattern with a bare CR would match only half a break.
    EXPECT_EQ(searchPattern("ld^a\xe4", false), "LD\r\n\xe4");
    EXPECT_EQ(replacementText("x^ay", EscapeForms::LowerOnly), "x\r\ny");
    EXPECT_EQ(replacementText("x^Ay", EscapeForms::LowerOnly), "x^Ay");
}

TEST(SearchWords, WordCharacters) {
    // The string_view leaves out the literal's closing NUL, which a loop over the bare literal
    // would also visit.
    for (const char c : std::string_view("09AZaz\xc4\xd6\xdc\xe4\xf6\xfc\xdf")) {
        // Plain char may be signed, so the detour through unsigned char makes the trace show 0xc4
        // as 196 and not as -60.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_TRUE(isSearchWordChar(c));
    }
    // The characters @ [ ` { sit directly outside A-Z and a-z, and the colon directly after 9, so
    // a range that is off by one fails here. The last three bytes show that not every byte above
    // 0x7f is a word character.
    for (const char c : std::string_view("_-:, \t\r\n@[`{\xe9\xc9\xb5")) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_FALSE(isSearchWordChar(c));
    }
}

// Downwards the search starts behind the selection: with 3 and 2 in "LD LD LD" it starts at 5 and
// finds 6. Upwards a match must end at or before the selection start: in "ABAB" with the caret at
// 3, the match at 2 would end at 4, so 0 is found. The starting point counts as a word end, which
// is why "LD" in "xLD" is a whole word from caret 1 but not from 0. Whole word has no effect
// upwards.
TEST(SearchFind, Cases) {
    struct Case {
        std::string_view note;
        std::string_view text;
        std::size_t selStart;
        std::size_t selLength;
        std::string_view field;
        SearchOptions options;
        std::optional<TextMatch> expected;
    };
    // The second line starts at 7: five characters plus CR LF. The whole text is 13 long.
    const std::string_view ldi = "LDI B\r\nLD A,1";
    const std::array cases = {
        Case{"whole word skips LDI", ldi, 0, 0, "LD", kDownWord, TextMatch{7, 2}},
        Case{"without whole word LDI counts", ldi, 0, 0, "ld", kDown, TextMatch{0, 2}},
        Case{"upwards from the end", ldi, 13, 0, "LD", kUpWord, TextMatch{7, 2}},
        Case{"upwards ignores whole word", ldi, 7, 2, "LD", kUpWord, TextMatch{0, 2}},
        Case{"caret before xLD", "xLD", 0, 0, "LD", kDownWord, std::nullopt},
        Case{"caret between x and LD", "xLD", 1, 0, "LD", kDownWord, TextMatch{1, 2}},
        Case{"word char after stops it", "LDx", 0, 0, "LD", kDownWord, std::nullopt},
        Case{"whole word at text start", "LD,A", 0, 0, "ld", kDownWord, TextMatch{0, 2}},
        Case{"whole word at text end", "JP LD", 0, 0, "LD", kDownWord, TextMatch{3, 2}},
        Case{"between punctuation", "x(LD)", 0, 0, "LD", kDownWord, TextMatch{2, 2}},
        Case{"underscore is no word char", "x_LD_", 0, 0, "LD", kDownWord, TextMatch{2, 2}},
        Case{"umlaut is a word char", "\xe4LD LD", 0, 0, "LD", kDownWord, TextMatch{4, 2}},
        Case{"case-sensitive", "LD ld", 0, 0, "ld", kDownCase, TextMatch{3, 2}},
        Case{"case-insensitive", "ld LD", 1, 0, "Ld", kDown, TextMatch{3, 2}},
        Case{"umlauts compare as typed", "\xc4 \xe4", 0, 0, "\xe4", kDown, TextMatch{2, 1}},
        Case{"line break escape", "xa\r\nby", 0, 0, "a^pb", kDown, TextMatch{1, 4}},
        Case{"line break escape upper case", "xA\r\nBy", 0, 0, "a^Pb", kDown, TextMatch{1, 4}},
        Case{"line break escape case-sensitive", "xA\r\nBy", 0, 0, "a^pb", kDownCase, std::nullopt},
        Case{"CR escape takes the whole break", "AB\r\nC", 0, 0, "b^a", kDown, TextMatch{1, 3}},
        Case{"tab escape", "LD\tA", 0, 0, "^t", kDown, TextMatch{2, 1}},
        Case{"match at the very end", "ABC", 0, 0, "BC", kDown, TextMatch{1, 2}},
        Case{"again from behind the match", "LD LD LD", 3, 2, "LD", kDown, TextMatch{6, 2}},
        Case{"nothing behind the last match", "ABC", 1, 2, "BC", kDown, std::nullopt},
        Case{"third line counts breaks as two", "A\r\nB\r\nLD", 0, 0, "LD", kDown, TextMatch{6, 2}},
        Case{"upwards, match ends at the caret", "ABC", 2, 0, "AB", kUp, TextMatch{0, 2}},
        Case{"upwards, no match over the caret", "ABC", 1, 0, "AB", kUp, std::nullopt},
        Case{"upwards, the match left of the caret", "ABAB", 3, 0, "AB", kUp, TextMatch{0, 2}},
        Case{"upwards past a one-letter match", "AXA", 2, 1, "a", kUp, TextMatch{0, 1}},
        Case{"upwards again before the match", "LD LD", 3, 2, "LD", kUp, TextMatch{0, 2}},
        Case{"upwards, a caret past the end", "LD", 50, 0, "LD", kUp, TextMatch{0, 2}},
        Case{"downwards, a caret past the end", "LD", 50, 0, "LD", kDown, std::nullopt},
        Case{"empty search text", "ABC", 0, 0, "", kDown, std::nullopt},
        Case{"empty search text upwards", "ABC", 3, 0, "", kUp, std::nullopt},
        Case{"longer than the text", "AB", 0, 0, "ABC", kDown, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note));
        // Comparing the optionals checks both whether there is a match and its start and length.
        EXPECT_EQ(findText(c.text, c.selStart, c.selLength, c.field, c.options), c.expected);
    }
}

// A selection that itself matches the field is replaced in either direction; otherwise the normal
// search runs from it. In "ld LD" with "ld" selected and case-sensitive "LD", the selection does
// not match, so the occurrence at 3 is replaced. Unlike replaceAll, only lower-case escapes work
// in the replacement here.
TEST(ReplaceOnce, ReplacesTheSelectedOccurrenceOrTheNextOne) {
    struct Case {
        std::string_view note;
        std::string_view text;
        std::size_t selStart;
        std::size_t selLength;
        std::string_view field;
        std::string_view replacement;
        SearchOptions options;
        // Empty means that no edit may come back; resultSelStart is then not looked at.
        std::optional<std::string_view> result; // the text after the edit
        std::size_t resultSelStart;
    };
    const std::array cases = {
        Case{"selected match", "LD LD", 3, 2, "ld", "X", kDown, "LD X", 3},
        Case{"caret only: next one", "LD LD", 1, 0, "LD", "X", kDown, "LD X", 3},
        Case{"other selection: next one", "LD LD", 0, 1, "LD", "X", kDown, "LD X", 3},
        Case{"selected match upwards", "LD LD", 3, 2, "LD", "X", kUp, "LD X", 3},
        Case{"caret upwards: previous one", "LD LD", 3, 0, "LD", "X", kUp, "X LD", 0},
        Case{"selection differs in case, case-sensitive", "ld LD", 0, 2, "LD", "X", kDownCase,
             "ld X", 3},
        Case{"selected line-break match", "a\r\nb a\r\nb", 0, 4, "a^pb", "-", kDown, "- a\r\nb", 0},
        Case{"lower-case escapes only", "A B", 0, 0, " ", "^p^P^t", kDown, "A\r\n^P\tB", 1},
        Case{"empty replacement deletes", "A B", 0, 0, " ", "", kDown, "AB", 1},
        Case{"nothing found", "A B", 0, 0, "C", "X", kDown, std::nullopt, 0},
        Case{"empty search text", "A B", 0, 0, "", "X", kDown, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note));
        const std::optional<ReplaceEdit> edit =
            replaceOnce(c.text, c.selStart, c.selLength, c.field, c.replacement, c.options);
        // Must be an ASSERT: it leaves the test before an edit nobody expected leads to reading an
        // empty result.
        ASSERT_EQ(edit.has_value(), c.result.has_value());
        if (edit) {
            EXPECT_EQ(apply(c.text, edit->start, edit->end, edit->text), *c.result);
            EXPECT_EQ(edit->selStart, c.resultSelStart);
            // The selection covers the expanded text, not the typed one: "^p^P^t" is six
            // characters, but five are inserted.
            EXPECT_EQ(edit->selLength, edit->text.size());
        }
    }
}

TEST(ReplaceOnce, RepeatedClicksWalkThroughTheText) {
    // Replacing LD by LDI: the inserted text stays selected, so the next click
    // moves on instead of replacing the LD inside LDI again.
    std::string text = "LD A\r\nld B\r\nXLD";
    std::size_t selStart = 0;
    std::size_t selLength = 0;
    int clicks = 0;
    // Each edit's offsets belong to the text it was computed from, so text and selection have to
    // be updated together before the next call. The second click searches from 3 and finds "ld" at
    // 7; the third searches from 10 and rejects the LD in XLD, which ends the loop.
    while (const auto edit = replaceOnce(text, selStart, selLength, "ld", "LDI", kDownWord)) {
        text = apply(text, edit->start, edit->end, edit->text);
        selStart = edit->selStart;
        selLength = edit->selLength;
        // Stops a run that keeps replacing its own output, which would otherwise never end.
        ASSERT_LT(++clicks, 10);
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(text, "LDI A\r\nLDI B\r\nXLD");
    EXPECT_EQ(selStart, 7u);
    EXPECT_EQ(selLength, 3u);
}

// Without a selection the whole text is searched, wherever the caret is; with one, only matches
// inside it count. Its ends act as word ends, so "LD" selected in "xLDx" is a whole word. Matching
// goes on behind each match in the old text: "aaa" holds "aa" once and gives "ba". Word ends also
// come from the old text; otherwise the "x" put in for the first "-" would keep the second from
// matching.
TEST(ReplaceAll, Cases) {
    struct Case {
        std::string_view note;
        std::string_view text;
        std::size_t selStart;
        std::size_t selLength;
        std::string_view field;
        std::string_view replacement;
        SearchOptions options;
        int count;
        std::string_view result; // the whole text afterwards
    };
    const std::array cases = {
        Case{"every case", "mov a\r\nMOV b\r\nMov c", 0, 0, "mov", "ld", kDown, 3,
             "ld a\r\nld b\r\nld c"},
        Case{"case-sensitive", "mov MOV Mov", 0, 0, "mov", "ld", kDownCase, 1, "ld MOV Mov"},
        Case{"empty replacement removes", "LD A\r\nLD B", 0, 0, "LD ", "", kDown, 2, "A\r\nB"},
        Case{"replacement holds the search text", "LD LD", 0, 0, "LD", "LDI", kDown, 2, "LDI LDI"},
        Case{"only inside the selection", "LD LD LD", 3, 2, "LD", "X", kDown, 1, "LD X LD"},
        Case{"selection across lines", "LD\r\nLD\r\nLD", 2, 6, "LD", "X", kDown, 1,
             "LD\r\nX\r\nLD"},
        Case{"whole words", "LD LDI XLD (LD)", 0, 0, "LD", "X", kDownWord, 2, "X LDI XLD (X)"},
        Case{"selection ends are word ends", "xLDx", 1, 2, "LD", "X", kDownWord, 1, "xXx"},
        Case{"word ends judged on the old text", "--", 0, 0, "-", "x", kDownWord, 2, "xx"},
        Case{"match at the very end", "X LD", 0, 0, "ld", "LDI", kDown, 1, "X LDI"},
        Case{"join lines", "A\r\nB\r\nC", 0, 0, "^p", " ", kDown, 2, "A B C"},
        Case{"upper-case escapes in the replacement", "A B", 0, 0, " ", "^P^T", kDown, 1,
             "A\r\n\tB"},
        Case{"overlapping occurrences", "aaa", 0, 0, "aa", "b", kDown, 1, "ba"},
        Case{"nothing found", "ABC", 0, 0, "X", "Y", kDown, 0, "ABC"},
        Case{"empty search text", "ABC", 0, 0, "", "Y", kDown, 0, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note));
        const ReplaceAllResult r =
            replaceAll(c.text, c.selStart, c.selLength, c.field, c.replacement, c.options);
        EXPECT_EQ(r.count, c.count);
        const std::string after = r.count > 0 ? applyReplaceAll(c.text, r) : std::string(c.text);
        EXPECT_EQ(after, c.result);
        // With no match the selection follows another rule, tested in SelectionWhenNothingIsFound.
        if (r.count > 0) {
            EXPECT_EQ(r.selStart, c.selStart); // the caret at the old selection start
            EXPECT_EQ(r.selLength, 0u);
        }
    }
}

// Matches are ascending offsets into the old text as a whole, neither relative to the selection
// nor shifted by earlier replacements: "LDLD" gives 0 and 2 although each insertion is longer than
// its match. One length and one expanded replacement serve the whole list, and both are filled in
// even when nothing is found.
TEST(ReplaceAll, ListsOnlyTheOccurrences) {
    // The editor rewrites these places and nothing else.
    struct Case {
        std::string_view note;
        std::string_view text;
        std::size_t selStart;
        std::size_t selLength;
        std::string_view field;
        std::string_view replacement;
        SearchOptions options;
        std::vector<std::size_t> matches;
        std::size_t matchLength;
        std::string_view inserted;
    };
    const std::array cases = {
        Case{"one per line", "mov a\r\nMOV b\r\nx", 0, 0, "mov", "ld", kDown, {0, 7}, 3, "ld"},
        Case{"line breaks inside", "A\r\nB\r\nC", 0, 0, "^p", "^t", kDown, {1, 4}, 2, "\t"},
        Case{"inside the selection", "LD LD LD", 2, 6, "LD", "", kDown, {3, 6}, 2, ""},
        Case{"behind a skipped replacement", "LDLD", 0, 0, "ld", "LDLD", kDown, {0, 2}, 2, "LDLD"},
        Case{"nothing", "ABC", 0, 0, "X", "Y", kDown, {}, 1, "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note));
        const ReplaceAllResult r =
            replaceAll(c.text, c.selStart, c.selLength, c.field, c.replacement, c.options);
        EXPECT_EQ(r.matches, c.matches);
        EXPECT_EQ(r.count, static_cast<int>(c.matches.size()));
        EXPECT_EQ(r.matchLength, c.matchLength);
        EXPECT_EQ(r.replacement, c.inserted);
    }
}

// The caret at 5 lies behind the first "mov", which must still be replaced. Seven bytes per line
// shrink to six, so an offset not adjusted for earlier replacements would drift further with each
// line.
TEST(ReplaceAll, EveryLineOfALongText) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        text += "mov a\r\n";
        expected += "ld a\r\n";
    }
    const ReplaceAllResult r = replaceAll(text, 5, 0, "MOV", "ld", kDown);
    EXPECT_EQ(r.count, 20000);
    EXPECT_EQ(applyReplaceAll(text, r), expected);
    EXPECT_EQ(r.selStart, 5u);
}

TEST(ReplaceAll, SelectionWhenNothingIsFound) {
    // Without a selection the whole text was selected for the search and stays so.
    const ReplaceAllResult whole = replaceAll("AB\r\nC", 2, 0, "X", "Y", kDown);
    EXPECT_EQ(whole.count, 0);
    EXPECT_EQ(whole.selStart, 0u);
    EXPECT_EQ(whole.selLength, 5u);
    // An existing selection is kept as it was, not widened to the whole text.
    const ReplaceAllResult part = replaceAll("AB\r\nC", 1, 3, "X", "Y", kDown);
    EXPECT_EQ(part.selStart, 1u);
    EXPECT_EQ(part.selLength, 3u);
}

// The old caret position 4 would lie beyond the emptied text, so it is pulled back to the new end,
// 0.
TEST(ReplaceAll, CaretStaysInsideAShorterText) {
    const ReplaceAllResult r = replaceAll("AAAA", 4, 0, "a", "", kDown);
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(applyReplaceAll("AAAA", r), "");
    EXPECT_EQ(r.selStart, 0u);
}

// The character left of the caret must be a word character; the word then reaches out to both
// sides and gets a colon added. At 12 a blank is on the left, so there is no search, while at 13
// the "l" yields "loop:". The search covers the text from its start, not from the caret: caret 3
// finds "XLOOP:" at 0. Whole word keeps "loop:" from matching inside "XLOOP:", so the definition
// at 18 is found.
TEST(LabelSearch, FindsTheDefinition) {
    // Line 3 holds the definition: "XLOOP:" CR LF (8) + " JP loop" CR LF (10).
    const std::string_view text = "XLOOP:\r\n JP loop\r\nLOOP: NOP";
    struct Case {
        std::string_view note;
        std::size_t caret;
        std::optional<std::string_view> searchText;
        // Can be empty although searchText is set: "JP:" is a proper search, but no such label is
        // defined.
        std::optional<TextMatch> match;
    };
    const std::array cases = {
        Case{"caret inside the name", 14, "loop:", TextMatch{18, 5}},
        Case{"caret right after the first letter", 13, "loop:", TextMatch{18, 5}},
        Case{"caret at the end of the line", 16, "loop:", TextMatch{18, 5}},
        Case{"caret after the blank", 12, std::nullopt, std::nullopt},
        Case{"caret at the text start", 0, std::nullopt, std::nullopt},
        Case{"caret after a colon", 6, std::nullopt, std::nullopt},
        Case{"word goes on to the right", 10, "JP:", std::nullopt},
        Case{"word ends at the colon", 3, "XLOOP:", TextMatch{0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note));
        const std::optional<LabelSearch> search = labelSearch(text, c.caret);
        ASSERT_EQ(search.has_value(), c.searchText.has_value());
        if (search) {
            EXPECT_EQ(search->searchText, *c.searchText);
            EXPECT_EQ(search->match, c.match);
            EXPECT_FALSE(search->options.caseSensitive);
            EXPECT_TRUE(search->options.wholeWord);
            EXPECT_EQ(search->options.direction, SearchDirection::Down);
        }
    }
}

} // namespace
} // namespace kx
