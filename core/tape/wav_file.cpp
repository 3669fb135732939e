/*
 * Turns a mono signal into the bytes of a WAV file and reads the first channel of such a file back
 * as 16-bit samples. Both directions work on a whole file in memory and build every number from
 * single bytes, low byte first, so the byte order of the machine plays no part. The reader first
 * walks the chunks, checking the format and noting where the sample data lies, and converts only
 * after both are found. The checks in readFormat come before any conversion because the frame
 * arithmetic and the choice of sample decoder rely on them. Hard errors end the reading with a
 * text; damage to the sample data only adds a warning.
 */
#include "tape/wav_file.h"

#include "text/input_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kx::tape {
namespace {

// Writes the low 16 bits of `v` and drops the rest, which is what lets putU32 pass the upper half
// as a plain shift.
void putU16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void putU32(std::string& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// The caller must make sure that `at + 1` lies inside `b`. The step through unsigned char matters
// where char is signed: 0x80 would otherwise widen to 0xFFFFFF80 and spoil the upper bits.
std::uint32_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t u32(std::string_view b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The tail every WAVE_FORMAT_EXTENSIBLE sub-format GUID shares; the first
// two bytes hold the plain format code.
constexpr std::array<unsigned char, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The fields of the format chunk that decoding needs. For an extensible file `code` ends up as the
// code of the sub-format, so later code need not tell the two layouts apart.
struct Format {
    std::uint32_t code = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Checks the format chunk and returns an error text, or empty.
std::string readFormat(std::string_view chunk, Format& f) {
    if (chunk.size() < 16) {
        return "the format chunk is cut short";
    }
    f.code = u16(chunk, 0);
    f.channels = static_cast<int>(u16(chunk, 2));
    // Capped so that the cast to int cannot turn negative; a capped rate is still far above
    // kMaxWavRate and is refused below.
    f.rate = static_cast<int>(std::min<std::uint32_t>(u32(chunk, 4), 0x7FFFFFFF));
    f.blockAlign = static_cast<int>(u16(chunk, 12));
    f.bits = static_cast<int>(u16(chunk, 14));
    if (f.code == kFormatExtensible) {
        // 40 bytes are the 16 plain ones, the extension size with its 22 bytes, and so the whole
        // GUID at offsets 24 to 39.
        if (chunk.size() < 40 || u16(chunk, 16) < 22) {
            return "the extensible format chunk is cut short";
        }
        if (std::memcmp(chunk.data() + 26, kGuidTail.data(), kGuidTail.size()) != 0) {
            return "the sub-format is not PCM";
        }
        f.code = u16(chunk, 24);
    }
    if (f.code != kFormatPcm && f.code != kFormatFloat) {
        return "not PCM (format code " + std::to_string(f.code) + ")";
    }
    if (f.channels < 1) {
        return "the file has no channels";
    }
    const bool intOk =
        f.code == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool floatOk = f.code == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!intOk && !floatOk) {
        return std::to_string(f.bits) + "-bit samples of this format are not supported";
    }
    // Stereo at 16 bits must give 2 * 2 = 4. With at least one channel and 8 bits, a block size
    // that passes is never zero, so readWav may divide by it, and a whole frame always holds the
    // first channel's sample.
    if (f.blockAlign != f.channels * (f.bits / 8)) {
        return "the block size " + std::to_string(f.blockAlign) + " does not fit " +
               std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
    }
    if (f.rate < kMinWavRate || f.rate > kMaxWavRate) {
        return "the sample rate " + std::to_string(f.rate) + " Hz is outside " +
               std::to_string(kMinWavRate) + " to " + std::to_string(kMaxWavRate) + " Hz";
    }
    return {};
}

// Full scale is 32767 on both sides, so -1.0 gives -32767 and louder values are clipped. NaN
// passes through the clamp and has no integer value, so callers must sort it out first.
std::int16_t toInt16(double v) {
    const double s = std::round(std::clamp(v, -1.0, 1.0) * 32767.0);
    return static_cast<std::int16_t>(s);
}

// One sample of the first channel at `at`.
std::int16_t firstChannelSample(std::string_view data, std::size_t at, const Format& f) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[at + i]); };
    if (f.code == kFormatFloat) {
        if (f.bits == 32) {
            // The bits are put together as an integer and then copied into the float, which needs
            // no alignment of `data`. NaN and infinities become silence.
            const std::uint32_t raw = u32(data, at);
            float v = 0;
            std::memcpy(&v, &raw, sizeof v);
            return std::isfinite(v) ? toInt16(v) : std::int16_t{0};
        }
        const std::uint64_t raw = u32(data, at) | std::uint64_t{u32(data, at + 4)} << 32;
        double v = 0;
        std::memcpy(&v, &raw, sizeof v);
        return std::isfinite(v) ? toInt16(v) : std::int16_t{0};
    }
    switch (f.bits) {
    case 8:
        // Unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
        return static_cast<std::int16_t>((byte(0) - 128) * 256);
    case 16:
        return static_cast<std::int16_t>(u16(data, at));
    default: // 24 and 32 bits: the two most significant bytes
        // Lower bytes are cut off, not rounded: the 24-bit sample 56 34 12 gives 0x1234. At 32
        // bits the bytes used are 2 and 3.
        return static_cast<std::int16_t>(byte(f.bits / 8 - 2) | byte(f.bits / 8 - 1) << 8);
    }
}

} // namespace

std::string wavBytes(const PcmSignal& signal) {
    const bool eight = signal.bitsPerSample == 8;
    const std::uint32_t bytesPerSample = eight ? 1 : 2;
    const auto dataSize = static_cast<std::uint32_t>(signal.samples.size() * bytesPerSample);
    const std::uint32_t pad = dataSize & 1;
    const auto rate = static_cast<std::uint32_t>(signal.sampleRate);
    std::string out;
    out.reserve(44 + dataSize + pad);
    out += "RIFF";
    // The 36 bytes are "WAVE" (4), the format chunk with its head (24) and the head of the data
    // chunk (8). The pad byte counts here but not in the data size: three 8-bit samples give 40
    // here, 3 there, and a file of 48 bytes.
    putU32(out, 36 + dataSize + pad);
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, kFormatPcm);
    putU16(out, 1);
    putU32(out, rate);
    putU32(out, rate * bytesPerSample);
    putU16(out, bytesPerSample);
    putU16(out, bytesPerSample * 8);
    out += "data";
    putU32(out, dataSize);
    for (const std::int16_t s : signal.samples) {
        // Samples from 32640 up would round to level 256, which the clamp brings back to 255; for
        // 0 the sum is 32896, giving 128.
        if (eight) {
            // Rounded to the nearest of the 256 levels; rest stays at 0x80.
            const int v = std::clamp((s + 32768 + 128) >> 8, 0, 255);
            out.push_back(static_cast<char>(v));
        } else {
            putU16(out, static_cast<std::uint16_t>(s));
        }
    }
    if (pad) {
        out.push_back('\0');
    }
    return out;
}

WavReadResult readWav(std::string_view bytes) {
    WavReadResult r;
    if (bytes.size() > kMaxWavBytes) {
        r.error = "the file is larger than " + std::to_string(kMaxWavBytes >> 20) +
                  " MB, more than a cassette recording holds";
        return r;
    }
    if (bytes.size() < 12) {
        r.error = "the file is too short for a WAV header";
        return r;
    }
    if (bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        r.error = "not a WAV file (no RIFF/WAVE header)";
        return r;
    }
    Format f;
    bool haveFormat = false;
    std::string_view data;
    bool haveData = false;
    std::size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk head and are ignored. The condition also keeps
    // `room` from wrapping below zero.
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const std::size_t size = u32(bytes, at + 4);
        const std::size_t room = bytes.size() - at - 8;
        // The first data chunk counts and later ones are skipped. It is kept as a view, since the
        // format chunk may still follow.
        if (id == "data" && !haveData) {
            haveData = true;
            data = bytes.substr(at + 8, std::min(size, room));
            if (size > room) {
                r.warnings.push_back("the data chunk claims " + std::to_string(size) +
                                     " bytes, the file holds " + std::to_string(room) +
                                     "; reading what is there");
            }
        } else if (id == "fmt " && !haveFormat) {
            // Unlike short sample data, a short format chunk is an error, as nothing can be
            // decoded without it.
            if (size > room) {
                r.error = "the format chunk is cut short";
                return r;
            }
            if (std::string e = readFormat(bytes.substr(at + 8, size), f); !e.empty()) {
                r.error = std::move(e);
                return r;
            }
            haveFormat = true;
        }
        // A chunk that runs past the end leaves no place to look for the next one. A format chunk
        // that was not met before this point is then reported as absent.
        if (size > room) {
            break;
        }
        at += 8 + size + (size & 1); // chunks are padded to an even size
    }
    if (!haveFormat) {
        r.error = "the file has no format chunk";
        return r;
    }
    if (!haveData) {
        r.error = "the file has no data chunk";
        return r;
    }
    const auto frame = static_cast<std::size_t>(f.blockAlign);
    if (data.size() % frame != 0) {
        r.warnings.push_back("the data ends inside a sample frame; the rest is left out");
    }
    // Rounds down, so an incomplete last frame is never read. An empty data chunk gives no samples
    // and still succeeds.
    const std::size_t frames = data.size() / frame;
    r.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        r.samples[i] = firstChannelSample(data, i * frame, f);
    }
    // Set last, so that each early return above leaves `ok` false.
    r.ok = true;
    r.sampleRate = f.rate;
    r.channels = f.channels;
    r.bitsPerSample = f.bits;
    return r;
}

} // namespace kx::tape
