// Reads arbitrary bytes as a cassette recording: the WAV reader, the
// demodulator (with and without a family given) and the tape layout reader.
// Nothing may crash or read outside the input, and what comes out keeps the
// promises the readers make.

#include "tape/tape_format.h"
#include "tape/tape_signal.h"
#include "tape/wav_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Fuzz inputs stay small; a reader that keeps samples of a few seconds is
// enough to reach every state of the demodulator.
constexpr std::size_t kMaxInput = std::size_t{1} << 20;

void decodeAll(const kx::tape::DemodResult& signal) {
    check(!signal.ok() || !signal.files.empty());
    for (const kx::tape::TapeStream& file : signal.files) {
        const kx::tape::DecodedTape decoded = kx::tape::decodeTapeStream(file);
        // A file or a problem, never both, never neither.
        check(decoded.file.has_value() != decoded.problem.has_value());
        if (decoded.problem) {
            check(decoded.problem->block >= 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kx::tape::WavReadResult wav = kx::tape::readWav(bytes);
    if (!wav.ok) {
        check(!wav.error.empty());
        return 0;
    }
    check(wav.sampleRate >= kx::tape::kMinWavRate && wav.sampleRate <= kx::tape::kMaxWavRate);
    check(wav.channels >= 1);
    decodeAll(kx::tape::demodulate(wav.samples.data(), wav.samples.size(), wav.sampleRate));
    decodeAll(kx::tape::demodulate(wav.samples.data(), wav.samples.size(), wav.sampleRate,
                                   kx::tape::Family::E500));
    return 0;
}
