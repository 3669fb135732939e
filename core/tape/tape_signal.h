#pragma once

// The cassette signal: a TapeStream made into PCM samples, and a recording
// read back into a TapeStream.

#include "tape/tape_stream.h"
#include "tape/wav_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx::tape {

inline constexpr int kMinSignalRate = 8000;
inline constexpr int kMaxSignalRate = 96000;

struct SignalOptions {
    int sampleRate = 48000; // kMinSignalRate..kMaxSignalRate; others are clamped
    int bitsPerSample = 16; // 8 or 16: how a WAV file stores the samples
    bool invert = false;    // mirror the signal, for interfaces that turn it over
    double amplitude = 0.7; // peak as a fraction of full scale (0..1)
};

// The samples of the whole stream. Every bit is a sine of its own frequency
// and a whole number of cycles, so the signal has no harmonics that could
// fold back below the sample rate; at 8 kHz the 4 kHz tone becomes the
// two-sample square wave the machines' own recordings resemble. Bit starts
// are computed from the bit's position on an exact time grid, so long files
// keep 500 bits per second (4 kHz families) at any rate. A tone that meets
// silence fades in or out over a few milliseconds.
PcmSignal modulate(const TapeStream& stream, const SignalOptions& options);

// The length of the stream's signal in seconds.
double signalSeconds(const TapeStream& stream);

struct DemodProblem {
    double seconds = 0; // where in the recording
    std::string reason; // "the signal breaks off at 12.3 s inside a byte", ...
};

struct DemodResult {
    // Every file found, in the order of the recording. A file is the lead-in
    // (4 kHz families) or the header block's sync and intro (E500) and all
    // that follows up to the next one.
    std::vector<TapeStream> files;
    // Reading stopped here; `files` holds the files read completely before.
    std::optional<DemodProblem> problem;

    bool ok() const { return !problem && !files.empty(); }
};

// Reads a recording. Without `family` the tone frequencies decide between
// the 4 kHz families (reported as Family::New: old, new and extended
// machines sound the same, only the file type byte tells them apart) and the
// E500. Works in time linear in `count`.
DemodResult demodulate(const std::int16_t* samples, std::size_t count, int sampleRate,
                       std::optional<Family> family = std::nullopt);

} // namespace kx::tape
