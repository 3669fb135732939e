// Reading a recording back into tape bytes: zero crossings with hysteresis,
// then bit cells (4 kHz families) or half-period pairs (E500).

#include "tape/tape_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kx::tape {
namespace {

constexpr double kPi = 3.14159265358979323846;

// -------------------------------------------------------------- demodulation

// A tone must last this long to count as a lead-in (4 kHz) or sync (E500).
constexpr double kMinLeadInSeconds = 0.25;
// A dropout up to this long inside a lead-in does not end it.
constexpr double kBridgeSeconds = 0.25;
// More "1" bits than this after a byte are not stop bits: the file has ended
// and the run is the next file's lead-in.
constexpr std::size_t kLongRunBits = 32;

std::string where(double seconds) {
    std::array<char, 32> buf{};
    std::snprintf(buf.data(), buf.size(), "%.1f s", seconds);
    return buf.data();
}

DemodProblem problemAt(double seconds, std::string reason) {
    return {seconds, std::move(reason)};
}

std::uint8_t saturate(std::size_t n) {
    return static_cast<std::uint8_t>(std::clamp<std::size_t>(n, 1, 255));
}

// Zero crossings of the recording as sample positions (interpolated between
// samples). A high-pass at 200 Hz removes a DC offset and hum; a crossing
// counts only once the signal has gone past a threshold on the other side
// (hysteresis), which follows the signal's envelope but never drops below a
// share of the recording's typical level, so noise in pauses and around the
// zero line adds no crossings.
std::vector<double> findCrossings(const std::int16_t* x, std::size_t count, int rate) {
    std::vector<double> out;
    if (count == 0) {
        return out;
    }
    const double a = 1.0 / (1.0 + 2 * kPi * 200.0 / rate);
    const auto highPass = [&](auto&& each) {
        double prevX = x[0];
        double y = 0;
        for (std::size_t i = 0; i < count; ++i) {
            y = a * (y + x[i] - prevX);
            prevX = x[i];
            each(i, y);
        }
    };
    // The typical level: the median peak of the 10 ms blocks that carry signal.
    const std::size_t block = static_cast<std::size_t>(rate) / 100;
    std::vector<double> peaks;
    double peak = 0;
    highPass([&](std::size_t i, double y) {
        peak = std::max(peak, std::abs(y));
        if ((i + 1) % block == 0 || i + 1 == count) {
            peaks.push_back(peak);
            peak = 0;
        }
    });
    auto p90 = peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() * 9 / 10);
    std::nth_element(peaks.begin(), p90, peaks.end());
    const double loud = 0.3 * *p90;
    std::erase_if(peaks, [&](double p) { return p < loud; });
    auto mid = peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2);
    std::nth_element(peaks.begin(), mid, peaks.end());
    const double level = peaks.empty() ? 0 : *mid;
    if (level < 64) { // below the steps of an 8-bit file: silence
        return out;
    }
    const double floor = 0.3 * level;
    const double decay = std::exp(-1.0 / (0.005 * rate));
    double env = 0;
    double prevY = 0;
    double lastZero = 0;
    int state = 0;
    highPass([&](std::size_t i, double y) {
        env = std::max(std::abs(y), env * decay);
        const double h = std::max(0.3 * env, floor);
        if (i > 0 && (y >= 0) != (prevY >= 0)) {
            lastZero = static_cast<double>(i - 1) + prevY / (prevY - y);
        }
        if (y > h && state != 1) {
            if (state == -1) {
                out.push_back(lastZero);
            }
            state = 1;
        } else if (y < -h && state != -1) {
            if (state == 1) {
                out.push_back(lastZero);
            }
            state = -1;
        }
        prevY = y;
    });
    return out;
}

// The first steady tone (0.1 s) tells the families apart: the 4 kHz
// families' lead-in is 4000 Hz, the E500's sync tone 3000 Hz.
std::optional<Family> detectFamily(const std::vector<double>& c, int rate) {
    // Mean half-periods of 50 ms windows; two alike in a row make a steady
    // tone. Means, not single half-periods: at low sample rates these jitter.
    const double window = 0.05 * rate;
    double previous = 0;
    std::size_t from = 0;
    double longest = 0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        longest = std::max(longest, c[i + 1] - c[i]);
        if (c[i + 1] - c[from] < window) {
            continue;
        }
        const double mean = (c[i + 1] - c[from]) / static_cast<double>(i + 1 - from);
        const bool steady = longest < 3 * mean;
        if (steady && previous > 0 && std::abs(mean - previous) < 0.1 * previous) {
            const double hz = rate / (2 * mean);
            if (hz > 3500 && hz < 5000) {
                return Family::New; // old, new or extended: the file type byte decides
            }
            if (hz > 2500 && hz <= 3500) {
                return Family::E500;
            }
        }
        previous = steady ? mean : 0;
        from = i + 1;
        longest = 0;
    }
    return std::nullopt;
}

// Shared by both decoders: the crossings, times and the problem texts.
class DecoderBase {
protected:
    DecoderBase(const std::vector<double>& c, int rate) : c_(c), n_(c.size()), rate_(rate) {}
    double hp(std::size_t i) const { return c_[i + 1] - c_[i]; }
    double sec(double samplePos) const { return samplePos / rate_; }

    const std::vector<double>& c_;
    std::size_t n_;
    double rate_;
};

// 4 kHz families: bit cells of 16 half-periods of the tracked 4 kHz tone;
// a cell with 12 or more crossings is a "1". Each nibble frame is timed from
// its own start bit.
class Decoder4k : DecoderBase {
public:
    Decoder4k(const std::vector<double>& c, int rate, Family family)
        : DecoderBase(c, rate), family_(family), nominal_(rate / 8000.0) {}

    DemodResult run();

private:
    struct Nibble {
        int value = 0;
        std::size_t stops = 0;
        bool ended = false;   // the signal stopped in the stop bits
        double end = 0;       // its last crossing then
        std::size_t next = 0; // the next start bit's crossing, or the first after the pause
        std::size_t runStart = 0;
        std::optional<DemodProblem> problem;
    };

    bool isLong(std::size_t i) const { return hp(i) >= 1.5 * h_ && hp(i) <= 3 * h_; }
    bool startsBit(std::size_t i) const { return i + 2 < n_ && isLong(i) && isLong(i + 1); }
    Nibble readNibble(std::size_t i);

    Family family_;
    double nominal_; // half-period of 4000 Hz in samples
    double h_ = 0;   // the same, as measured on this tape
};

Decoder4k::Nibble Decoder4k::readNibble(std::size_t i) {
    Nibble r;
    const double start = c_[i];
    const double cell = 16 * h_;
    std::size_t k = i;
    for (int b = 0; b < 5; ++b) {
        const double cellStart = start + b * cell;
        const double cellEnd = cellStart + cell - 0.5 * h_;
        int count = 0;
        while (k < n_ && c_[k] < cellEnd) {
            ++count;
            ++k;
        }
        if (count < 5 && (k >= n_ || c_[k] - c_[k - 1] > 3 * h_)) {
            r.problem = problemAt(sec(c_[k - 1]), "the signal breaks off at " +
                                                      where(sec(c_[k - 1])) + " inside a byte");
            return r;
        }
        if (count < 5 || count > 22 || (b == 0 && count >= 12)) {
            r.problem = problemAt(sec(cellStart), "unreadable bit at " + where(sec(cellStart)));
            return r;
        }
        if (b > 0 && count >= 12) {
            r.value |= 1 << (b - 1);
        }
    }
    // Stop bits up to the next start bit, a pause or the end.
    const double stopsFrom = start + 5 * cell;
    r.runStart = k;
    double shortSum = 0;
    std::size_t shortCount = 0;
    std::size_t m = k;
    for (;; ++m) {
        if (m + 1 >= n_ || hp(m) > 3 * h_) {
            r.ended = true;
            r.end = c_[std::min(m, n_ - 1)];
            r.next = m + 1;
            break;
        }
        if (startsBit(m)) {
            r.next = m;
            break;
        }
        if (hp(m) < 1.5 * h_) {
            shortSum += hp(m);
            ++shortCount;
        }
    }
    const double last = r.ended ? r.end : c_[r.next];
    r.stops = static_cast<std::size_t>(std::max(0.0, std::round((last - stopsFrom) / cell)));
    if (!r.ended && r.stops == 0) {
        r.problem = problemAt(sec(stopsFrom), "missing stop bit at " + where(sec(stopsFrom)));
    }
    // The tape's speed drifts: the stop bits keep the measure current.
    if (shortCount >= 16) {
        h_ += (shortSum / static_cast<double>(shortCount) - h_) * 0.2;
    }
    return r;
}

DemodResult Decoder4k::run() {
    DemodResult result;
    std::optional<DemodProblem> shortLeadIn;
    double brokeOff = -1; // the last file ended in a pause here (seconds)
    std::size_t i = 0;
    while (i + 2 < n_) {
        h_ = nominal_;
        double tone = 0;
        double begin = c_[i];
        double measured = nominal_;
        std::size_t j = i;
        bool found = false;
        for (; j + 2 < n_; ++j) {
            const double d = hp(j);
            if (d < 1.5 * nominal_) {
                if (tone == 0) {
                    begin = c_[j];
                }
                tone += d;
                measured += (d - measured) * 0.01;
            } else if (startsBit(j)) {
                if (tone >= kMinLeadInSeconds * rate_) {
                    found = true;
                    break;
                }
                if (brokeOff >= 0 && !readNibble(j).problem) {
                    result.problem =
                        problemAt(brokeOff, "the signal breaks off at " + where(brokeOff) +
                                                " and goes on without a lead-in");
                    return result;
                }
                if (tone >= 16 * 16 * nominal_ && !shortLeadIn) {
                    shortLeadIn = problemAt(sec(begin), "lead-in too short (" + where(sec(tone)) +
                                                            ") at " + where(sec(begin)));
                }
                tone = 0;
            } else if (d > kBridgeSeconds * rate_) {
                tone = 0;
            }
        }
        if (!found) {
            break;
        }
        h_ = measured;
        TapeStream file;
        file.family = family_;
        Segment lead;
        lead.kind = Segment::Kind::Tone;
        lead.bit = true;
        lead.seconds = sec(begin);
        lead.bitCount = static_cast<std::size_t>(std::llround(tone / (16 * h_)));
        file.segments.push_back(lead);
        Segment bytes;
        bytes.seconds = sec(c_[j]);
        i = j;
        for (;;) {
            TapeByte b;
            b.seconds = sec(c_[i]);
            const Nibble high = readNibble(i);
            if (high.problem || high.ended) {
                result.problem =
                    high.problem
                        ? *high.problem
                        : problemAt(sec(high.end), "the signal breaks off at " +
                                                       where(sec(high.end)) + " inside a byte");
                return result;
            }
            const Nibble low = readNibble(high.next);
            if (low.problem) {
                result.problem = low.problem;
                return result;
            }
            b.value = static_cast<std::uint8_t>(high.value << 4 | low.value);
            b.stopBitsFirst = saturate(high.stops);
            b.stopBitsSecond = saturate(low.ended || low.stops <= kLongRunBits ? low.stops : 1);
            bytes.bytes.push_back(b);
            if (low.ended) {
                brokeOff = sec(low.end);
                i = low.next;
                break;
            }
            if (low.stops > kLongRunBits) {
                brokeOff = -1;
                i = low.runStart;
                break;
            }
            i = low.next;
        }
        file.segments.push_back(std::move(bytes));
        result.files.push_back(std::move(file));
    }
    if (result.files.empty()) {
        result.problem = shortLeadIn ? *shortLeadIn : problemAt(0, "no signal found");
    }
    return result;
}

// E500: every bit is one cycle, 3000 Hz for "0", 1200 Hz for "1", so each
// bit is two half-periods of one length; reading them in pairs from the first
// change of length makes the polarity irrelevant.
class DecoderE500 : DecoderBase {
public:
    DecoderE500(const std::vector<double>& c, int rate)
        : DecoderBase(c, rate), nominal_(rate / 6000.0) {}

    DemodResult run();

private:
    enum class Half { Zero, One, Gap };
    Half half(std::size_t i) const {
        const double d = hp(i);
        return d > 4 * h_ ? Half::Gap : d >= 1.6 * h_ ? Half::One : Half::Zero;
    }
    // The bit at crossing `k` (advances it), or nothing where the signal
    // stops. `mismatch` tells two halves of different lengths.
    std::optional<bool> readBit(std::size_t& k, bool& mismatch) const {
        mismatch = false;
        if (k + 2 >= n_) {
            return std::nullopt;
        }
        const Half a = half(k);
        const Half b = half(k + 1);
        if (a == Half::Gap || b == Half::Gap) {
            return std::nullopt;
        }
        mismatch = a != b;
        k += 2;
        return a == Half::One;
    }

    double nominal_; // half-period of 3000 Hz in samples
    double h_ = 0;
};

DemodResult DecoderE500::run() {
    DemodResult result;
    std::optional<TapeStream> file;
    std::optional<DemodProblem> shortSync;
    double brokeOff = -1; // the last block ended in a pause here (seconds)
    std::size_t i = 0;
    while (i + 2 < n_) {
        h_ = nominal_;
        double tone = 0;
        double begin = c_[i];
        double measured = nominal_;
        std::size_t j = i;
        bool found = false;
        for (; j + 2 < n_; ++j) {
            const Half h = half(j);
            if (h == Half::Zero) {
                if (tone == 0) {
                    begin = c_[j];
                }
                tone += hp(j);
                measured += (hp(j) - measured) * 0.01;
            } else if (h == Half::One) {
                if (tone >= kMinLeadInSeconds * rate_) {
                    found = true;
                    break;
                }
                std::size_t k = j;
                bool mismatch = false;
                int bits = 0;
                while (bits < 18 && readBit(k, mismatch) && !mismatch) {
                    ++bits;
                }
                if (brokeOff >= 0 && bits == 18) {
                    result.problem =
                        problemAt(brokeOff, "the signal breaks off at " + where(brokeOff) +
                                                " and goes on without a sync tone");
                    return result;
                }
                if (bits == 18 && tone >= 32 * nominal_ && !shortSync) {
                    shortSync = problemAt(sec(begin), "lead-in too short (" + where(sec(tone)) +
                                                          ") at " + where(sec(begin)));
                }
                tone = 0;
            } else if (hp(j) > kBridgeSeconds * rate_) {
                tone = 0;
            }
        }
        if (!found) {
            break;
        }
        h_ = measured;
        std::vector<Segment> block;
        const auto addTone = [&](bool bit, std::size_t count, double at) {
            Segment s;
            s.kind = Segment::Kind::Tone;
            s.bit = bit;
            s.bitCount = count;
            s.seconds = at;
            block.push_back(s);
        };
        addTone(false, static_cast<std::size_t>(std::llround(tone / (2 * h_))), sec(begin));
        std::size_t k = j;
        bool mismatch = false;
        std::array<std::size_t, 2> intro{};
        for (const bool want : {true, false}) {
            const double at = sec(c_[std::min(k, n_ - 1)]);
            std::size_t before = k;
            std::optional<bool> bit;
            while ((bit = readBit(k, mismatch)) && !mismatch && *bit == want) {
                before = k;
                ++intro[want ? 0 : 1];
            }
            k = before;
            addTone(want, intro[want ? 0 : 1], at);
        }
        if (intro[0] == 0 || intro[1] == 0 || readBit(k, mismatch) != true || mismatch) {
            result.problem =
                problemAt(sec(c_[std::min(k, n_ - 1)]), "no block intro after the sync tone at " +
                                                            where(sec(c_[std::min(k, n_ - 1)])));
            return result;
        }
        addTone(true, 1, sec(c_[k - 2]));
        Segment bytes;
        bytes.seconds = sec(c_[std::min(k, n_ - 1)]);
        for (;;) {
            const std::size_t byteStart = k;
            const std::optional<bool> startBit = readBit(k, mismatch);
            if (!startBit || mismatch || !*startBit) {
                k = byteStart;
                break;
            }
            TapeByte b;
            b.seconds = sec(c_[byteStart]);
            int got = 0;
            for (; got < 8; ++got) {
                const std::optional<bool> bit = readBit(k, mismatch);
                if (!bit) {
                    break;
                }
                if (mismatch) {
                    result.problem =
                        problemAt(sec(c_[k - 2]), "unreadable bit at " + where(sec(c_[k - 2])));
                    return result;
                }
                b.value = static_cast<std::uint8_t>(b.value << 1 | (*bit ? 1 : 0));
            }
            if (got < 8) {
                break; // a pause inside a byte ends the block; its checksum tells the rest
            }
            bytes.bytes.push_back(b);
        }
        block.push_back(std::move(bytes));
        // A header block's intro is 40/40 "1"/"0" bits, a data block's 20/20.
        if (file && intro[0] >= 30) {
            result.files.push_back(std::move(*file));
            file.reset();
        }
        if (!file) {
            file.emplace().family = Family::E500;
        }
        file->segments.insert(file->segments.end(), block.begin(), block.end());
        // Past the block: skip to the next pause.
        while (k + 1 < n_ && half(k) != Half::Gap) {
            ++k;
        }
        brokeOff = sec(c_[std::min(k, n_ - 1)]);
        i = k + 1;
    }
    if (file) {
        result.files.push_back(std::move(*file));
    }
    if (result.files.empty()) {
        result.problem = shortSync ? *shortSync : problemAt(0, "no signal found");
    }
    return result;
}
} // namespace

DemodResult demodulate(const std::int16_t* samples, std::size_t count, int sampleRate,
                       std::optional<Family> family) {
    if (sampleRate < kMinSignalRate || samples == nullptr) {
        DemodResult r;
        r.problem = problemAt(0, "no signal found");
        return r;
    }
    const std::vector<double> crossings = findCrossings(samples, count, sampleRate);
    if (!family) {
        family = detectFamily(crossings, sampleRate);
    }
    if (!family) {
        DemodResult r;
        r.problem = problemAt(0, "no signal found");
        return r;
    }
    if (*family == Family::E500) {
        return DecoderE500(crossings, sampleRate).run();
    }
    return Decoder4k(crossings, sampleRate, *family).run();
}

} // namespace kx::tape
