#include "editor/color_rules.h"

#include "text/ascii.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

namespace kx {

namespace {

bool isBlankChar(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isBlankChar);
}

std::string_view trim(std::string_view text) {
    return trimmedBy(text, isBlankChar);
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void upperAsciiInPlace(std::string& text) {
    for (char& c : text) {
        c = upperAscii(c);
    }
}

// "@", A-Z and a-z; digits and "_" are no word letters.
bool isWordLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x40 && u <= 0x5A) || (u >= 0x61 && u <= 0x7A);
}

// Hexadecimal digits only, as a 32-bit pattern.
std::optional<std::uint32_t> readHex(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(d);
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
    return negative ? static_cast<std::uint32_t>(0u - *value) : *value;
}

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

TColor colorOfLine(std::string_view colorText, TColor defaultColor) {
    return isBlank(colorText) ? defaultColor : ParseColorText(colorText);
}

std::string cut(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, length));
}

// Whether a proper prefix of the keyword equals a suffix of it, so that two
// occurrences can overlap.
bool overlapsItself(std::string_view keyword) {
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
    return !partWord && std::all_of(keyword.begin(), keyword.end() - 1, isWordLetter);
}

std::vector<MarkerEntry> markersFromBeginEndList(const std::vector<std::string>& lines,
                                                 TColor defaultColor) {
    std::vector<MarkerEntry> markers;
    for (std::size_t i = 0; i < lines.size() && i < kMaxMarkers; ++i) {
        const std::string_view line = lines[i];
        MarkerEntry& entry = markers.emplace_back();
        const std::size_t first = line.find(';');
        if (first == std::string_view::npos || first == 0) {
            continue;
        }
        const std::string_view rest = line.substr(first + 1);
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
        MarkerEntry& entry = markers.emplace_back();
        if (isBlank(line)) {
            continue;
        }
        std::string_view marker = line;
        std::string_view colorText;
        if (line.starts_with(";;")) {
            // The only way to give ";" itself a colour.
            marker = line.substr(0, 1);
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
    std::uint8_t previousCode = 0;
    for (const std::string& line : rule.Keywords) {
        if (isBlank(line)) {
            continue;
        }
        const std::size_t semi = line.find(';');
        const std::string_view whole = line;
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
        if (!rule.KeyCase) {
            upperAsciiInPlace(text);
        }
        std::uint8_t code = previousCode;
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
            tables.lengthsByFirst[static_cast<unsigned char>(entry.text.front())] |=
                1u << (entry.text.size() - 1);
            continue;
        }
        const auto same = std::find_if(tables.walked.begin(), tables.walked.end(),
                                       [&](const auto& w) { return w.first == entry.text; });
        if (same != tables.walked.end()) {
            same->second = hit;
        } else {
            tables.walked.emplace_back(entry.text, hit);
        }
    }
}

struct KeywordMatch {
    std::int32_t order;
    std::int32_t pos;
    std::int32_t length;
    TColor color;
};

void matchKeywords(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out) {
    const RuleTables& tables = rule.Tables();
    if (tables.keywords.empty()) {
        return;
    }
    std::string folded;
    std::string_view text = scan.text;
    if (!rule.KeyCase) {
        folded.assign(text);
        upperAsciiInPlace(folded);
        text = folded;
    }
    const bool partWord = rule.PartWord;
    const std::size_t n = text.size();
    // Nothing before the scan start and nothing after the range end is seen,
    // so both count as no letter.
    const auto freeBefore = [&](std::size_t i) { return i == 0 || !isWordLetter(text[i - 1]); };
    const auto freeAfter = [&](std::size_t end) { return end >= n || !isWordLetter(text[end]); };

    std::vector<KeywordMatch> matches;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t lengths = tables.lengthsByFirst[static_cast<unsigned char>(text[i])];
        if (lengths == 0 || (!partWord && !freeBefore(i))) {
            continue;
        }
        while (lengths != 0) {
            const std::size_t length = static_cast<std::size_t>(std::countr_zero(lengths)) + 1;
            lengths &= lengths - 1;
            if (i + length > n) {
                break;
            }
            if (!partWord && !freeAfter(i + length)) {
                continue;
            }
            const auto hit = tables.lookup.find(text.substr(i, length));
            if (hit != tables.lookup.end()) {
                matches.push_back({hit->second.order, static_cast<std::int32_t>(i),
                                   static_cast<std::int32_t>(length), hit->second.color});
            }
        }
    }
    for (const auto& [keyword, hit] : tables.walked) {
        for (std::size_t at = text.find(keyword); at != std::string_view::npos;
             at = text.find(keyword, at + keyword.size())) {
            if (partWord || (freeBefore(at) && freeAfter(at + keyword.size()))) {
                matches.push_back({hit.order, static_cast<std::int32_t>(at),
                                   static_cast<std::int32_t>(keyword.size()), hit.color});
            }
        }
    }
    // Keyword by keyword in list order, each left to right: the order in
    // which equal priorities overwrite each other.
    std::sort(matches.begin(), matches.end(), [](const KeywordMatch& a, const KeywordMatch& b) {
        return a.order != b.order ? a.order < b.order : a.pos < b.pos;
    });
    for (const KeywordMatch& m : matches) {
        out.push_back(
            {scan.base + m.pos, scan.base + m.pos + m.length - 1, m.color, rule.ZOrder, 1});
    }
}

// The marker entries in use: up to the first one without a begin text.
std::span<const MarkerEntry> activeMarkers(const RuleTables& tables) {
    const auto end = std::find_if(tables.markers.begin(), tables.markers.end(),
                                  [](const MarkerEntry& m) { return m.begin.empty(); });
    return {tables.markers.begin(), end};
}

// Finds the earliest begin text at or after a position; of equal positions
// the entry listed first. Each entry's next occurrence is remembered, so the
// whole scan costs one pass over the text per entry.
class EarliestMarker {
public:
    explicit EarliestMarker(std::span<const MarkerEntry> markers, std::string_view text)
        : markers_(markers), text_(text), next_(markers.size(), kUnknown) {}

    // Index of the entry and position of its begin text, or nullopt.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::size_t from) {
        std::optional<std::pair<std::size_t, std::size_t>> best;
        for (std::size_t e = 0; e < markers_.size(); ++e) {
            if (next_[e] == kUnknown || (next_[e] != std::string_view::npos && next_[e] < from)) {
                next_[e] = text_.find(markers_[e].begin, from);
            }
            if (next_[e] != std::string_view::npos && (!best || next_[e] < best->second)) {
                best = {e, next_[e]};
            }
        }
        return best;
    }

private:
    static constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max() - 1;
    std::span<const MarkerEntry> markers_;
    std::string_view text_;
    std::vector<std::size_t> next_;
};

void matchBeginEnd(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out) {
    // A pair without an end text could never close; it is left out so that
    // it does not stop the other pairs.
    std::vector<MarkerEntry> pairs;
    for (const MarkerEntry& m : activeMarkers(rule.Tables())) {
        if (!m.end.empty()) {
            pairs.push_back(m);
        }
    }
    const std::string_view text = scan.text;
    EarliestMarker earliest(pairs, text);
    std::size_t p = 0;
    while (p < text.size()) {
        const auto found = earliest.find(p);
        if (!found) {
            return;
        }
        const MarkerEntry& pair = pairs[found->first];
        const std::size_t begin = found->second;
        // The end text is looked for behind the begin text, and the scan goes
        // on behind the end text: "/*/" does not close a "/*" ... "*/"
        // comment, and the "/" of a closing "*/" does not open the next one.
        const std::size_t end = text.find(pair.end, begin + pair.begin.size());
        if (end == std::string_view::npos) {
            return;
        }
        const std::size_t last = end + pair.end.size() - 1;
        out.push_back({scan.base + static_cast<std::int32_t>(begin),
                       scan.base + static_cast<std::int32_t>(last), pair.color, rule.ZOrder, 0});
        p = last + 1;
    }
}

void matchLineEnd(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out) {
    const std::string_view text = scan.text;
    const auto markers = activeMarkers(rule.Tables());
    EarliestMarker earliest(markers, text);
    std::size_t p = 0;
    while (p < text.size()) {
        const auto found = earliest.find(p);
        if (!found) {
            return;
        }
        const std::size_t begin = found->second;
        const std::size_t lineBreak = text.find("\r\n", begin);
        const std::size_t last =
            lineBreak == std::string_view::npos ? text.size() - 1 : lineBreak - 1;
        if (last >= begin) {
            out.push_back({scan.base + static_cast<std::int32_t>(begin),
                           scan.base + static_cast<std::int32_t>(last), markers[found->first].color,
                           rule.ZOrder, 0});
        }
        if (lineBreak == std::string_view::npos) {
            return;
        }
        p = lineBreak + 1;
    }
}

void matchEvents(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out,
                 const EventDrawSource& events) {
    if (!events.OnDraw || events.ColorLimMax <= 0) {
        return;
    }
    std::vector<TKeyDescr> items(static_cast<std::size_t>(events.ColorLimMax),
                                 TKeyDescr{0, 0, 0, 0, 0});
    const int reported = events.OnDraw(rule, scan.text, items);
    // A handler cannot report more items than the buffer it was given.
    const int count = std::clamp(reported, 0, events.ColorLimMax);
    for (int k = 0; k < count; ++k) {
        const TKeyDescr& item = items[static_cast<std::size_t>(k)];
        if (item.StartPos == kNoPos || item.EndPos >= kNoPos || item.EndPos < item.StartPos) {
            continue;
        }
        const std::int64_t start = std::int64_t{scan.base} + item.StartPos;
        const std::int64_t end = std::int64_t{scan.base} + item.EndPos;
        if (end >= kNoPos) {
            continue;
        }
        out.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(end), item.Color,
                       item.Priority != 0 ? item.Priority : rule.ZOrder, item.IsKey});
    }
}

} // namespace

TColor ParseColorText(std::string_view text) {
    std::string upper(trim(text).substr(0, 10));
    upperAsciiInPlace(upper);
    for (const NamedColor& named : kNamedColors) {
        if (upper == named.name) {
            return named.value;
        }
    }
    if (const std::size_t hash = upper.find('#'); hash != std::string::npos) {
        upper.erase(hash, 1);
    }
    const auto value =
        upper.find('$') != std::string::npos ? readDollarNumber(upper) : readHex(upper);
    if (!value) {
        return kColorWhite;
    }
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
    PrepareRule();
}

bool TColorRule::IsPrepared() const {
    const Inputs& p = preparedFrom_;
    return prepared_ && p.kind == KeyDrawingType && p.keyCase == KeyCase &&
           p.partWord == PartWord && p.defColor == DefKeyColor && p.keywords == Keywords &&
           p.begEnd == KeyBegEndLst && p.lineEnd == KeyLineEndLst;
}

void TColorRule::PrepareRule() {
    tables_ = RuleTables{};
    tables_.markers = markersFromBeginEndList(KeyBegEndLst, DefKeyColor);
    if (KeyDrawingType == dtKeyShow) {
        buildKeywordTables(*this, tables_);
    } else if (KeyDrawingType == dtBeginLineEnd) {
        tables_.markers = markersFromLineEndList(KeyLineEndLst, DefKeyColor);
    }
    preparedFrom_ = Inputs{Keywords, KeyBegEndLst, KeyLineEndLst, KeyDrawingType,
                           KeyCase,  PartWord,     DefKeyColor};
    prepared_ = true;
}

void TDrawRules::PrepareRules() {
    for (TColorRule& rule : Items) {
        if (!rule.IsPrepared()) {
            rule.PrepareRule();
        }
    }
}

void MatchPreparedRule(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out,
                       const EventDrawSource& events) {
    switch (rule.KeyDrawingType) {
    case dtKeyShow:
        matchKeywords(rule, scan, out);
        break;
    case dtEventDraw:
        matchEvents(rule, scan, out, events);
        break;
    case dtBeginEnd:
        matchBeginEnd(rule, scan, out);
        break;
    case dtBeginLineEnd:
        matchLineEnd(rule, scan, out);
        break;
    }
}

void MatchRule(TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out,
               const EventDrawSource& events) {
    if (!rule.IsPrepared()) {
        rule.PrepareRule();
    }
    MatchPreparedRule(rule, scan, out, events);
}

void MatchRule(TColorRule& rule, std::string_view text, std::int32_t scanStart,
               std::int32_t rangeEnd, std::vector<TKeyDescr>& out, const EventDrawSource& events) {
    const auto size = static_cast<std::int32_t>(text.size());
    const std::int32_t from = std::clamp(scanStart, 0, size);
    const std::int32_t to = std::clamp(rangeEnd, from, size);
    MatchRule(
        rule,
        ScanText{text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
                 from},
        out, events);
}

TDrawRules MainEditorRules(std::span<const std::string> mnemonics,
                           std::span<const std::string> basicCommands, EditingMode mode) {
    TDrawRules rules;

    TColorRule& keywords = rules.Add();
    keywords.KeyDrawingType = dtKeyShow;
    keywords.Keywords = {"LP", "CAL"};
    keywords.Keywords.insert(keywords.Keywords.end(), mnemonics.begin(), mnemonics.end());
    keywords.DefKeyColor = 0x000000;

    TColorRule& comments = rules.Add();
    comments.KeyDrawingType = dtBeginLineEnd;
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
    strings.KeyBegEndLst = {"\";\""};

    ApplyEditingMode(rules, mode);
    rules.PrepareRules();
    return rules;
}

void ApplyEditingMode(TDrawRules& rules, EditingMode mode) {
    const bool assembler = mode == EditingMode::Assembler;
    const auto set = [&](int index, bool enabled) {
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
