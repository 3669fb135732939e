/*
 * Turns the editable text lists of a colour rule into the lookup tables that matching reads,
 * converts colour texts to TColor values, and assembles the rule set of the main editor.
 * PrepareRule starts from empty tables, fills in markers or keywords according to the drawing
 * type, and then stores a copy of the inputs it used. IsPrepared compares that copy with the
 * current members, so a caller may edit the lists freely as long as PrepareRules runs before the
 * next match. Colours inside the lists all go through ParseColorText, with the rule's DefKeyColor
 * standing in when a line names none.
 */
#include "editor/color_rules.h"

// Colour texts, and a rule's lookup tables prepared from its lists; the
// matching that uses them is in color_matching.cpp.

#include "editor/color_text.h"
#include "text/ascii.h"

#include <algorithm>
#include <optional>

namespace kx {

namespace {

using color_text::isWordLetter;
using color_text::upperAsciiInPlace;

// The cast keeps bytes from 0x80 up from turning negative and counting as blank where char is
// signed. Tabs, line breaks and NUL are blank too.
bool isBlankChar(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// An empty text counts as blank, which is how colorOfLine recognises a line without a colour part.
bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isBlankChar);
}

std::string_view trim(std::string_view text) {
    return trimmedBy(text, isBlankChar);
}

// Hexadecimal digits only, as a 32-bit pattern.
std::optional<std::uint32_t> readHex(std::string_view digits) {
    if (digits.empty()) {
        // No digits is a failure, not zero, so a lone "$" ends up white in ParseColorText instead
        // of black.
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(d);
        // Testing after each digit keeps the 64-bit value from wrapping, however many digits
        // follow. Leading zeros do no harm.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// A number in the form the colour lines allow once a "$" is present: an
// optional sign, then "$" and hexadecimal digits.
std::optional<std::uint32_t> readDollarNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() != '$') {
        return std::nullopt;
    }
    const auto value = readHex(text.substr(1));
    if (!value) {
        return std::nullopt;
    }
    // Negation wraps as in 32-bit two's complement: "-$1" gives 0xFFFFFFFF, which ParseColorText
    // then masks to 0xFFFFFF.
    return negative ? static_cast<std::uint32_t>(0u - *value) : *value;
}

// Names are held in upper case because ParseColorText compares them with upper-cased text. Values
// are already $00BBGGRR and skip the red/blue swap that numbers get.
struct NamedColor {
    std::string_view name;
    TColor value;
};

constexpr std::array<NamedColor, 16> kNamedColors = {{
    {"BLACK", 0x000000},
    {"MAROON", 0x000080},
    {"GREEN", 0x008000},
    {"OLIVE", 0x008080},
    {"NAVY", 0x800000},
    {"PURPLE", 0x800080},
    {"TEAL", 0x808000},
    {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0},
    {"RED", 0x0000FF},
    {"LIME", 0x00FF00},
    {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},
    {"FUCHSIA", 0xFF00FF},
    {"AQUA", 0xFFFF00},
    {"WHITE", 0xFFFFFF},
}};

// Only a blank text falls back to the default. A text that is present but unreadable gives white.
TColor colorOfLine(std::string_view colorText, TColor defaultColor) {
    return isBlank(colorText) ? defaultColor : ParseColorText(colorText);
}

std::string cut(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, length));
}

// Whether a proper prefix of the keyword equals a suffix of it, so that two
// occurrences can overlap.
bool overlapsItself(std::string_view keyword) {
    // Each shift compares the tail with the head of the same length. "A A" matches at shift 2,
    // where both are "A"; "LP" has no match, and a single character skips the loop.
    for (std::size_t shift = 1; shift < keyword.size(); ++shift) {
        if (keyword.substr(shift) == keyword.substr(0, keyword.size() - shift)) {
            return true;
        }
    }
    return false;
}

// Occurrences of a keyword are searched left to right and each search goes
// on behind the last one, so an occurrence overlapping an earlier one is never
// seen. A lookup by position sees every occurrence; the two agree when no
// counted occurrence can be hidden that way. With whole-word matching an
// occurrence hidden by one to its left has a keyword character in front of
// it, which fails the word test when every character but the last is a word
// letter.
bool lookupAgreesWithWalk(std::string_view keyword, bool partWord) {
    if (!overlapsItself(keyword)) {
        return true;
    }
    // The last character is exempt because it need not stand in front of a hidden occurrence. "A
    // A" fails here if the blank is no word letter, and so keeps the left-to-right search. An
    // empty keyword has already returned above, so end() - 1 is valid.
    return !partWord && std::all_of(keyword.begin(), keyword.end() - 1, isWordLetter);
}

std::vector<MarkerEntry> markersFromBeginEndList(const std::vector<std::string>& lines,
                                                 TColor defaultColor) {
    std::vector<MarkerEntry> markers;
    for (std::size_t i = 0; i < lines.size() && i < kMaxMarkers; ++i) {
        const std::string_view line = lines[i];
        // The entry is added before the line is checked, so a line without a usable begin marker
        // still occupies its index. Its empty begin ends the table for matching, which makes the
        // order of the list matter.
        MarkerEntry& entry = markers.emplace_back();
        const std::size_t first = line.find(';');
        if (first == std::string_view::npos || first == 0) {
            continue;
        }
        const std::string_view rest = line.substr(first + 1);
        // With no second ";" the length is npos and the end marker takes all of the rest.
        // "{;};RED" gives "{", "}" and red, while "{;}" gives the same markers in the default
        // colour.
        const std::size_t second = rest.find(';');
        entry.begin = cut(line.substr(0, first), kMaxMarkerLength);
        entry.end = cut(rest.substr(0, second), kMaxMarkerLength);
        entry.color = colorOfLine(second == std::string_view::npos ? std::string_view{}
                                                                   : rest.substr(second + 1),
                                  defaultColor);
    }
    return markers;
}

std::vector<MarkerEntry> markersFromLineEndList(const std::vector<std::string>& lines,
                                                TColor defaultColor) {
    std::vector<MarkerEntry> markers;
    for (std::size_t i = 0; i < lines.size() && i < kMaxMarkers; ++i) {
        const std::string_view line = lines[i];
        // As in the begin/end list, a blank line leaves an empty entry in its place instead of
        // being dropped.
        MarkerEntry& entry = markers.emplace_back();
        if (isBlank(line)) {
            continue;
        }
        // By default the whole line is the marker. This covers ";" alone and also a line such as
        // ";x;RED", which starts with one semicolon and is therefore not split.
        std::string_view marker = line;
        std::string_view colorText;
        if (line.starts_with(";;")) {
            // The only way to give ";" itself a colour.
            marker = line.substr(0, 1);
            // ";;RED" gives marker ";" in red; ";;" alone leaves the colour text empty and takes
            // the default.
            colorText = line.substr(2);
        } else if (!line.starts_with(";")) {
            const std::size_t semi = line.find(';');
            if (semi != std::string_view::npos) {
                marker = line.substr(0, semi);
                colorText = line.substr(semi + 1);
            }
        }
        entry.begin = cut(marker, kMaxMarkerLength);
        entry.color = colorOfLine(colorText, defaultColor);
    }
    return markers;
}

void buildKeywordTables(const TColorRule& rule, RuleTables& tables) {
    // Code of the last keyword kept, reused once the colour table is full. The first kept keyword
    // finds the table empty and gets code 1, so 0 is never stored and colorCode - 1 below stays a
    // valid index.
    std::uint8_t previousCode = 0;
    for (const std::string& line : rule.Keywords) {
        if (isBlank(line)) {
            continue;
        }
        const std::size_t semi = line.find(';');
        const std::string_view whole = line;
        // The keyword is not trimmed, so blanks around it become part of the text to match.
        const std::string_view keyword = whole.substr(0, semi);
        if (isBlank(keyword)) {
            continue;
        }
        // The keyword table holds at most 31 characters and no "*"; a longer
        // keyword cut short would colour a different word, so it is left out.
        if (keyword.size() > kMaxKeywordLength || keyword.find('*') != std::string_view::npos) {
            continue;
        }
        const TColor color = colorOfLine(semi == std::string_view::npos ? std::string_view{}
                                                                        : whole.substr(semi + 1),
                                         rule.DefKeyColor);
        std::string text(keyword);
        // Folding comes before the lookup is filled, so "lp" and "LP" become one keyword unless
        // the rule matches case.
        if (!rule.KeyCase) {
            upperAsciiInPlace(text);
        }
        std::uint8_t code = previousCode;
        // Codes are slot numbers plus one, and keywords of equal colour share a slot. With all 41
        // slots taken, a keyword in a new colour keeps the previous keyword's code.
        const auto slot = std::find(tables.colors.begin(), tables.colors.end(), color);
        if (slot != tables.colors.end()) {
            code = static_cast<std::uint8_t>(slot - tables.colors.begin() + 1);
        } else if (tables.colors.size() < kMaxRuleColors) {
            tables.colors.push_back(color);
            code = static_cast<std::uint8_t>(tables.colors.size());
        }
        tables.keywords.push_back({std::move(text), code});
        previousCode = code;
    }

    tables.lookup.reserve(tables.keywords.size());
    for (std::size_t i = 0; i < tables.keywords.size(); ++i) {
        const KeywordEntry& entry = tables.keywords[i];
        const RuleTables::Hit hit{static_cast<std::int32_t>(i), tables.colors[entry.colorCode - 1]};
        if (lookupAgreesWithWalk(entry.text, rule.PartWord)) {
            // A repeated keyword covers the same cells again, later and at the
            // same priority, so only its last listing decides.
            tables.lookup.insert_or_assign(entry.text, hit);
            // The checks above leave lengths of 1 to 31, so the shift is at most 30 and front()
            // exists. "CAL" sets bit 2 in the entry for "C".
            tables.lengthsByFirst[static_cast<unsigned char>(entry.text.front())] |=
                1u << (entry.text.size() - 1);
            continue;
        }
        // A repeated keyword keeps its first place in this list but takes the order and colour of
        // its last listing.
        const auto same = std::find_if(tables.walked.begin(), tables.walked.end(),
                                       [&](const auto& w) { return w.first == entry.text; });
        if (same != tables.walked.end()) {
            same->second = hit;
        } else {
            tables.walked.emplace_back(entry.text, hit);
        }
    }
}

} // namespace

TColor ParseColorText(std::string_view text) {
    // Trimming comes before the cut, so leading blanks do not use up the ten characters. Whatever
    // follows the tenth is ignored.
    std::string upper(trim(text).substr(0, 10));
    upperAsciiInPlace(upper);
    for (const NamedColor& named : kNamedColors) {
        if (upper == named.name) {
            return named.value;
        }
    }
    // Only the first "#" is removed, wherever it stands.
    if (const std::size_t hash = upper.find('#'); hash != std::string::npos) {
        upper.erase(hash, 1);
    }
    const auto value =
        upper.find('$') != std::string::npos ? readDollarNumber(upper) : readHex(upper);
    if (!value) {
        return kColorWhite;
    }
    // Numbers are read as $RRGGBB: "#FF0000" becomes 0x0000FF, which is red. The mask clears the
    // top byte, so a parsed colour cannot pass for a system colour.
    return rgbToColor(*value & 0xFFFFFF);
}

void TColorRule::Assign(const TColorRule& source) {
    KeyDrawingType = source.KeyDrawingType;
    ZOrder = source.ZOrder;
    KeyMaxHeight = source.KeyMaxHeight;
    KeyCase = source.KeyCase;
    Enabled = source.Enabled;
    PartWord = source.PartWord;
    DefKeyColor = source.DefKeyColor;
    KeyBrushColor = source.KeyBrushColor;
    Keywords = source.Keywords;
    KeyBegEndLst = source.KeyBegEndLst;
    KeyLineEndLst = source.KeyLineEndLst;
    KeywordFinder = source.KeywordFinder;
    // The tables are rebuilt from the copied lists, not taken from the source, whose own tables
    // may be out of date.
    PrepareRule();
}

bool TColorRule::IsPrepared() const {
    // Settings that PrepareRule does not read, such as ZOrder, Enabled and KeywordFinder, are left
    // out, so changing them forces no rebuild. A new setting that affects the tables must be added
    // to Inputs and compared here.
    const Inputs& p = preparedFrom_;
    return prepared_ && p.kind == KeyDrawingType && p.keyCase == KeyCase &&
           p.partWord == PartWord && p.defColor == DefKeyColor && p.keywords == Keywords &&
           p.begEnd == KeyBegEndLst && p.lineEnd == KeyLineEndLst;
}

void TColorRule::PrepareRule() {
    tables_ = RuleTables{};
    // Built for each drawing type from the begin/end list; line-end rules replace the result
    // below.
    tables_.markers = markersFromBeginEndList(KeyBegEndLst, DefKeyColor);
    if (KeyDrawingType == dtKeyShow) {
        buildKeywordTables(*this, tables_);
    } else if (KeyDrawingType == dtBeginLineEnd) {
        tables_.markers = markersFromLineEndList(KeyLineEndLst, DefKeyColor);
    }
    // The initialisers are positional and must follow the member order of Inputs.
    preparedFrom_ = Inputs{Keywords, KeyBegEndLst, KeyLineEndLst, KeyDrawingType,
                           KeyCase,  PartWord,     DefKeyColor};
    prepared_ = true;
}

void TDrawRules::PrepareRules() {
    for (TColorRule& rule : Items) {
        // Unchanged rules cost a comparison of their lists but no rebuild.
        if (!rule.IsPrepared()) {
            rule.PrepareRule();
        }
    }
}

TDrawRules MainEditorRules(std::span<const std::string> mnemonics,
                           std::span<const std::string> basicCommands, EditingMode mode) {
    // The order of the Add calls must match the MainEditorRule indexes. Add may move the stored
    // rules, so each reference is used only until the next Add.
    TDrawRules rules;

    TColorRule& keywords = rules.Add();
    // ScanStartLine takes the look-back for the whole set from this first rule. KeyMaxHeight stays
    // at 1, so scanning starts at the first painted line.
    keywords.KeyDrawingType = dtKeyShow;
    keywords.Keywords = {"LP", "CAL"};
    keywords.Keywords.insert(keywords.Keywords.end(), mnemonics.begin(), mnemonics.end());
    keywords.DefKeyColor = 0x000000;

    TColorRule& comments = rules.Add();
    comments.KeyDrawingType = dtBeginLineEnd;
    // Priority 1 lets a comment override the keyword and string rules, which stay at 0.
    comments.ZOrder = 1;
    comments.KeyLineEndLst = {";", "#", "'"};
    comments.DefKeyColor = 0x008000;

    TColorRule& events = rules.Add();
    events.KeyDrawingType = dtEventDraw;
    events.ZOrder = 1;

    TColorRule& directives = rules.Add();
    directives.KeyDrawingType = dtKeyShow;
    directives.Keywords = {"EQU", "ORG", "DB",  "DW",    "DS",      "@LB",
                           "@HB", "$JR", "$PC", "$IFPC", "$ENDIFPC"};
    directives.DefKeyColor = 0xFF0000;

    TColorRule& basic = rules.Add();
    basic.KeyDrawingType = dtKeyShow;
    basic.Keywords.assign(basicCommands.begin(), basicCommands.end());
    basic.DefKeyColor = 0x000000;

    TColorRule& strings = rules.Add();
    strings.KeyDrawingType = dtBeginEnd;
    // The list line is a quote, a semicolon and a quote, so both markers are the quote character.
    // With no colour given, the default 255 applies, which is red.
    strings.KeyBegEndLst = {"\";\""};

    ApplyEditingMode(rules, mode);
    rules.PrepareRules();
    return rules;
}

void ApplyEditingMode(TDrawRules& rules, EditingMode mode) {
    const bool assembler = mode == EditingMode::Assembler;
    const auto set = [&](int index, bool enabled) {
        // An index beyond the collection is ignored, so a shorter rule set can be passed.
        if (index < rules.Count()) {
            rules.Items[static_cast<std::size_t>(index)].Enabled = enabled;
        }
    };
    set(kRuleMnemonics, assembler);
    set(kRuleComments, assembler);
    set(kRuleDirectives, assembler);
    set(kRuleBasic, !assembler);
}

} // namespace kx
