/*
 * Turns a count of clock cycles into a German or English phrase with the matching milliseconds at
 * the assumed clock, and adds how many steps that count leaves out.
 */
#include "sim/timing.h"

#include <cstdio>

namespace kx {

std::string timingText(std::uint64_t knownCycles, std::uint64_t uncountedSteps, bool german) {
    // 12 cycles give 12 / 256000 * 1000 = 0.046875 ms, shown as 0.05.
    const double ms = static_cast<double>(knownCycles) / kAssumedCyclesPerSecond * 1000.0;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", ms);
    std::string msText = time;
    if (german) {
        // Swaps the decimal point while the string holds only the number, so no other text is
        // touched.
        for (char& c : msText) {
            c = c == '.' ? ',' : c;
        }
    }
    std::string text = german ? std::to_string(knownCycles) + " Takte bekannt (etwa " + msText +
                                    " ms bei angenommenen 256 kHz)"
                              : std::to_string(knownCycles) + " cycles known (about " + msText +
                                    " ms at an assumed 256 kHz)";
    // With no uncounted steps the clause is left out.
    if (uncountedSteps > 0) {
        text += german
                    ? "; " + std::to_string(uncountedSteps) +
                          (uncountedSteps == 1 ? " Befehl" : " Befehle") + " ohne bekannte Taktzahl"
                    : "; " + std::to_string(uncountedSteps) +
                          (uncountedSteps == 1 ? " instruction" : " instructions") +
                          " without a known cycle count";
    }
    return text;
}

} // namespace kx
