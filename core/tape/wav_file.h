#pragma once

// RIFF/WAVE files of the cassette signal: a plain writer for what the
// modulator makes, and a tolerant reader for what sound cards and other
// programs record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::tape {

// Mono PCM samples at full 16-bit scale. `bitsPerSample` (8 or 16) is how a
// file stores them: 8-bit files are unsigned around 0x80, 16-bit signed.
struct PcmSignal {
    int sampleRate = 48000;
    int bitsPerSample = 16;
    std::vector<std::int16_t> samples;
};

// The whole file: the 44-byte RIFF/WAVE header (format 1, mono) and the
// samples, with a pad byte after an odd-sized data chunk. A bit depth other
// than 8 is written as 16.
std::string wavBytes(const PcmSignal& signal);

// The lowest and highest sample rate the reader takes.
inline constexpr int kMinWavRate = 8000;
inline constexpr int kMaxWavRate = 192000;

struct WavReadResult {
    bool ok = false;
    std::string error;                 // why the file cannot be read
    std::vector<std::string> warnings; // read anyway, but the file is not what it claims
    int sampleRate = 0;
    int channels = 0;      // of the file; `samples` holds the first one
    int bitsPerSample = 0; // of the file
    std::vector<std::int16_t> samples;
};

// Reads integer PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits,
// plain or WAVE_FORMAT_EXTENSIBLE, any channel count (the first channel is
// kept), chunks in any order around `data`. A file larger than
// kMaxWavBytes is refused before anything is converted.
WavReadResult readWav(std::string_view bytes);

} // namespace kx::tape
