// Simulated SC61860 instructions per second on loops a program really runs:
// a LOOP-counted fill through Y, a 16-bit addition called as a routine, and
// a two-level JRNZM countdown. Each run starts from reset and goes on to the
// program's final RTN; items are the instructions executed (goal: at least
// 50 million a second, so that even a long routine runs at once).

#include "sim/simulator.h"
#include "sim/stop_reason.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 100 passes of 256 IYS each: 25,600 bytes from &9000 up.
const Bytes kFillLoop = {
    0x02, 0x63, // &8000 LIA 99
    0x34,       // &8002 PUSH
    0x02, 0xFF, // &8003 LIA 255
    0x34,       // &8005 PUSH
    0x02, 0x55, // &8006 LIA 55h
    0x26,       // &8008 IYS
    0x2F, 0x02, // &8009 LOOP &8008
    0x2F, 0x09, // &800B LOOP &8003
    0x37,       // &800D RTN
};

// 100 x 256 calls of a routine adding BA to the word at 10h.
const Bytes kAddLoop = {
    0x02, 0x63,       // &8000 LIA 99
    0x34,             // &8002 PUSH
    0x02, 0xFF,       // &8003 LIA 255
    0x34,             // &8005 PUSH
    0x78, 0x80, 0x10, // &8006 CALL &8010
    0x2F, 0x04,       // &8009 LOOP &8006
    0x2F, 0x09,       // &800B LOOP &8003
    0x37,             // &800D RTN
    0x00, 0x00,       // &800E
    0x90,             // &8010 LP 10h
    0x02, 0x01,       // &8011 LIA 1
    0x03, 0x00,       // &8013 LIB 0
    0x14,             // &8015 ADB
    0x37,             // &8016 RTN
};

// B from 200 down, A through 256 values for each.
const Bytes kCountdown = {
    0x03, 0xC8, // &8000 LIB 200
    0x02, 0x00, // &8002 LIA 0
    0x43,       // &8004 DECA
    0x29, 0x02, // &8005 JRNZM &8004
    0xC3,       // &8007 DECB
    0x29, 0x07, // &8008 JRNZM &8002
    0x37,       // &800A RTN
};

void runToReturn(benchmark::State& state, const Bytes& code,
                 const std::function<void(kx::Simulator&)>& setUp) {
    kx::Simulator sim;
    if (sim.load(0x8000, code)) {
        state.SkipWithError("the program does not load");
        return;
    }
    std::uint64_t instructions = 0;
    for (auto _ : state) {
        sim.reset(0x8000);
        setUp(sim);
        const kx::StopReason stop = sim.run(100000000);
        if (stop.kind != kx::StopKind::Returned) {
            state.SkipWithError("the program did not return");
            break;
        }
        instructions += stop.steps;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}

void BM_LoopFill(benchmark::State& state) {
    runToReturn(state, kFillLoop, [](kx::Simulator& sim) { sim.cpu().setY(0x8FFF); });
}
BENCHMARK(BM_LoopFill)->Unit(benchmark::kMicrosecond);

void BM_AddRoutine(benchmark::State& state) {
    runToReturn(state, kAddLoop, [](kx::Simulator&) {});
}
BENCHMARK(BM_AddRoutine)->Unit(benchmark::kMicrosecond);

void BM_Countdown(benchmark::State& state) {
    runToReturn(state, kCountdown, [](kx::Simulator&) {});
}
BENCHMARK(BM_Countdown)->Unit(benchmark::kMicrosecond);

// The debugger's single step: one call of step() per instruction.
void BM_StepByStep(benchmark::State& state) {
    kx::Simulator sim;
    if (sim.load(0x8000, kCountdown)) {
        state.SkipWithError("the program does not load");
        return;
    }
    std::uint64_t instructions = 0;
    for (auto _ : state) {
        sim.reset(0x8000);
        while (sim.step().kind == kx::StopKind::Stepped) {
        }
        instructions += sim.steps();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}
BENCHMARK(BM_StepByStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
