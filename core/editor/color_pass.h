#pragma once

// The colour pass of the source editor: from the visible lines, the
// selection and the rules to the coloured runs the editor draws over its
// plain text. Positions count each line break as the two characters CR LF.
// A pass reads only the lines it paints plus the look-back lines above them,
// so it costs the same in a short file and in a 100,000-line one.

#include "editor/color_rules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Consecutive lines of a document, without their line breaks. The pass
// treats the lines a window does not hold as lines that do not exist, so a
// window runs from ScanStartLine() to the line after the last wholly visible
// one (which tells the pass where the partly visible line starts).
struct LineWindow {
    std::span<const std::string_view> lines; // document lines firstLine, firstLine + 1, ...
    int firstLine = 0;
    std::int32_t firstStart = 0; // position of lines[0]
    // Optional: the position of each line of `lines`. Without it the pass
    // adds up line lengths from the window's first line.
    std::span<const std::int32_t> starts;
};

// Line views and line positions of a whole text, built once for a text that
// does not change (command-line highlighting, tests, benchmarks). Lines end
// at CR LF, CR or LF, and every break counts as CR LF. The views point into
// the text, which must outlive this object.
class DocumentLines {
public:
    explicit DocumentLines(std::string_view text);
    explicit DocumentLines(std::vector<std::string_view> lines);

    int lineCount() const { return static_cast<int>(lines_.size()); }
    std::int32_t lineStart(int line) const { return starts_[static_cast<std::size_t>(line)]; }
    // Lines first .. first + count - 1, cut to the document.
    LineWindow window(int first, int count) const;
    LineWindow all() const { return window(0, lineCount()); }

private:
    std::vector<std::string_view> lines_;
    std::vector<std::int32_t> starts_;
};

// Text between two marker characters, drawn underlined and clickable.
struct THotSpot {
    char BeginChar = 30;
    char EndChar = 31;
    TColor Color = 0xFF0000; // blue
    TColor MarkerColor = clWindow;
    bool Active = false;
    bool Underlined = true;
};

// Where a run's colour comes from, which decides how it is drawn.
enum class RunKind : std::uint8_t {
    Rule,          // a rule's range: drawn in its colour, bold when `bold`
    CaretLine,     // the caret-line item: drawn in the font colour
    HotSpotText,   // drawn in its colour, underlined when the hot spot says so
    HotSpotMarker, // drawn in its colour on a background of the same colour
    Selection,     // never drawn: the text control highlights it itself
    Tab,           // never drawn
};

struct ColorRun {
    std::int32_t start = 0;
    std::int32_t end = 0;  // inclusive; may cover line breaks
    std::uint32_t rgb = 0; // $RRGGBB, system colours resolved
    bool bold = false;     // a keyword: drawn through OnDrawKey
    RunKind kind = RunKind::Rule;
    std::uint8_t priority = 0;

    bool drawn() const { return kind != RunKind::Selection && kind != RunKind::Tab; }
    bool operator==(const ColorRun&) const = default;
};

struct ColorPassInput {
    LineWindow text;
    int firstLine = 0; // first painted line F
    // Lines from F on that the pass may visit: 1 for a caret-line pass, all
    // lines from F to the end of the document for a full pass.
    int lineCount = 0;
    // How many of those lines, from F on, lie wholly inside the client area;
    // -1 when all do. The first line that does not (the partly visible line
    // at the bottom) ends the range at its start, so it is not coloured.
    int visibleLineCount = -1;
    std::int32_t selStart = 0;
    std::int32_t selLength = 0;
    bool redrawAlways = false; // adds the caret-line item
    bool wantTabs = true;      // the control accepts tab characters
    THotSpot hotSpot;
    TColor fontColor = 0x000000;
    TColor backgroundColor = 0xFFFFFF;
    EventDrawSource events; // OnDraw and ColorLimMax for dtEventDraw rules
};

// The first line a pass scans for a first painted line: the look-back of the
// first rule's KeyMaxHeight, so a construct that began above the visible
// text is still recognised. A caller that hands the pass a window of lines
// starts the window here.
int ScanStartLine(const TDrawRules& rules, int firstLine);

// The colour pass. Prepares the rules whose lists changed, gathers hot spots,
// tabs, the caret-line item, the enabled rules' matches and the selection,
// settles overlaps cell by cell (a higher priority wins; of equal ones the
// range gathered later) and returns the runs of the painted lines in text
// order. Runs that are not drawn (selection, tabs) are included so a caller
// can see them; ColorRun::drawn() tells them apart.
std::vector<ColorRun> ColorPass(TDrawRules& rules, const ColorPassInput& input);

// The hot-spot click: for the text of the line under the pointer and the
// column under it, the hot spot's text without its markers, or nullopt when
// the pointer is not over a hot spot.
bool IsOverHotSpot(std::string_view line, std::size_t column, const THotSpot& hotSpot);
std::optional<std::string> HotSpotTextAt(std::string_view line, std::size_t column,
                                         const THotSpot& hotSpot);

} // namespace kx
