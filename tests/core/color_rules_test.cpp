/*
 * Checks how colouring rules become coloured stretches of text, from the string lists of one rule
 * to the runs of a whole colour pass. The first tests parse lists into tables, the next let
 * MatchRule append ranges to a vector, and the last send sets of rules through ColorPass, where
 * overlaps are settled by priority and then by rule order. Ranges and runs count in document
 * positions and include their last character. Matching, assigning and the pass prepare a rule by
 * themselves; a test that reads Tables() without any of these calls PrepareRule first.
 */
#include "editor/color_pass.h"
#include "editor/color_rules.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace kx {
namespace {

using Range = std::pair<std::int32_t, std::int32_t>;

// Keeps the order in which the ranges were found, which the tests compare as well. "LD" at the
// start of a text is {0, 1}, not {0, 2}.
std::vector<Range> rangesOf(const std::vector<TKeyDescr>& found) {
    std::vector<Range> ranges;
    for (const TKeyDescr& d : found) {
        ranges.emplace_back(d.StartPos, d.EndPos);
    }
    return ranges;
}

// Puts the lines into the one list that the given kind of rule reads; the other lists stay empty.
// An event rule has no list, so lines passed for it are dropped.
TColorRule ruleOf(TKeyDrawingType kind, std::vector<std::string> lines) {
    TColorRule rule;
    rule.KeyDrawingType = kind;
    switch (kind) {
    case dtKeyShow:
        rule.Keywords = std::move(lines);
        break;
    case dtBeginEnd:
        rule.KeyBegEndLst = std::move(lines);
        break;
    case dtBeginLineEnd:
        rule.KeyLineEndLst = std::move(lines);
        break;
    case dtEventDraw:
        break;
    }
    return rule;
}

// Scans the whole text from position 0, so positions in the text and in the document are the same
// here. A rule fresh from ruleOf needs no PrepareRule call first.
std::vector<TKeyDescr> match(TColorRule& rule, std::string_view text) {
    std::vector<TKeyDescr> found;
    MatchRule(rule, text, 0, static_cast<std::int32_t>(text.size()), found);
    return found;
}

// --- colour texts and lists ---------------------------------------------------

TEST(ColorRules, ParseColorText) {
    struct Case {
        std::string_view text;
        TColor color;
    };
    // A TColor holds blue in its high byte, so "#123456" with red 12, green 34 and blue 56 becomes
    // 0x563412. Short numbers are filled up on the left: "1" is blue 1, or 0x010000. A text that
    // cannot be read gives white, which a caller cannot tell from a white that was asked for.
    const std::array cases = {
        Case{"  navy ", 0x800000},
        Case{"Fuchsia", 0xFF00FF},
        Case{"#FF0000", 0x0000FF}, // $RRGGBB turned into $00BBGGRR
        Case{"$0000FF", 0xFF0000}, // a leading "$" reads it unchanged
        Case{"#123456", 0x563412},
        Case{"123456", 0x563412},      // without "#" the digits are hexadecimal too
        Case{"#$ff", 0xFF0000},        // only the first "#" goes
        Case{"#FF123456", 0x563412},   // the byte above RR is dropped
        Case{"#00000000FF", 0x0F0000}, // cut to 10 characters first
        Case{"#0000FF   ", 0xFF0000},
        Case{"1", 0x010000},
        Case{"XYZ", 0xFFFFFF},
        Case{"GREY", 0xFFFFFF},
        Case{"", 0xFFFFFF},
        Case{"#", 0xFFFFFF},
        Case{"##FF", 0xFFFFFF},
        Case{"12$4", 0xFFFFFF}, // "$" must lead
        Case{"#12 34", 0xFFFFFF},
        Case{"#123456789", 0xFFFFFF}, // more than 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(ParseColorText(c.text), c.color);
    }
}

// A keyword stores a colour code that counts from 1, so code n stands for colors[n - 1]. Equal
// colours share a code, which is why "jp;RED" gets the 1 of "LP;red", and keywords without a
// colour share the code given to DefKeyColor.
TEST(ColorRules, KeywordListGivesKeywordsAndColourCodes) {
    TColorRule rule = ruleOf(dtKeyShow, {"LP;red", "", "   ", "CAL;#00FF00", " ;red", "RET",
                                         "jp;RED", "ld a ; blue", "\xE9x", std::string(32, 'Q'),
                                         "A*B", std::string(31, 'q')});
    rule.DefKeyColor = 0x123456;
    rule.PrepareRule();
    // Of the twelve lines seven remain: the empty and blank ones, the one with a blank keyword,
    // "A*B" and the keyword of 32 characters are dropped, while 31 characters still fit. The blank
    // in front of the ";" stays part of "LD A ".
    const std::vector<KeywordEntry> keywords = {
        {"LP", 1},
        {"CAL", 2},
        {"RET", 3},
        {"JP", 1},
        {"LD A ", 4},
        {"\xE9X", 3}, // upper case for a-z only
        {std::string(31, 'Q'), 3},
    };
    EXPECT_EQ(rule.Tables().keywords, keywords);
    EXPECT_EQ(rule.Tables().colors, (std::vector<TColor>{0x0000FF, 0x00FF00, 0x123456, 0xFF0000}));

    // KeyCase decides whether keywords are stored in upper case, so the tables have to be prepared
    // again after it changes.
    rule.KeyCase = true;
    rule.PrepareRule();
    EXPECT_EQ(rule.Tables().keywords[3].text, "jp");
}

TEST(ColorRules, FortySecondColourTakesTheCodeOfThePreviousKeyword) {
    TColorRule rule;
    rule.KeyDrawingType = dtKeyShow;
    for (int i = 0; i < 41; ++i) {
        // The 41 keywords get the blue values 10 to 50, all different, so they fill the colour
        // table exactly.
        rule.Keywords.push_back("K" + std::to_string(i) + ";#0000" + std::to_string(10 + i));
    }
    rule.Keywords.push_back("NEW;#ABCDEF");
    // A full table still serves colours it already holds: K4 was given 10 + 4 = 14, so this
    // keyword gets code 5 and not the code of its predecessor.
    rule.Keywords.push_back("OLD;#000014"); // the colour of K4
    rule.PrepareRule();
    const auto& keywords = rule.Tables().keywords;
    ASSERT_EQ(keywords.size(), 43u);
    EXPECT_EQ(rule.Tables().colors.size(), kMaxRuleColors);
    EXPECT_EQ(keywords[40].colorCode, 41);
    EXPECT_EQ(keywords[41].colorCode, 41);
    EXPECT_EQ(keywords[42].colorCode, 5);

    // The colour drawn is the reused slot's colour.
    const auto found = match(rule, "NEW");
    ASSERT_EQ(found.size(), 1u);
    // K40 has the last slot with 10 + 40 = 50, so NEW is drawn in that colour and its own #ABCDEF
    // is lost.
    EXPECT_EQ(found[0].Color, ParseColorText("#000050"));
}

// A line reads as begin text, end text and colour. Both texts are cut to 6 characters, a missing
// or blank colour gives the rule's default, and an unreadable one such as "c;d" gives white.
TEST(ColorRules, BeginEndListLines) {
    struct Case {
        std::string line;
        MarkerEntry entry;
    };
    constexpr TColor def = 0x111111;
    const std::array cases = {
        Case{"\";\"", {"\"", "\"", def}},
        Case{"/*;*/;green", {"/*", "*/", 0x008000}},
        Case{"<;>; ", {"<", ">", def}},
        Case{"a;b;c;d", {"a", "b", 0xFFFFFF}},
        Case{"begin12345;end1234567", {"begin1", "end123", def}},
        Case{"(;", {"(", "", def}},
        Case{";x", {}},
        Case{"abc", {}},
        Case{"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TColorRule rule = ruleOf(dtBeginEnd, {c.line});
        rule.DefKeyColor = def;
        rule.PrepareRule();
        // A line that cannot be used still takes a place as an empty entry. That matters for
        // matching, where an empty entry hides the ones behind it.
        ASSERT_EQ(rule.Tables().markers.size(), 1u);
        EXPECT_EQ(rule.Tables().markers[0], c.entry);
    }
}

// A ";" in first place belongs to the marker, so it takes a second one to split off a colour:
// ";;green" is the marker ";" in green, while ";navy" is a marker of five characters in the
// default colour. Markers are cut to 6 characters here too.
TEST(ColorRules, LineEndListLines) {
    struct Case {
        std::string line;
        MarkerEntry entry;
    };
    constexpr TColor def = 0x111111;
    const std::array cases = {
        Case{";;green", {";", "", 0x008000}},
        Case{";", {";", "", def}},
        Case{";navy", {";navy", "", def}},
        Case{"#", {"#", "", def}},
        Case{"REM;navy", {"REM", "", 0x800000}},
        Case{"'; ", {"'", "", def}},
        Case{"abcdefgh", {"abcdef", "", def}},
        Case{"", {}},
        Case{"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TColorRule rule = ruleOf(dtBeginLineEnd, {c.line});
        rule.DefKeyColor = def;
        rule.PrepareRule();
        ASSERT_EQ(rule.Tables().markers.size(), 1u);
        EXPECT_EQ(rule.Tables().markers[0], c.entry);
    }
}

TEST(ColorRules, MarkerListsKeepFortyLines) {
    std::vector<std::string> lines;
    // Makes 45 pairs, b10 to b54, of which the first 40 are kept, so b49 is the last one that
    // counts.
    for (int i = 10; i < 55; ++i) {
        lines.push_back("b" + std::to_string(i) + ";e");
    }
    TColorRule rule = ruleOf(dtBeginEnd, lines);
    rule.PrepareRule();
    EXPECT_EQ(rule.Tables().markers.size(), kMaxMarkers);
    // "b54e" is passed over without a range, and "b49e" is coloured from its begin text at 5 to
    // its end text at 8.
    EXPECT_EQ(rangesOf(match(rule, "b54e b49e")), (std::vector<Range>{{5, 8}}));
}

// --- matching -------------------------------------------------------------------

TEST(ColorRules, KeywordWholeWordAndCase) {
    struct Case {
        std::vector<std::string> keywords;
        bool partWord;
        bool keyCase;
        std::string_view text;
        std::vector<Range> ranges;
    };
    // With partWord off, a keyword counts if no letter touches it on either side. The letters are
    // a-z, A-Z and "@"; digits, "_" and bytes above 127 are not, so "2LD3" matches and "@LD" does
    // not. A keyword's own first or last character makes no difference, as "X$JR" shows.
    const std::array cases = {
        Case{{"LD"}, false, false, "LD A", {{0, 1}}},
        Case{{"LD"}, false, false, "LD1", {{0, 1}}},
        Case{{"LD"}, false, false, "LDI XLD @LD", {}},
        Case{{"LD"}, true, false, "LDI XLD @LD", {{0, 1}, {5, 6}, {9, 10}}},
        Case{{"ld"}, false, false, "LD Ld ld", {{0, 1}, {3, 4}, {6, 7}}},
        Case{{"ld"}, false, true, "LD Ld ld", {{6, 7}}},
        Case{{"LD"}, false, false, "_LD_ 2LD3 \xE9LD", {{1, 2}, {6, 7}, {11, 12}}},
        Case{{"$JR"}, false, false, "X$JR $JRA $JR", {{10, 12}}},
        Case{{"LD A"}, false, false, "LD A,B LD AB", {{0, 3}}},
        Case{{"DB", "DBX"}, false, false, "DBX DB", {{4, 5}, {0, 2}}},
        // Occurrences of one keyword never overlap: the search goes on
        // behind each one, counted or not.
        Case{{"A A"}, false, false, "A A A", {{0, 2}}},
        Case{{"AA"}, true, false, "AAAAA", {{0, 1}, {2, 3}}},
        Case{{"POP"}, false, false, "POPOP POP", {{6, 8}}},
        // List order first, then text order.
        Case{{"B", "A"}, false, false, "A B A", {{2, 2}, {0, 0}, {4, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        TColorRule rule = ruleOf(dtKeyShow, c.keywords);
        rule.PartWord = c.partWord;
        rule.KeyCase = c.keyCase;
        const auto found = match(rule, c.text);
        EXPECT_EQ(rangesOf(found), c.ranges);
        for (const TKeyDescr& d : found) {
            // This mark tells keyword ranges from marker ranges, which carry 0.
            EXPECT_EQ(d.IsKey, 1);
        }
    }
}

// The character before the scan start is no neighbour: from 1 on, the "LD" in "XLD" is a whole
// word. The range end is excluded and hides in the same way the "A" of "LDA", but a keyword it
// cuts through is not found. Positions still count from the start of the text, not from the scan
// start.
TEST(ColorRules, NothingBeforeTheScanStartOrAfterTheRangeEndIsSeen) {
    struct Case {
        std::string_view text;
        std::int32_t scanStart;
        std::int32_t rangeEnd;
        std::vector<Range> ranges;
    };
    const std::array cases = {
        Case{"XLD", 1, 3, {{1, 2}}},
        Case{"LDA", 0, 2, {{0, 1}}},
        Case{"LD LD", 2, 5, {{3, 4}}},
        Case{"LD LD", 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        TColorRule rule = ruleOf(dtKeyShow, {"LD"});
        std::vector<TKeyDescr> found;
        MatchRule(rule, c.text, c.scanStart, c.rangeEnd, found);
        EXPECT_EQ(rangesOf(found), c.ranges);
    }
}

// The keyword lookup finds words through a hash table; this walks the list
// keyword by keyword as the rule describes it and compares what ends up drawn.
std::vector<TColor> drawnByWalkingTheList(const TColorRule& rule, std::string text) {
    // Folds a-z alone, as the prepared keywords are folded, so other bytes compare unchanged. The
    // rule must already be prepared, because the walk reads its tables.
    if (!rule.KeyCase) {
        for (char& c : text) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
    }
    const auto letter = [](char c) { return (c >= '@' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // A cell of 0 means not coloured, so the rule must not use black for the comparison to say
    // anything.
    std::vector<TColor> cells(text.size(), 0);
    for (const KeywordEntry& k : rule.Tables().keywords) {
        // The step behind each hit is the keyword's length, counted or not. It is never 0, since
        // preparing drops blank keywords; an empty one would keep this loop from ending.
        for (std::size_t at = text.find(k.text); at != std::string::npos;
             at = text.find(k.text, at + k.text.size())) {
            const std::size_t end = at + k.text.size();
            if (rule.PartWord || ((at == 0 || !letter(text[at - 1])) &&
                                  (end == text.size() || !letter(text[end])))) {
                // Later keywords overwrite earlier ones, so the last one in the list wins where
                // two overlap.
                std::fill(cells.begin() + static_cast<std::ptrdiff_t>(at),
                          cells.begin() + static_cast<std::ptrdiff_t>(end),
                          rule.Tables().colors[k.colorCode - 1]);
            }
        }
    }
    return cells;
}

TEST(ColorRules, KeywordLookupDrawsWhatTheListWalkDraws) {
    // The fixed seed gives the same rounds on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // A tiny alphabet makes hits and overlaps frequent. It mixes both cases with "@", which counts
    // as a letter, and with a blank, "$" and a digit, which do not.
    const std::string alphabet = "AAB@a $1";
    const auto pick = [&](int length) {
        std::string s;
        for (int i = 0; i < length; ++i) {
            s += alphabet[random() % alphabet.size()];
        }
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        TColorRule rule;
        rule.KeyDrawingType = dtKeyShow;
        // The remainders of 2 and 4 take the rounds through all four combinations of PartWord and
        // KeyCase.
        rule.PartWord = round % 2 == 1;
        rule.KeyCase = round % 4 >= 2;
        const int count = 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < count; ++k) {
            // Every keyword gets a colour of its own, from #000010 up, so the cells show which
            // keyword won an overlap, and none is the 0 of an uncoloured cell.
            rule.Keywords.push_back(pick(1 + static_cast<int>(random() % 3)) + ";#0000" +
                                    std::to_string(10 + k));
        }
        const std::string text = pick(static_cast<int>(random() % 24));
        std::vector<TKeyDescr> found;
        // Has to come before the list walk below: it prepares the tables that the walk reads.
        MatchRule(rule, text, 0, static_cast<std::int32_t>(text.size()), found);
        std::vector<TColor> cells(text.size(), 0);
        // Painting the ranges in the order found lets later ones cover earlier ones, as the walk
        // does. The order of the ranges themselves is not compared, just the picture they give.
        // The + 1 turns the included end into the excluded one that std::fill takes.
        for (const TKeyDescr& d : found) {
            std::fill(cells.begin() + d.StartPos, cells.begin() + d.EndPos + 1, d.Color);
        }
        std::string listed;
        for (const auto& k : rule.Keywords) {
            listed += "[" + k + "]";
        }
        SCOPED_TRACE("text [" + text + "] keywords " + listed + " partWord " +
                     std::to_string(rule.PartWord) + " keyCase " + std::to_string(rule.KeyCase));
        ASSERT_EQ(cells, drawnByWalkingTheList(rule, text));
    }
}

struct MarkerCase {
    std::vector<std::string> lines;
    std::string_view text;
    // First position, last position and colour of a range, in the order in which the rule must
    // report them.
    std::vector<std::tuple<std::int32_t, std::int32_t, TColor>> ranges;
};

void expectMarkerRanges(TKeyDrawingType kind, const MarkerCase& c) {
    SCOPED_TRACE(std::string(c.text));
    TColorRule rule = ruleOf(kind, c.lines);
    // A value other than the default shows that the rule's ZOrder reaches every range as its
    // priority.
    rule.ZOrder = 3;
    const auto found = match(rule, c.text);
    std::vector<std::tuple<std::int32_t, std::int32_t, TColor>> ranges;
    for (const TKeyDescr& d : found) {
        ranges.emplace_back(d.StartPos, d.EndPos, d.Color);
        EXPECT_EQ(d.Priority, 3);
        EXPECT_EQ(d.IsKey, 0);
    }
    EXPECT_EQ(ranges, c.ranges);
}

TEST(ColorRules, BeginEndPairs) {
    constexpr TColor red = 0x0000FF;
    constexpr TColor blue = 0xFF0000;
    const std::array cases = {
        MarkerCase{{"\";\""}, "DB \"AB\" , \"C", {{3, 6, red}}},
        MarkerCase{{"\";\""}, "DB \"A\r\nB\" X", {{3, 8, red}}},
        // The earliest begin wins, and of equal positions the entry listed first.
        MarkerCase{{"(;)", "[;];blue"}, "[a(b)] (c)", {{0, 5, blue}, {7, 9, red}}},
        MarkerCase{{"<;>", "<<;>>;blue"}, "<<x>>", {{0, 3, red}}},
        // A begin without its end stops the rule; ranges found before stay.
        MarkerCase{{"(;)", "[;]"}, "[a] (b [c]", {{0, 2, red}}},
        // An empty entry hides the entries after it.
        MarkerCase{{"(;)", "", "[;]"}, "(a) [b]", {{0, 2, red}}},
        MarkerCase{{"(;)", "bad", "[;]"}, "(a) [b]", {{0, 2, red}}},
        // A pair without an end text never closes and does not stop the others.
        MarkerCase{{"(;", "[;]"}, "(x [y]", {{3, 5, red}}},
        // The end is searched behind the begin, the next begin behind the end.
        MarkerCase{{"/*;*/"}, "/*/ x */", {{0, 7, red}}},
        MarkerCase{{"/*;*/"}, "/* a *//* b */", {{0, 6, red}, {7, 13, red}}},
        MarkerCase{{"/*;*/"}, "/* a */* b */", {{0, 6, red}}},
    };
    for (const auto& c : cases) {
        expectMarkerRanges(dtBeginEnd, c);
    }
}

TEST(ColorRules, LineEndMarkers) {
    constexpr TColor def = 0x0000FF;
    // A range runs from the marker to the last character before the line break, so in "A ; x" it
    // ends at 4 and the CR at 5 stays out. The first marker on a line takes the rest of it, and
    // the "#" behind the ";" starts nothing. An empty entry hides the ones behind it, as with
    // pairs.
    const std::array cases = {
        MarkerCase{{";", "#", "'"}, "LD A,5 ; load # five", {{7, 19, def}}},
        MarkerCase{{";", "#"}, "A ; x\r\nB # y", {{2, 4, def}, {9, 11, def}}},
        MarkerCase{{";"}, "x;", {{1, 1, def}}},
        MarkerCase{{";;green", "#;navy"}, "a # b\r\n; c", {{2, 4, 0x800000}, {7, 9, 0x008000}}},
        MarkerCase{{"REM"}, "10 REM x\r\n20 PRINT", {{3, 7, def}}},
        MarkerCase{{";", "", "#"}, "#x ;y", {{3, 4, def}}},
    };
    for (const auto& c : cases) {
        expectMarkerRanges(dtBeginLineEnd, c);
    }
}

TEST(ColorRules, EventRangesComeFromTheHandler) {
    TColorRule rule;
    rule.KeyDrawingType = dtEventDraw;
    rule.ZOrder = 4;
    std::string seen;
    int calls = 0;
    EventDrawSource events;
    // Sets how many items the handler is handed in one call.
    events.ColorLimMax = 3;
    events.OnDraw = [&](const TColorRule& sender, std::string_view fromPos,
                        std::span<TKeyDescr> items) {
        EXPECT_EQ(&sender, &rule);
        EXPECT_EQ(items.size(), 3u);
        // The buffer arrives zeroed, so a handler can leave fields it does not care about.
        EXPECT_EQ(items[0], (TKeyDescr{0, 0, 0, 0, 0}));
        ++calls;
        seen = fromPos;
        // Positions count from fromPos, which starts at 2 here, so 0 to 1 comes back as 2 to 3.
        // The priority 0 comes back as the rule's 4, while the 9 in the third item is kept.
        items[0] = {0, 1, 0x00FF00, 0, 0};
        items[1] = {kNoPos, 2, 0x00FF00, 0, 0}; // a free item adds nothing
        items[2] = {2, 3, 0xFF0000, 9, 1};
        return 5; // more than the buffer holds: only the buffer counts
    };
    std::vector<TKeyDescr> found;
    MatchRule(rule, "xxABCDE", 2, 6, found, events);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "ABCD");
    EXPECT_EQ(found, (std::vector<TKeyDescr>{{2, 3, 0x00FF00, 4, 0}, {4, 5, 0xFF0000, 9, 1}}));

    found.clear();
    // Without room for an item the handler is not called at all, so the count stays at 1.
    events.ColorLimMax = 0;
    MatchRule(rule, "xxABCDE", 2, 6, found, events);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(found.empty());
}

// The finder sees just the scanned part of the text and answers with positions in it, the end
// excluded. The span {0, 2} from scan start 2 thus becomes the range 2 to 3, and {4, 5} the single
// character 6. Empty spans and those starting at or past the end of the text add nothing.
TEST(ColorRules, AKeywordFinderPlacesTheKeywordsInsteadOfTheList) {
    TColorRule rule = ruleOf(dtKeyShow, {"AB", "CD;red"});
    rule.ZOrder = 3;
    rule.DefKeyColor = 0x123456;
    std::string seen;
    rule.KeywordFinder = [&seen](std::string_view text, std::vector<TextSpan>& keywords) {
        seen = text;
        // Two keywords, an empty span and one past the text's end.
        keywords.insert(keywords.end(), {{0, 2}, {4, 5}, {3, 3}, {5, 9}});
    };
    std::vector<TKeyDescr> found;
    MatchRule(rule, "--ABxCD--", 2, 7, found);
    EXPECT_EQ(seen, "ABxCD");
    // In the rule's own colour and priority, drawn as keywords; the list's
    // "AB" and "CD;red" do not count.
    EXPECT_EQ(found, (std::vector<TKeyDescr>{{2, 3, 0x123456, 3, 1}, {6, 6, 0x123456, 3, 1}}));

    // Only keyword rules ask a finder.
    rule.KeyDrawingType = dtBeginLineEnd;
    // The finder stays set while the kind changes; the marker "x" at 2 now colours the rest of the
    // line and the finder is not asked.
    rule.KeyLineEndLst = {"x"};
    seen.clear();
    EXPECT_EQ(rangesOf(match(rule, "ABxCD")), (std::vector<Range>{{2, 4}}));
    EXPECT_EQ(seen, "");
}

// Two fields are left out of the copy: IntChar keeps what the target had, and KeySelColor stays at
// its default of 65535 instead of taking the source's value.
TEST(ColorRules, AssignCopiesTheColouringSettings) {
    TColorRule source;
    source.KeyDrawingType = dtKeyShow;
    source.ZOrder = 7;
    source.KeyMaxHeight = 3;
    source.KeyCase = true;
    source.Enabled = false;
    source.PartWord = true;
    source.DefKeyColor = 0x010203;
    source.KeyBrushColor = 0x040506;
    source.KeySelColor = 0x070809;
    source.IntChar = "x";
    source.Keywords = {"ld"};
    source.KeyBegEndLst = {"(;)"};
    source.KeyLineEndLst = {";"};
    source.KeywordFinder = [](std::string_view, std::vector<TextSpan>& keywords) {
        keywords.push_back({1, 3});
    };

    TColorRule target;
    target.IntChar = "kept";
    target.Assign(source);
    EXPECT_EQ(target.KeyDrawingType, dtKeyShow);
    EXPECT_EQ(target.ZOrder, 7);
    EXPECT_EQ(target.KeyMaxHeight, 3);
    EXPECT_TRUE(target.KeyCase);
    EXPECT_FALSE(target.Enabled);
    EXPECT_TRUE(target.PartWord);
    EXPECT_EQ(target.DefKeyColor, 0x010203u);
    EXPECT_EQ(target.KeyBrushColor, 0x040506u);
    EXPECT_EQ(target.Keywords, source.Keywords);
    EXPECT_EQ(target.KeyBegEndLst, source.KeyBegEndLst);
    EXPECT_EQ(target.KeyLineEndLst, source.KeyLineEndLst);
    EXPECT_EQ(target.IntChar, "kept");
    EXPECT_EQ(target.KeySelColor, 65535u);
    // Assign leaves the target ready for use, so its tables can be read without a PrepareRule
    // call.
    EXPECT_TRUE(target.IsPrepared());
    EXPECT_EQ(target.Tables().keywords, (std::vector<KeywordEntry>{{"ld", 1}}));
    // The finder was copied as well: the list alone would find "ld" at 0 and at 3, but the
    // finder's span {1, 3} gives the one range 1 to 2.
    EXPECT_EQ(rangesOf(match(target, "ld ld")), (std::vector<Range>{{1, 2}}));
}

TEST(ColorRules, DefaultsOfARule) {
    const TColorRule rule;
    EXPECT_EQ(rule.ZOrder, 0);
    EXPECT_EQ(rule.KeyMaxHeight, 1);
    EXPECT_EQ(rule.KeyDrawingType, dtBeginEnd);
    EXPECT_FALSE(rule.KeyCase);
    EXPECT_TRUE(rule.Enabled);
    EXPECT_FALSE(rule.PartWord);
    // With red in the low byte, 255 is pure red, the colour the marker tests expect where a line
    // names none, and 65535 is yellow.
    EXPECT_EQ(rule.DefKeyColor, 255u);
    EXPECT_EQ(rule.KeySelColor, 65535u);
    EXPECT_EQ(rule.KeyBrushColor, clWindow);
    const THotSpot hot;
    // These are the control characters written as \x1E and \x1F in the hot spot tests below.
    EXPECT_EQ(hot.BeginChar, 30);
    EXPECT_EQ(hot.EndChar, 31);
    EXPECT_EQ(hot.Color, 0xFF0000u);
    EXPECT_EQ(hot.MarkerColor, clWindow);
    EXPECT_FALSE(hot.Active);
    EXPECT_TRUE(hot.Underlined);
}

// --- the colour pass -------------------------------------------------------------

struct Pass {
    // Has to stay in front of doc, which is built from it; the constructor's parameter has been
    // moved from by then.
    std::string text;
    DocumentLines doc;
    ColorPassInput input;

    // Starts with every line requested; a test narrows the view by changing input before it calls
    // run.
    explicit Pass(std::string source) : text(std::move(source)), doc(text) {
        input.text = doc.all();
        input.lineCount = doc.lineCount();
    }
    // Takes the rules by reference and leaves input as it is, so a test can change either and run
    // again on the same text.
    std::vector<ColorRun> run(TDrawRules& rules) { return ColorPass(rules, input); }
};

using RunSpan = std::tuple<std::int32_t, std::int32_t, std::uint32_t, RunKind>;

// A run's rgb has red in the high byte, the reverse of a TColor: a rule colour of 0x0000FF shows
// up here as 0xFF0000. The bold flag is not part of the tuple and needs a check of its own.
std::vector<RunSpan> spansOf(const std::vector<ColorRun>& runs) {
    std::vector<RunSpan> spans;
    for (const ColorRun& r : runs) {
        spans.emplace_back(r.start, r.end, r.rgb, r.kind);
    }
    return spans;
}

TEST(ColorPass, EqualPrioritiesGoToTheRuleGatheredLater) {
    // A ";" inside a string: with the comment rule after the string rule the
    // comment covers the rest of the string; in the other order the string
    // keeps its colour and the comment shows only behind it.
    const std::string text = "X \"A;B\" C";
    for (const bool commentFirst : {true, false}) {
        SCOPED_TRACE(commentFirst ? "comment rule first" : "string rule first");
        TDrawRules rules;
        TColorRule comments = ruleOf(dtBeginLineEnd, {";;green"});
        TColorRule strings = ruleOf(dtBeginEnd, {"\";\";red"});
        rules.Items =
            commentFirst ? std::vector{comments, strings} : std::vector{strings, comments};
        Pass pass(text);
        // The string covers 2 to 6 and the comment 4 to 8, so they share 4 to 6. Whoever is
        // gathered later keeps the shared part, and the loser is cut to what remains on its side.
        const auto expected = commentFirst ? std::vector<RunSpan>{{2, 6, 0xFF0000, RunKind::Rule},
                                                                  {7, 8, 0x008000, RunKind::Rule}}
                                           : std::vector<RunSpan>{{2, 3, 0xFF0000, RunKind::Rule},
                                                                  {4, 8, 0x008000, RunKind::Rule}};
        EXPECT_EQ(spansOf(pass.run(rules)), expected);
    }
}

TEST(ColorPass, HigherPriorityWinsWhateverTheOrder) {
    TDrawRules rules;
    TColorRule strings = ruleOf(dtBeginEnd, {"\";\";red"});
    TColorRule comments = ruleOf(dtBeginLineEnd, {";;green"});
    // Without this the two would tie and the string, listed later, would win. Now the comment
    // takes 2 to 4 and leaves 0 to 1 to the string.
    comments.ZOrder = 1;
    rules.Items = {comments, strings};
    Pass pass("\"A;B\"");
    EXPECT_EQ(spansOf(pass.run(rules)), (std::vector<RunSpan>{{0, 1, 0xFF0000, RunKind::Rule},
                                                              {2, 4, 0x008000, RunKind::Rule}}));
}

TEST(ColorPass, TheCaretLineItemRestoresTheFontColourUpToTheCaret) {
    TDrawRules rules;
    rules.Items = {ruleOf(dtKeyShow, {"LDA;red"})};
    Pass pass("X\r\nLDA 5 B\r\nY");
    pass.input.redrawAlways = true;
    pass.input.fontColor = 0x00FF00;
    // The item reaches from the start of the caret's line, 3, up to and including 8. The keyword
    // wins over it on 3 to 5, so what is left of it is 6 to 8.
    pass.input.selStart = 8; // in front of the blank before "B"
    const auto runs = pass.run(rules);
    EXPECT_EQ(spansOf(runs), (std::vector<RunSpan>{{3, 5, 0xFF0000, RunKind::Rule},
                                                   {6, 8, 0x00FF00, RunKind::CaretLine}}));
    EXPECT_TRUE(runs[0].bold);

    // A caret on a line below the painted ones adds nothing to them.
    pass.input.lineCount = 2;
    // The "Y" stands at 12 on the third line, and just two lines are painted now.
    pass.input.selStart = 12;
    EXPECT_EQ(spansOf(pass.run(rules)), (std::vector<RunSpan>{{3, 5, 0xFF0000, RunKind::Rule}}));
}

TEST(ColorPass, HotSpots) {
    TDrawRules rules;
    // The begin markers stand at 1, 10 and 15 and the end markers at 6 and 11. The text between
    // the first pair, 2 to 5, takes the hot spot's blue, 0xFF0000 as a TColor and 0x0000FF in the
    // run.
    Pass pass("a\x1Elink\x1F b \x1E\x1F c \x1Eopen");
    pass.input.hotSpot.Active = true;
    pass.input.backgroundColor = 0xC0C0C0;
    // The markers blend into the background; touching markers enclose no text;
    // a begin marker without an end colours nothing.
    const auto expected = std::vector<RunSpan>{{1, 1, 0xC0C0C0, RunKind::HotSpotMarker},
                                               {2, 5, 0x0000FF, RunKind::HotSpotText},
                                               {6, 6, 0xC0C0C0, RunKind::HotSpotMarker},
                                               {10, 11, 0xC0C0C0, RunKind::HotSpotMarker}};
    EXPECT_EQ(spansOf(pass.run(rules)), expected);

    pass.input.hotSpot.Active = false;
    EXPECT_TRUE(pass.run(rules).empty());
}

TEST(ColorPass, HotSpotClickText) {
    const THotSpot hot;
    struct Case {
        std::size_t column;
        std::optional<std::string> text;
    };
    // The begin marker is at 3 and the end marker at 9. A column is inside a hot spot if the next
    // marker from there on is an end marker, so 9 itself still counts and 3 does not. From 11 the
    // next marker is the open one at 15, and 40 lies past the end of the line.
    const std::string line = "go \x1Elabel\x1F now \x1Ex";
    const std::array cases = {
        Case{6, "label"},      Case{4, "label"},       Case{9, "label"},
        Case{2, std::nullopt}, // a begin marker comes first
        Case{3, std::nullopt}, Case{11, std::nullopt}, Case{40, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(IsOverHotSpot(line, c.column, hot), c.text.has_value());
        EXPECT_EQ(HotSpotTextAt(line, c.column, hot), c.text);
    }
}

TEST(ColorPass, RulesOfTheTopPrioritiesAreStillDrawn) {
    TDrawRules rules;
    TColorRule top = ruleOf(dtBeginEnd, {"(;);red"});
    // Even so high a priority must not cover tabs or the selection. They cut the rule's ranges
    // into pieces: the tab at 2 splits the first pair and the selected "c" at 7 the second.
    top.ZOrder = 254;
    rules.Items = {top};
    Pass pass("(a\tb) (c)");
    pass.input.selStart = 7;
    pass.input.selLength = 1;
    const auto runs = pass.run(rules);
    EXPECT_EQ(spansOf(runs), (std::vector<RunSpan>{{0, 1, 0xFF0000, RunKind::Rule},
                                                   {2, 2, 0xFFFFFF, RunKind::Tab},
                                                   {3, 4, 0xFF0000, RunKind::Rule},
                                                   {6, 6, 0xFF0000, RunKind::Rule},
                                                   {7, 7, 0xFF0000, RunKind::Selection},
                                                   {8, 8, 0xFF0000, RunKind::Rule}}));
    EXPECT_TRUE(runs[0].drawn());
    EXPECT_FALSE(runs[1].drawn());
    // The selected run keeps the rule's colour but is not drawn, so kind and drawn() say more than
    // the colour does.
    EXPECT_FALSE(runs[4].drawn());
}

TEST(ColorPass, UntouchedTextIsNoPartOfABlackRun) {
    TDrawRules rules;
    // Black is 0 as a colour value, the same as a zeroed cell, so a run might spread over "AB" if
    // colour alone told coloured text from plain. It has to start at the quote at 3.
    rules.Items = {ruleOf(dtBeginEnd, {"\";\";black"})};
    Pass pass("AB \"x\"");
    EXPECT_EQ(spansOf(pass.run(rules)), (std::vector<RunSpan>{{3, 5, 0x000000, RunKind::Rule}}));
}

TEST(ColorPass, ScanStartLine) {
    struct Case {
        int maxHeight;
        int firstLine;
        int scanStart;
    };
    const std::array cases = {
        Case{1, 5, 5}, Case{2, 5, 4}, Case{3, 1, 0},
        Case{2, 0, 0}, Case{0, 5, 5}, Case{-3, 5, 5}, // never below the first painted line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxHeight << " " << c.firstLine);
        TDrawRules rules;
        rules.Add().KeyMaxHeight = c.maxHeight;
        rules.Add().KeyMaxHeight = 9; // only the first rule counts
        EXPECT_EQ(ScanStartLine(rules, c.firstLine), c.scanStart);
    }
    EXPECT_EQ(ScanStartLine(TDrawRules{}, 5), 5);
}

TEST(ColorPass, AWindowOfLinesGivesWhatTheWholeDocumentGives) {
    std::string source;
    for (int i = 0; i < 40; ++i) {
        source += i % 7 == 3 ? "\tDB \"open\r\n" : "LDA \"s;t\" ; c\tLP\r\n";
    }
    const DocumentLines doc(source);
    std::vector<std::string> mnemonics = {"LDA"};
    for (const int first : {0, 1, 4, 11, 30}) {
        for (const int visible : {-1, 0, 3}) {
            SCOPED_TRACE(testing::Message() << "first " << first << " visible " << visible);
            TDrawRules rules = MainEditorRules(mnemonics, {});
            // Makes the scan start up to two lines above the view, so the window has to hold lines
            // that are not painted.
            rules.Items[0].KeyMaxHeight = 3;
            ColorPassInput input;
            input.firstLine = first;
            input.lineCount = doc.lineCount() - first;
            input.visibleLineCount = visible;
            input.selStart = 0;
            input.selLength = 100000; // everything selected but the painted lines' ends
            input.text = doc.all();
            const auto whole = ColorPass(rules, input);

            const int scanFirst = ScanStartLine(rules, first);
            // Takes in one line beyond the wholly visible ones, the partly visible line, and the
            // end is excluded. A window cut like this must be enough for the same result.
            const int last = visible < 0 ? doc.lineCount() : first + visible + 1;
            input.text = doc.window(scanFirst, last - scanFirst);
            EXPECT_EQ(ColorPass(rules, input), whole);

            // Without the table of line starts, from the window's first line.
            const std::vector<std::string_view> lines(input.text.lines.begin(),
                                                      input.text.lines.end());
            // The last field, the table of line starts, is left empty, so positions must be worked
            // out from the window's first line and the position given for it.
            input.text = LineWindow{lines, scanFirst, doc.lineStart(scanFirst), {}};
            EXPECT_EQ(ColorPass(rules, input), whole);

            // Every run lies on the painted lines.
            const std::int32_t paintStart = doc.lineStart(first);
            const std::int32_t paintEnd =
                visible < 0 ? doc.lineStart(doc.lineCount()) : doc.lineStart(first + visible);
            for (const ColorRun& run : whole) {
                EXPECT_GE(run.start, paintStart);
                // The run's end is included and the painted end is not, hence less-than here and
                // greater-or-equal above.
                EXPECT_LT(run.end, paintEnd);
            }
        }
    }
}

TEST(ColorPass, EventRangesAreCutToThePaintedLines) {
    TDrawRules rules;
    TColorRule& events = rules.Add();
    events.KeyDrawingType = dtEventDraw;
    Pass pass("AAAA\r\nBBBB\r\nCCCC");
    pass.input.firstLine = 1;
    pass.input.lineCount = 1;
    pass.input.events.ColorLimMax = 1;
    pass.input.events.OnDraw = [](const TColorRule&, std::string_view, std::span<TKeyDescr> a) {
        // Far outside the text on both sides. The painted line "BBBB" stands at 6 to 9, and its
        // line break stays out of the run.
        a[0] = {-1000000, 2000000000, 0x00FF00, 0, 0};
        return 1;
    };
    EXPECT_EQ(spansOf(pass.run(rules)), (std::vector<RunSpan>{{6, 9, 0x00FF00, RunKind::Rule}}));
}

TEST(ColorPass, TheScanEndsWhereThePartlyVisibleLineStarts) {
    TDrawRules rules;
    rules.Add().KeyDrawingType = dtEventDraw;
    Pass pass("AAAA\r\nBBBB\r\nCCCC");
    std::string seen;
    pass.input.events.ColorLimMax = 1;
    pass.input.events.OnDraw = [&](const TColorRule&, std::string_view fromPos,
                                   std::span<TKeyDescr>) {
        // Copies the text, because the view is compared after the pass has ended.
        seen = fromPos;
        return 0;
    };
    struct Case {
        int lineCount;
        int visible;
        std::string_view scanned;
    };
    const std::array cases = {
        Case{3, 1, "AAAA\r\n"},
        Case{3, -1, "AAAA\r\nBBBB\r\nCCCC"},
        Case{2, 2, "AAAA\r\nBBBB"},
        Case{1, -1, "AAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineCount << " " << c.visible);
        pass.input.lineCount = c.lineCount;
        pass.input.visibleLineCount = c.visible;
        pass.run(rules);
        EXPECT_EQ(seen, c.scanned);
    }
}

TEST(ColorPass, ListsEditedInPlaceColourFromTheNextPass) {
    TDrawRules rules = MainEditorRules({}, {});
    Pass pass("FOO BAR");
    EXPECT_TRUE(pass.run(rules).empty());
    // No PrepareRule call follows: the pass has to notice the change to the list, and later the
    // one to KeyCase. With KeyCase set, "foo" no longer matches "FOO", so the run disappears
    // again.
    rules.Items[kRuleMnemonics].Keywords.push_back("foo");
    EXPECT_EQ(spansOf(pass.run(rules)), (std::vector<RunSpan>{{0, 2, 0x000000, RunKind::Rule}}));
    rules.Items[kRuleMnemonics].KeyCase = true;
    EXPECT_TRUE(pass.run(rules).empty());
}

TEST(ColorPass, EditingModesSwitchTheirRules) {
    struct Case {
        EditingMode mode;
        std::array<bool, 6> enabled;
    };
    const std::array cases = {
        Case{EditingMode::Assembler, {true, true, true, true, false, true}},
        Case{EditingMode::Basic, {false, false, true, false, true, true}},
    };
    // One set of rules goes through both modes in turn, so switching to Basic must also turn off
    // rules 0, 1 and 3, which Assembler left on. Rules 2 and 5 stay on in both.
    TDrawRules rules = MainEditorRules({}, {});
    for (const auto& c : cases) {
        ApplyEditingMode(rules, c.mode);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(rules.Items[i].Enabled, c.enabled[i]) << "rule " << i;
        }
    }
}

TEST(ColorPass, EmptyAndOutOfRangeRequestsPaintNothing) {
    TDrawRules rules = MainEditorRules({}, {});
    Pass empty("");
    EXPECT_TRUE(empty.run(rules).empty());
    Pass pass("\"x\"");
    // Lies past the single line of the text while lineCount still asks for one; the pass must
    // return nothing instead of reading beyond the lines.
    pass.input.firstLine = 3;
    EXPECT_TRUE(pass.run(rules).empty());
    pass.input.firstLine = 0;
    pass.input.visibleLineCount = 0; // the only line is partly visible
    EXPECT_TRUE(pass.run(rules).empty());

    // Without rules and hot spots there is no pass, not even a caret-line item.
    TDrawRules none;
    Pass plain("LDA\t1");
    plain.input.redrawAlways = true;
    plain.input.selStart = 2;
    EXPECT_TRUE(plain.run(none).empty());
    // An active hot spot is enough to start a pass, even if the text holds no markers. The
    // caret-line item then covers 0 to 2 and the tab at 3 gets its run, although there is still no
    // rule.
    plain.input.hotSpot.Active = true;
    EXPECT_EQ(spansOf(plain.run(none)), (std::vector<RunSpan>{{0, 2, 0x000000, RunKind::CaretLine},
                                                              {3, 3, 0xFFFFFF, RunKind::Tab}}));
}

} // namespace
} // namespace kx
