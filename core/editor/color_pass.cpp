#include "editor/color_pass.h"

#include "text/lines.h"

#include <algorithm>

namespace kx {

namespace {

constexpr std::uint8_t kHotSpotTextPriority = 252;
constexpr std::uint8_t kHotSpotMarkerPriority = 253;
constexpr std::uint8_t kSelectionPriority = 254;
constexpr std::uint8_t kTabPriority = 255;
constexpr TColor kSelectionColor = 255;

constexpr std::int32_t lineBreakLength = 2;

// A gathered range and where it came from.
struct Gathered {
    std::int64_t start;
    std::int64_t end;
    TColor color;
    std::uint8_t priority;
    std::uint8_t isKey;
    RunKind kind;
};

// One cell per character of the painted lines. `written` keeps cells no range
// touched apart from a range that happens to carry colour 0 at priority 0:
// those would otherwise merge into a black run over plain text.
struct Cell {
    TColor color = 0;
    std::uint8_t priority = 0;
    std::uint8_t isKey = 0;
    RunKind kind = RunKind::Rule;
    bool written = false;

    bool operator==(const Cell&) const = default;
};

// The scanned stretch: lines from the scan start line up to the range end,
// joined with CR LF, and where each of them starts.
struct Scanned {
    std::string text;
    std::int32_t base = 0;
    std::vector<std::int32_t> lineStarts; // of the scanned lines, in order
    std::int32_t lastLineEnd = 0;         // position of the CR behind the last scanned line
    std::int32_t paintStart = 0;
    std::int32_t rangeEnd = 0;
};

std::int32_t startOfLine(const LineWindow& window, int line) {
    const std::size_t index = static_cast<std::size_t>(line - window.firstLine);
    if (!window.starts.empty()) {
        return window.starts[index];
    }
    std::int32_t start = window.firstStart;
    for (std::size_t i = 0; i < index; ++i) {
        start += static_cast<std::int32_t>(window.lines[i].size()) + lineBreakLength;
    }
    return start;
}

TColor resolve(TColor color, TColor fontColor, TColor backgroundColor) {
    constexpr TColor kSystem = 0x80000000;
    const TColor font = (fontColor & kSystem) != 0 ? 0x000000 : fontColor;
    const TColor background = (backgroundColor & kSystem) != 0 ? 0xFFFFFF : backgroundColor;
    if ((color & kSystem) == 0) {
        return color;
    }
    return color == clWindow ? background : font;
}

void gatherHotSpots(const Scanned& scanned, const ColorPassInput& input,
                    std::vector<Gathered>& out) {
    const THotSpot& hot = input.hotSpot;
    if (!hot.Active || hot.BeginChar == 0) {
        return;
    }
    const std::string_view text = scanned.text;
    const std::int64_t base = scanned.base;
    std::size_t p = 0;
    while (true) {
        const std::size_t begin = text.find(hot.BeginChar, p);
        if (begin == std::string_view::npos) {
            return;
        }
        const std::size_t end = text.find(hot.EndChar, begin + 1);
        if (end == std::string_view::npos) {
            return;
        }
        const std::int64_t b = base + static_cast<std::int64_t>(begin);
        const std::int64_t e = base + static_cast<std::int64_t>(end);
        out.push_back({b, b, hot.MarkerColor, kHotSpotMarkerPriority, 0, RunKind::HotSpotMarker});
        if (e > b + 1) {
            out.push_back({b + 1, e - 1, hot.Color, kHotSpotTextPriority, 0, RunKind::HotSpotText});
        }
        out.push_back({e, e, hot.MarkerColor, kHotSpotMarkerPriority, 0, RunKind::HotSpotMarker});
        p = end + 1;
    }
}

void gatherTabs(const Scanned& scanned, const ColorPassInput& input, std::vector<Gathered>& out) {
    if (!input.wantTabs) {
        return;
    }
    for (std::size_t at = scanned.text.find('\t'); at != std::string::npos;
         at = scanned.text.find('\t', at + 1)) {
        const std::int64_t pos = scanned.base + static_cast<std::int64_t>(at);
        out.push_back({pos, pos, input.backgroundColor, kTabPriority, 0, RunKind::Tab});
    }
}

// From the start of the caret's line to the caret, inclusive. A caret outside
// the scanned lines puts the whole item outside the painted lines.
void gatherCaretLine(const Scanned& scanned, const ColorPassInput& input,
                     std::vector<Gathered>& out) {
    if (!input.redrawAlways || scanned.lineStarts.empty()) {
        return;
    }
    const auto& starts = scanned.lineStarts;
    const auto after = std::upper_bound(starts.begin(), starts.end(), input.selStart);
    if (after == starts.begin()) {
        return;
    }
    const std::int32_t lineStart = *(after - 1);
    if (after == starts.end() && input.selStart > scanned.lastLineEnd + 1) {
        return; // in a line below the scanned ones
    }
    out.push_back({lineStart, input.selStart, input.fontColor, 0, 0, RunKind::CaretLine});
}

void gatherRules(TDrawRules& rules, const Scanned& scanned, const ColorPassInput& input,
                 std::vector<Gathered>& out) {
    std::vector<TKeyDescr> found;
    for (const TColorRule& rule : rules.Items) {
        if (!rule.Enabled) {
            continue;
        }
        found.clear();
        MatchPreparedRule(rule, ScanText{scanned.text, scanned.base}, found, input.events);
        for (const TKeyDescr& d : found) {
            out.push_back({d.StartPos, d.EndPos, d.Color, d.Priority, d.IsKey, RunKind::Rule});
        }
    }
}

void gatherSelection(const ColorPassInput& input, std::vector<Gathered>& out) {
    if (input.selLength <= 0) {
        return;
    }
    const std::int64_t start = input.selStart;
    out.push_back({start, start + input.selLength - 1, kSelectionColor, kSelectionPriority, 0,
                   RunKind::Selection});
}

// Settles the gathered ranges in one cell per painted character: a range
// writes every cell whose priority is not above its own, so a higher priority
// wins and of equal ones the range gathered later. Ranges are cut to the
// painted lines first, so a selection or an event range over the whole
// document costs no more than the visible text.
std::vector<ColorRun> settle(const std::vector<Gathered>& gathered, std::int32_t paintStart,
                             std::int32_t rangeEnd, const ColorPassInput& input) {
    std::vector<Cell> cells(static_cast<std::size_t>(rangeEnd - paintStart));
    for (const Gathered& g : gathered) {
        if (g.start == kNoPos || g.end >= kNoPos || g.end < g.start) {
            continue;
        }
        const std::int64_t from = std::max<std::int64_t>(g.start, paintStart);
        const std::int64_t to = std::min<std::int64_t>(g.end, std::int64_t{rangeEnd} - 1);
        for (std::int64_t pos = from; pos <= to; ++pos) {
            Cell& cell = cells[static_cast<std::size_t>(pos - paintStart)];
            if (cell.priority <= g.priority) {
                cell = Cell{g.color, g.priority, g.isKey, g.kind, true};
            }
        }
    }

    std::vector<ColorRun> runs;
    std::size_t i = 0;
    while (i < cells.size()) {
        std::size_t j = i + 1;
        while (j < cells.size() && cells[j] == cells[i]) {
            ++j;
        }
        const Cell& cell = cells[i];
        if (cell.written) {
            runs.push_back({paintStart + static_cast<std::int32_t>(i),
                            paintStart + static_cast<std::int32_t>(j - 1),
                            colorToRgb(resolve(cell.color, input.fontColor, input.backgroundColor)),
                            cell.isKey != 0, cell.kind, cell.priority});
        }
        i = j;
    }
    return runs;
}

} // namespace

DocumentLines::DocumentLines(std::string_view text) : DocumentLines(splitLineViews(text)) {}

DocumentLines::DocumentLines(std::vector<std::string_view> lines) : lines_(std::move(lines)) {
    starts_.reserve(lines_.size() + 1);
    std::int32_t start = 0;
    for (const std::string_view line : lines_) {
        starts_.push_back(start);
        start += static_cast<std::int32_t>(line.size()) + lineBreakLength;
    }
    // One more: where a line after the last would start.
    starts_.push_back(start);
}

LineWindow DocumentLines::window(int first, int count) const {
    first = std::clamp(first, 0, lineCount());
    count = std::clamp(count, 0, lineCount() - first);
    const auto from = static_cast<std::size_t>(first);
    const auto size = static_cast<std::size_t>(count);
    return LineWindow{std::span<const std::string_view>(lines_).subspan(from, size), first,
                      starts_[from], std::span<const std::int32_t>(starts_).subspan(from, size)};
}

int ScanStartLine(const TDrawRules& rules, int firstLine) {
    if (firstLine <= 0) {
        return 0;
    }
    if (rules.Items.empty()) {
        return firstLine;
    }
    // A height below 1 would start the scan below the first painted line.
    const int lookBack = std::max(rules.Items.front().KeyMaxHeight, 1) - 1;
    return std::max(firstLine - lookBack, 0);
}

std::vector<ColorRun> ColorPass(TDrawRules& rules, const ColorPassInput& input) {
    // With nothing to colour the control stays a plain text control.
    if (rules.Items.empty() && !input.hotSpot.Active) {
        return {};
    }
    rules.PrepareRules();
    const LineWindow& window = input.text;
    const int windowEnd = window.firstLine + static_cast<int>(window.lines.size());
    const int first = input.firstLine;
    if (first < window.firstLine || first >= windowEnd || input.lineCount <= 0) {
        return {};
    }
    // Lines the window does not hold count as lines that do not exist.
    const int walked = std::min(input.lineCount, windowEnd - first);
    const int visible = input.visibleLineCount < 0 ? walked : input.visibleLineCount;
    const bool cutAtLine = visible < walked;
    const int painted = cutAtLine ? visible : walked;
    if (painted == 0) {
        return {};
    }

    Scanned scanned;
    const int scanFirst = std::max(ScanStartLine(rules, first), window.firstLine);
    const int scanLast = first + painted - 1;
    scanned.base = startOfLine(window, scanFirst);
    std::size_t size = 0;
    for (int line = scanFirst; line <= scanLast; ++line) {
        size += window.lines[static_cast<std::size_t>(line - window.firstLine)].size() + 2;
    }
    scanned.text.reserve(size);
    for (int line = scanFirst; line <= scanLast; ++line) {
        scanned.lineStarts.push_back(scanned.base + static_cast<std::int32_t>(scanned.text.size()));
        if (line == first) {
            scanned.paintStart = scanned.lineStarts.back();
        }
        scanned.text += window.lines[static_cast<std::size_t>(line - window.firstLine)];
        // The range ends at the end of the last painted line, or at the start
        // of the line that is only partly visible.
        if (line < scanLast || cutAtLine) {
            scanned.text += "\r\n";
        }
    }
    scanned.rangeEnd = scanned.base + static_cast<std::int32_t>(scanned.text.size());
    scanned.lastLineEnd = scanned.rangeEnd - (cutAtLine ? lineBreakLength : 0);
    if (scanned.rangeEnd <= scanned.paintStart) {
        return {};
    }

    std::vector<Gathered> gathered;
    gathered.reserve(128);
    gatherHotSpots(scanned, input, gathered);
    gatherTabs(scanned, input, gathered);
    gatherCaretLine(scanned, input, gathered);
    gatherRules(rules, scanned, input, gathered);
    gatherSelection(input, gathered);
    return settle(gathered, scanned.paintStart, scanned.rangeEnd, input);
}

bool IsOverHotSpot(std::string_view line, std::size_t column, const THotSpot& hotSpot) {
    const std::string_view rest = line.substr(std::min(column, line.size()));
    const std::size_t end = rest.find(hotSpot.EndChar);
    if (end == std::string_view::npos) {
        return false;
    }
    const std::size_t begin = rest.find(hotSpot.BeginChar);
    return begin == std::string_view::npos || end < begin || hotSpot.BeginChar == hotSpot.EndChar;
}

std::optional<std::string> HotSpotTextAt(std::string_view line, std::size_t column,
                                         const THotSpot& hotSpot) {
    if (!IsOverHotSpot(line, column, hotSpot)) {
        return std::nullopt;
    }
    column = std::min(column, line.size());
    std::string_view before = line.substr(0, column);
    if (const std::size_t begin = before.rfind(hotSpot.BeginChar);
        begin != std::string_view::npos) {
        before.remove_prefix(begin + 1);
    }
    const std::string_view rest = line.substr(column);
    return std::string(before) + std::string(rest.substr(0, rest.find(hotSpot.EndChar)));
}

} // namespace kx
