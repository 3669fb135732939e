#include "tape/tape_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kx::tape {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- modulation

// The signal is laid out on a grid of ticks, so every bit starts at an exact
// tick and sample positions follow from whole numbers. 4 kHz families: one
// tick per 2 ms bit. E500: 1/6000 s, a "0" (3000 Hz) is 2 ticks, a "1"
// (1200 Hz) 5 ticks.
struct Grid {
    std::int64_t ticksPerSecond;
    std::int64_t ticksZero, ticksOne;
    int cyclesZero, cyclesOne;
};

constexpr Grid kGrid4k{500, 1, 1, 4, 8};
constexpr Grid kGridE500{6000, 2, 5, 1, 1};

const Grid& gridOf(Family f) {
    return f == Family::E500 ? kGridE500 : kGrid4k;
}

// Calls `bit(value)` for every bit of a Bytes segment in the order sent.
template <typename F> void forEachBit(Family family, const std::vector<TapeByte>& bytes, F&& bit) {
    for (const TapeByte& b : bytes) {
        if (family == Family::E500) {
            bit(true);
            for (int i = 7; i >= 0; --i) {
                bit(((b.value >> i) & 1) != 0);
            }
            continue;
        }
        const std::array<std::pair<int, int>, 2> nibbles = {
            std::pair{b.value >> 4, std::max<int>(b.stopBitsFirst, 1)},
            std::pair{b.value & 0xF, std::max<int>(b.stopBitsSecond, 1)}};
        for (const auto& [nibble, stops] : nibbles) {
            bit(false);
            for (int i = 0; i < 4; ++i) {
                bit(((nibble >> i) & 1) != 0);
            }
            for (int i = 0; i < stops; ++i) {
                bit(true);
            }
        }
    }
}

std::int64_t silenceTicks(const Grid& g, double seconds) {
    return std::max<std::int64_t>(0, std::llround(seconds * static_cast<double>(g.ticksPerSecond)));
}

// A sine table; linear interpolation keeps the error far below one 16-bit step.
class SineTable {
public:
    SineTable() {
        for (std::size_t i = 0; i <= kSize; ++i) {
            table_[i] = std::sin(2 * kPi * static_cast<double>(i) / kSize);
        }
    }
    double operator()(double turns) const {
        const double x = (turns - std::floor(turns)) * kSize;
        const auto i = static_cast<std::size_t>(x);
        const double f = x - static_cast<double>(i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    static constexpr std::size_t kSize = 4096;
    std::array<double, kSize + 1> table_{};
};

class Writer {
public:
    Writer(const Grid& g, std::int64_t rate, double peak, std::vector<std::int16_t>& out)
        : g_(g), rate_(rate), peak_(peak), out_(out) {}

    // The first sample whose centre lies at or after tick `t`.
    std::size_t sampleAt(std::int64_t t) const {
        const std::int64_t num = 2 * t * rate_ - g_.ticksPerSecond;
        if (num <= 0) {
            return 0;
        }
        return static_cast<std::size_t>((num + 2 * g_.ticksPerSecond - 1) /
                                        (2 * g_.ticksPerSecond));
    }

    void bit(bool one) {
        const std::int64_t len = one ? g_.ticksOne : g_.ticksZero;
        const int cycles = one ? g_.cyclesOne : g_.cyclesZero;
        const std::size_t end = sampleAt(tick_ + len);
        // The phase in turns is the sample centre's distance from the bit
        // start, in ticks, over the bit's length, times its cycles.
        const double turnsPerStep =
            cycles / (2.0 * static_cast<double>(len) * static_cast<double>(rate_));
        for (std::size_t n = out_.size(); n < end; ++n) {
            const std::int64_t pos =
                (2 * static_cast<std::int64_t>(n) + 1) * g_.ticksPerSecond - 2 * tick_ * rate_;
            const double v = peak_ * sine_(static_cast<double>(pos) * turnsPerStep);
            out_.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
        tick_ += len;
    }

    void silence(std::int64_t ticks) {
        tick_ += ticks;
        out_.resize(sampleAt(tick_), 0);
    }

private:
    const Grid& g_;
    std::int64_t rate_;
    double peak_;
    std::vector<std::int16_t>& out_;
    std::int64_t tick_ = 0;
    SineTable sine_;
};

std::int64_t segmentTicks(Family family, const Segment& s) {
    const Grid& g = gridOf(family);
    switch (s.kind) {
    case Segment::Kind::Silence:
        return silenceTicks(g, s.seconds);
    case Segment::Kind::Tone:
        return static_cast<std::int64_t>(s.bitCount) * (s.bit ? g.ticksOne : g.ticksZero);
    case Segment::Kind::Bytes:
        break;
    }
    std::int64_t ticks = 0;
    forEachBit(family, s.bytes, [&](bool one) { ticks += one ? g.ticksOne : g.ticksZero; });
    return ticks;
}

// A raised-cosine ramp over `len` samples from `from`, rising or falling.
void fade(std::vector<std::int16_t>& s, std::size_t from, std::size_t len, bool rising) {
    for (std::size_t i = 0; i < len; ++i) {
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(len);
        const double w = 0.5 - 0.5 * std::cos(kPi * (rising ? x : 1 - x));
        s[from + i] = static_cast<std::int16_t>(std::lround(s[from + i] * w));
    }
}

} // namespace

double signalSeconds(const TapeStream& stream) {
    std::int64_t ticks = 0;
    for (const Segment& s : stream.segments) {
        ticks += segmentTicks(stream.family, s);
    }
    return static_cast<double>(ticks) / static_cast<double>(gridOf(stream.family).ticksPerSecond);
}

PcmSignal modulate(const TapeStream& stream, const SignalOptions& options) {
    PcmSignal pcm;
    pcm.sampleRate = std::clamp(options.sampleRate, kMinSignalRate, kMaxSignalRate);
    pcm.bitsPerSample = options.bitsPerSample == 8 ? 8 : 16;
    const double peak =
        std::clamp(options.amplitude, 0.0, 1.0) * 32767.0 * (options.invert ? -1.0 : 1.0);
    const Grid& g = gridOf(stream.family);
    pcm.samples.reserve(static_cast<std::size_t>(signalSeconds(stream) * pcm.sampleRate) + 2);
    Writer w(g, pcm.sampleRate, peak, pcm.samples);

    std::vector<std::pair<std::size_t, std::size_t>> ranges; // samples of each segment
    for (const Segment& s : stream.segments) {
        const std::size_t from = pcm.samples.size();
        switch (s.kind) {
        case Segment::Kind::Silence:
            w.silence(silenceTicks(g, s.seconds));
            break;
        case Segment::Kind::Tone:
            for (std::size_t i = 0; i < s.bitCount; ++i) {
                w.bit(s.bit);
            }
            break;
        case Segment::Kind::Bytes:
            forEachBit(stream.family, s.bytes, [&](bool one) { w.bit(one); });
            break;
        }
        ranges.emplace_back(from, pcm.samples.size());
    }

    // A tone that starts or ends at silence is ramped, so the speaker and the
    // machine's input stage see no step.
    const auto silentAt = [&](std::size_t i) {
        return i >= stream.segments.size() || stream.segments[i].kind == Segment::Kind::Silence;
    };
    const std::size_t rampMax = static_cast<std::size_t>(pcm.sampleRate) / 500; // 2 ms
    for (std::size_t i = 0; i < stream.segments.size(); ++i) {
        if (stream.segments[i].kind != Segment::Kind::Tone) {
            continue;
        }
        const auto [from, to] = ranges[i];
        const std::size_t len = std::min(rampMax, (to - from) / 4);
        if (i == 0 || silentAt(i - 1)) {
            fade(pcm.samples, from, len, true);
        }
        if (silentAt(i + 1)) {
            fade(pcm.samples, to - len, len, false);
        }
    }
    return pcm;
}

} // namespace kx::tape
