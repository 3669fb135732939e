#pragma once

#include <cstdint>
#include <string>

namespace kx {

// The CPU clock of the 768 kHz models as an emulator runs it (768 kHz / 3).
// No document states it, so every time shown from it says it is unsure.
inline constexpr double kAssumedCyclesPerSecond = 256000.0;

// What the counted cycles mean, e.g. "12 cycles known (about 0.05 ms at an
// assumed 256 kHz); 30 instructions without a known cycle count". Only
// NOPW, NOPT and WAIT have counts the sources give. Windows-1252.
std::string timingText(std::uint64_t knownCycles, std::uint64_t uncountedSteps, bool german);

} // namespace kx
