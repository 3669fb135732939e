/*
 * Compares the whole sentence timingText builds, in English and in German, so that wording,
 * decimals and punctuation are held together.
 */
#include "sim/timing.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace kx {
namespace {

TEST(SimTiming, SaysTheTimeOfTheKnownCyclesAndWhatWasNotCounted) {
    struct Case {
        std::uint64_t cycles;
        std::uint64_t uncounted;
        bool german;
        const char* expected;
    };
    // 256 cycles are a millisecond at the assumed clock.
    const std::array cases{
        Case{256, 0, false, "256 cycles known (about 1.00 ms at an assumed 256 kHz)"},
        Case{128, 1, false,
             "128 cycles known (about 0.50 ms at an assumed 256 kHz); 1 instruction without a "
             "known cycle count"},
        Case{0, 7, true,
             "0 Takte bekannt (etwa 0,00 ms bei angenommenen 256 kHz); 7 Befehle ohne bekannte "
             "Taktzahl"},
        Case{2560000, 0, true, "2560000 Takte bekannt (etwa 10000,00 ms bei angenommenen 256 kHz)"},
    };
    // The time is cycles / 256 with two decimals, so 128 gives 0.50; German takes a decimal comma.
    // With nothing uncounted the clause after the semicolon is left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(timingText(c.cycles, c.uncounted, c.german), c.expected);
    }
}

} // namespace
} // namespace kx
