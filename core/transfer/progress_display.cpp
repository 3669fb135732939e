/*
 * Works out the progress bar's look and the window caption from a percentage; it draws nothing
 * itself.
 */
#include "transfer/progress_display.h"

#include <algorithm>

namespace kx {

ProgressLook progressLook(int barWidth, int percent) {
    ProgressLook look;
    const int p = std::clamp(percent, 0, 100);
    // Multiplied before dividing: width 150 at 42 percent gives 63, while 42 / 100 alone would be
    // 0.
    look.fillWidth = std::max(barWidth, 0) * p / 100;
    look.highlightFill = percent < 100;
    if (percent >= 1 && percent <= 99) {
        look.label = std::to_string(percent) + "%";
        look.labelOnHighlight = percent >= 50;
    }
    return look;
}

std::string progressCaption(int percent, const std::string& title) {
    if (percent <= 0) {
        return title;
    }
    return std::to_string(percent) + "% " + title;
}

} // namespace kx
