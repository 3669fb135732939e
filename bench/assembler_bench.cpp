/*
 * Times Assemble() on generated programs of 1,000 and 16,000 statements, with one Assembler
 * serving all iterations, and reports statements per second and the code length; a program that
 * fails to assemble ends the run with the assembler's own message.
 */
#include "assembler/assembler.h"
#include "program_generator.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Assemble(benchmark::State& state) {
    const auto program = kx::bench::generateProgram(static_cast<int>(state.range(0)));
    kx::Assembler assembler;
    for (auto _ : state) {
        const bool ok = assembler.Assemble(program);
        if (!ok) {
            state.SkipWithError(assembler.lastError()->message.c_str());
            break;
        }
        benchmark::DoNotOptimize(assembler.CodeLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(assembler.CodeLength());
}
BENCHMARK(BM_Assemble)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
