#pragma once

// The simulator's interpreter, shared by simulator.cpp (the public calls)
// and simulator_ops.cpp (the instructions). Not for use outside core/sim.

#include "sim/simulator.h"

namespace kx {

// What ends a run besides the stops every run has.
enum class RunMode {
    Run,      // only the common stops
    Step,     // after one instruction
    StepOver, // when PC reaches `target` with R at `targetR` or above
    RunTo,    // when PC reaches `target`
};

struct Simulator::Engine {
    static StopReason run(Simulator& sim, std::uint64_t maxSteps, RunMode mode,
                          std::uint16_t target, std::uint8_t targetR);
};

} // namespace kx
