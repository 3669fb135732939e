#include "editor/color_rules.h"

// How one rule finds its coloured ranges in a scanned stretch of text: the
// keyword lookup, the begin/end and line-end markers, and the ranges an
// OnDraw handler supplies.

#include "editor/color_text.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

namespace kx {

namespace {

using color_text::isWordLetter;
using color_text::upperAsciiInPlace;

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

// The keywords a reader of the language finds, all in the rule's own colour.
void matchFoundKeywords(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out) {
    std::vector<TextSpan> spans;
    rule.KeywordFinder(scan.text, spans);
    for (const TextSpan& span : spans) {
        if (span.end <= span.begin || span.end > scan.text.size()) {
            continue;
        }
        out.push_back({scan.base + static_cast<std::int32_t>(span.begin),
                       scan.base + static_cast<std::int32_t>(span.end) - 1, rule.DefKeyColor,
                       rule.ZOrder, 1});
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

void MatchPreparedRule(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out,
                       const EventDrawSource& events) {
    switch (rule.KeyDrawingType) {
    case dtKeyShow:
        if (rule.KeywordFinder) {
            matchFoundKeywords(rule, scan, out);
        } else {
            matchKeywords(rule, scan, out);
        }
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

} // namespace kx
