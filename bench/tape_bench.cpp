// The cassette signal of a 32 KB program (new family, 48 kHz, 16 bit):
// modulation and demodulation, with the speed against the recording's own
// length as a counter ("x_realtime"; decoding aims at 50 or more).

#include "tape/tape_signal.h"

#include <benchmark/benchmark.h>
#include <cstddef>

namespace {

using namespace kx::tape;

// Builds the one stream both benchmarks use: a 250-bit tone, 32768 bytes and a closing 2-bit tone.
// The seed is fixed, so each run measures the same data.
TapeStream program32k() {
    TapeStream t;
    t.family = Family::New;
    Segment lead;
    lead.kind = Segment::Kind::Tone;
    lead.bitCount = 250;
    Segment data;
    data.kind = Segment::Kind::Bytes;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < 32768; ++i) {
        // The 32-bit product wraps around, as unsigned arithmetic allows. The low bits of such a
        // generator repeat after short periods, so bits 16 to 23 are taken; the first byte is 220.
        x = x * 1103515245U + 12345U;
        TapeByte b;
        b.value = static_cast<std::uint8_t>(x >> 16);
        b.stopBitsFirst = 1;
        b.stopBitsSecond = 2;
        data.bytes.push_back(b);
    }
    Segment end;
    end.kind = Segment::Kind::Tone;
    end.bitCount = 2;
    t.segments = {lead, data, end};
    return t;
}

void BM_Modulate(benchmark::State& state) {
    const TapeStream t = program32k();
    const SignalOptions o;
    for (auto _ : state) {
        benchmark::DoNotOptimize(modulate(t, o).samples.data());
    }
    // kIsRate divides by the measured time: 10 passes over a 100 second signal in 2 seconds give
    // 500.
    state.counters["x_realtime"] = benchmark::Counter(
        signalSeconds(t) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Modulate)->Unit(benchmark::kMillisecond);

void BM_Demodulate(benchmark::State& state) {
    const TapeStream t = program32k();
    // Modulated once, outside the timed loop, so that only demodulation is measured.
    const PcmSignal pcm = modulate(t, {});
    for (auto _ : state) {
        const DemodResult r = demodulate(pcm.samples.data(), pcm.samples.size(), pcm.sampleRate);
        if (!r.ok()) {
            // SkipWithError does not leave the loop by itself; the break does.
            state.SkipWithError("the signal did not read back");
            break;
        }
        benchmark::DoNotOptimize(r.files.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(
        signalSeconds(t) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Demodulate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
