#pragma once

#include <string>

namespace kx {

// How the progress bar in the status bar looks for a percentage.
struct ProgressLook {
    int fillWidth = 0;             // pixels from the left edge in the highlight colour
    bool highlightFill = false;    // false: the whole bar in the menu colour (0 or done)
    std::string label;             // "42%" for 1 to 99, else empty
    bool labelOnHighlight = false; // from 50 on the label uses the highlight-text colour
};

ProgressLook progressLook(int barWidth, int percent);

// The main window's caption during a send: "42% " and the title, or the
// title alone at 0 or below.
std::string progressCaption(int percent, const std::string& title);

} // namespace kx
