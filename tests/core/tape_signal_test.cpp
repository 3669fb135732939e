/*
 * Builds synthetic tape streams from silence, tone and byte segments, turns them into PCM with
 * modulate, and checks what demodulate recovers from the samples. The small segment builders feed
 * two stream builders, one for the 4 kHz families and one for E500, and valuesOf reduces sent and
 * received streams to plain byte values so they can be compared. Some tests go through WAV bytes
 * or look at the samples directly. Others pass the samples through noise, offset, speed change or
 * dropout first, then expect either the same bytes or a problem with a reason and a time.
 */
#include "tape/tape_signal.h"
#include "tape/wav_file.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kx::tape;

Segment silence(double seconds) {
    Segment s;
    s.kind = Segment::Kind::Silence;
    s.seconds = seconds;
    return s;
}

// The length is a number of bits, so the duration depends on the family: 250 one bits last 0.5 s
// at 2 ms a bit, while 1500 zero bits of E500 last 0.5 s at 1/3000 s a bit.
Segment tone(bool bit, std::size_t count) {
    Segment s;
    s.kind = Segment::Kind::Tone;
    s.bit = bit;
    s.bitCount = count;
    return s;
}

// Values count up from offset and wrap at 256, so 256 bytes from offset 7 run 7 to 255 and then 0
// to 6, and still cover each byte value once. The two stop bit counts apply to the first and
// second part of each byte's frame.
Segment bytes(std::size_t count, int first, int second, int offset = 0) {
    Segment s;
    s.kind = Segment::Kind::Bytes;
    for (std::size_t i = 0; i < count; ++i) {
        TapeByte b;
        b.value = static_cast<std::uint8_t>(i + static_cast<std::size_t>(offset));
        b.stopBitsFirst = static_cast<std::uint8_t>(first);
        b.stopBitsSecond = static_cast<std::uint8_t>(second);
        s.bytes.push_back(b);
    }
    return s;
}

// A file of the 4 kHz families: lead-in, a header part framed 1/5 (4/5 for
// the old family), every byte value in the data framing, end bits.
TapeStream stream4k(Family family, double leadIn = 0.5) {
    TapeStream t;
    t.family = family;
    const bool old = family == Family::Old;
    // Tests index into this order: segment 1 is the lead-in, 2 the header part and 3 the data. The
    // lead-in is given in seconds and turned into bits at 500 a second, so the default 0.5 gives
    // 250.
    t.segments = {silence(0.2),
                  tone(true, static_cast<std::size_t>(leadIn * 500)),
                  bytes(16, old ? 4 : 1, 5),
                  bytes(256, old ? 4 : 1, old ? 5 : 2),
                  tone(true, family == Family::Extended ? 11 : 2),
                  silence(0.2)};
    return t;
}

// An E500 file: header block and data block, each with its sync and intro.
TapeStream streamE500() {
    TapeStream t;
    t.family = Family::E500;
    t.segments = {silence(0.3),        tone(false, 1500), tone(true, 40),  tone(false, 40),
                  tone(true, 1),       bytes(50, 1, 1),   tone(true, 2),   silence(0.5),
                  tone(false, 1500),   tone(true, 20),    tone(false, 20), tone(true, 1),
                  bytes(256, 1, 1, 7), tone(true, 2),     silence(0.25)};
    return t;
}

// Tones and silences hold no bytes and add nothing here. Timing, stop bits and segment borders are
// dropped too, so a stream read back with its header and data merged into one segment still
// compares equal to the one sent.
std::vector<std::uint8_t> valuesOf(const std::vector<TapeStream>& files) {
    std::vector<std::uint8_t> v;
    for (const TapeStream& f : files) {
        for (const Segment& s : f.segments) {
            for (const TapeByte& b : s.bytes) {
                v.push_back(b.value);
            }
        }
    }
    return v;
}

std::vector<std::uint8_t> valuesOf(const TapeStream& t) {
    return valuesOf(std::vector<TapeStream>{t});
}

// The switch has no default label, which lets a compiler with switch warnings point at an
// enumerator added later; the final return covers values outside the enum.
const char* familyName(Family f) {
    switch (f) {
    case Family::Old:
        return "old";
    case Family::New:
        return "new";
    case Family::Extended:
        return "extended";
    case Family::E500:
        return "E500";
    }
    return "?";
}

// With no family given, demodulate has to settle on one itself; a given family is reported back
// unchanged.
DemodResult readBack(const std::vector<std::int16_t>& s, int rate,
                     std::optional<Family> family = std::nullopt) {
    return demodulate(s.data(), s.size(), rate, family);
}

TEST(TapeSignal, RoundTripsThroughWavFilesAtEveryRate) {
    const std::array<Family, 4> families = {Family::Old, Family::New, Family::Extended,
                                            Family::E500};
    const std::array<int, 5> rates = {8000, 16000, 22050, 44100, 48000};
    for (const Family family : families) {
        const TapeStream stream = family == Family::E500 ? streamE500() : stream4k(family);
        for (const int rate : rates) {
            for (const int bits : {8, 16}) {
                SCOPED_TRACE(std::string(familyName(family)) + " " + std::to_string(rate) + " Hz " +
                             std::to_string(bits) + " bit");
                SignalOptions o;
                o.sampleRate = rate;
                o.bitsPerSample = bits;
                // Going through WAV bytes also tests the 8 bit path, where the demodulator gets
                // samples that have lost their low bits.
                const auto wav = readWav(wavBytes(modulate(stream, o)));
                ASSERT_TRUE(wav.ok) << wav.error;
                EXPECT_EQ(wav.bitsPerSample, bits);
                const DemodResult r = readBack(wav.samples, wav.sampleRate);
                ASSERT_FALSE(r.problem) << r.problem->reason;
                ASSERT_EQ(r.files.size(), 1U);
                // Without a given family, the Old and Extended streams are expected to come back
                // as New; only E500 is told apart from the signal.
                EXPECT_EQ(r.files[0].family, family == Family::E500 ? Family::E500 : Family::New);
                EXPECT_EQ(valuesOf(r.files), valuesOf(stream));
            }
        }
    }
}

TEST(TapeSignal, ReportsStopBitsAndTimes) {
    const TapeStream stream = stream4k(Family::New);
    const auto pcm = modulate(stream, {});
    const DemodResult r = readBack(pcm.samples, pcm.sampleRate, Family::Old);
    ASSERT_TRUE(r.ok());
    const TapeStream& f = r.files[0];
    EXPECT_EQ(f.family, Family::Old); // a given family is kept
    ASSERT_GE(f.segments.size(), 2U);
    // The stream starts with silence, yet the first segment read back is the tone: the 0.2 s of
    // silence shows only in its start time.
    EXPECT_EQ(f.segments[0].kind, Segment::Kind::Tone);
    EXPECT_NEAR(static_cast<double>(f.segments[0].bitCount), 250, 3);
    EXPECT_NEAR(f.segments[0].seconds, 0.2, 0.01);
    const auto& got = f.segments[1].bytes;
    // Header and data bytes arrive as one segment, so index 3 lies in the header with 1/5 framing
    // and index 100 in the data with 1/2.
    ASSERT_EQ(got.size(), 16U + 256U);
    EXPECT_EQ(got[3].stopBitsFirst, 1);
    EXPECT_EQ(got[3].stopBitsSecond, 5);
    EXPECT_EQ(got[100].stopBitsSecond, 2);
    EXPECT_EQ(got.back().stopBitsSecond, 4); // its own 2 and the 2 end bits
    // Lead-in 0.5 s, then 16 bytes of 16 bits and 3 of 13 bits at 2 ms a bit.
    EXPECT_NEAR(got[19].seconds, 0.2 + 0.5 + (16 * 16 + 3 * 13) * 0.002, 0.001);
}

TEST(TapeSignal, KeepsTheBitGridExactOverLongFiles) {
    TapeStream t;
    t.segments = {tone(true, 100000)}; // 200 s
    SignalOptions o;
    o.sampleRate = 44100; // 88.2 samples a bit
    // 100000 bits of 88.2 samples make 8820000. Rounding each bit to 88 samples would lose 20000
    // of them, almost half a second.
    EXPECT_EQ(modulate(t, o).samples.size(), 8820000U);
    t.family = Family::E500;
    t.segments = {tone(false, 30001), tone(true, 12001)}; // 1/3000 s and 1/1200 s a bit
    o.sampleRate = 22050;
    // A zero bit is 2 ticks and a one bit 5, so 60002 + 60005 = 120007 ticks. At 3.675 samples a
    // tick that is 441025.725, rounded up once at the end.
    EXPECT_EQ(modulate(t, o).samples.size(), 441026U); // 120007 ticks of 1/6000 s
    EXPECT_NEAR(signalSeconds(t), 20.0011667, 1e-6);
}

TEST(TapeSignal, AtEightKilohertzTheFourKilohertzToneIsATwoSampleSquare) {
    TapeStream t;
    t.segments = {bytes(1, 1, 1), tone(true, 4), bytes(1, 1, 1)};
    SignalOptions o;
    o.sampleRate = 8000;
    o.amplitude = 0.5;
    const auto s = modulate(t, o).samples;
    // A byte with 1/1 stop bits takes 12 bits, and a bit of 2 ms is 16 samples at 8 kHz.
    ASSERT_EQ(s.size(), (12 + 4 + 12) * 16U);
    const std::size_t lastBit = 15 * 16;
    // These are the four tone bits, 12 to 15. The first comparison looks back at sample 191, in
    // the last stop bit of the byte before, so the alternation must also hold across the border
    // between byte and tone.
    for (std::size_t i = 12 * 16; i < 16 * 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::abs(s[i]), 16384, 2);
        EXPECT_NE(s[i] > 0, s[i - 1] > 0) << "a 4 kHz cycle is one sample up, one down";
    }
    o.invert = true;
    const auto inverted = modulate(t, o).samples;
    EXPECT_EQ(inverted[lastBit], -s[lastBit]);
}

TEST(TapeSignal, TonesFadeInAndOutAtSilence) {
    TapeStream t;
    t.segments = {silence(0.01), tone(true, 50), silence(0.01)};
    const auto s = modulate(t, {}).samples; // 48 kHz, peak 0.7
    // 0.01 s of silence is 480 samples and a 2 ms bit is 96, so the tone fills samples 480 to
    // 5279.
    const std::size_t from = 480;
    const std::size_t to = 480 + 50 * 96;
    double peakMid = 0;
    // Skipping 200 samples at both ends keeps the fades out of the peak, which then serves as the
    // reference for the edge checks.
    for (std::size_t i = from + 200; i < to - 200; ++i) {
        peakMid = std::max(peakMid, std::abs(static_cast<double>(s[i])));
    }
    EXPECT_NEAR(peakMid, 0.7 * 32767, 0.05 * 0.7 * 32767);
    for (const std::size_t edge : {from, to - 6}) {
        SCOPED_TRACE(edge);
        for (std::size_t i = edge; i < edge + 6; ++i) {
            EXPECT_LT(std::abs(s[i]), 0.05 * peakMid);
        }
    }
    EXPECT_EQ(s[from - 1], 0);
    EXPECT_EQ(s[to], 0);
}

// ------------------------------------------------------------------- damage

double rms(const std::vector<std::int16_t>& s) {
    // Zero samples are left out so that the pauses don't pull the level down and make a given
    // noise ratio milder than stated. The input needs at least one nonzero sample, because the sum
    // is divided by their count.
    double sum = 0;
    std::size_t n = 0;
    for (const std::int16_t v : s) {
        if (v != 0) {
            sum += static_cast<double>(v) * v;
            ++n;
        }
    }
    return std::sqrt(sum / static_cast<double>(n));
}

// Clamping comes before the rounding and the cast, so overshoot from noise or an offset sticks at
// the limit instead of wrapping to the other sign.
std::vector<std::int16_t> clip(const std::vector<double>& v) {
    std::vector<std::int16_t> out;
    out.reserve(v.size());
    for (const double x : v) {
        out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(x, -32768.0, 32767.0))));
    }
    return out;
}

std::vector<std::int16_t> addNoise(const std::vector<std::int16_t>& s, double snrDb) {
    // The fixed seed gives the same noise on each run. 20 dB makes its deviation a tenth of the
    // signal level, 0 dB makes it equal. The pauses get noise as well.
    std::mt19937 random(12345);
    std::normal_distribution<double> noise(0, rms(s) / std::pow(10, snrDb / 20));
    std::vector<double> v(s.begin(), s.end());
    for (double& x : v) {
        x += noise(random);
    }
    return clip(v);
}

std::vector<std::int16_t> addOffset(const std::vector<std::int16_t>& s, double offset) {
    std::vector<double> v(s.begin(), s.end());
    for (double& x : v) {
        x += offset;
    }
    return clip(v);
}

// The tape played `speed` times as fast: linear interpolation.
std::vector<std::int16_t> resample(const std::vector<std::int16_t>& s, double speed) {
    std::vector<double> v;
    // The bound keeps s[i + 1] inside the vector; input of fewer than two samples gives an empty
    // result. A speed of 1.04 steps further per output sample, so the result is shorter and higher
    // in pitch.
    for (double pos = 0; pos + 1 < static_cast<double>(s.size()); pos += speed) {
        const auto i = static_cast<std::size_t>(pos);
        const double f = pos - static_cast<double>(i);
        v.push_back(s[i] * (1 - f) + s[i + 1] * f);
    }
    return clip(v);
}

// Works on its own copy of the samples. The span from `from` to `from + seconds` must lie within
// the recording, as the fill has no bounds check.
std::vector<std::int16_t> dropout(std::vector<std::int16_t> s, double from, double seconds,
                                  int rate) {
    const auto a = static_cast<std::size_t>(from * rate);
    const auto b = static_cast<std::size_t>((from + seconds) * rate);
    std::fill(s.begin() + static_cast<std::ptrdiff_t>(a),
              s.begin() + static_cast<std::ptrdiff_t>(b), 0);
    return s;
}

// One row of the damage table. apply is a plain function pointer, so the lambdas in the table
// can't capture anything; amplitude and invert act earlier, in modulate.
struct Damage {
    const char* name;
    double amplitude;
    bool invert;
    std::vector<std::int16_t> (*apply)(const std::vector<std::int16_t>&);
};

TEST(TapeSignal, ReadsDamagedRecordings) {
    const std::array<Damage, 8> damages = {{
        {"white noise at 20 dB", 0.7, false, [](const auto& s) { return addNoise(s, 20); }},
        {"10 % of full scale", 0.1, false, [](const auto& s) { return s; }},
        {"10 % of full scale and noise at 20 dB", 0.1, false,
         [](const auto& s) { return addNoise(s, 20); }},
        {"DC offset", 0.5, false, [](const auto& s) { return addOffset(s, 9000); }},
        {"inverted", 0.7, true, [](const auto& s) { return s; }},
        {"4 % fast", 0.7, false, [](const auto& s) { return resample(s, 1.04); }},
        {"4 % slow and noisy", 0.7, false,
         [](const auto& s) { return addNoise(resample(s, 0.96), 20); }},
        {"100 ms dropout in the lead-in", 0.7, false,
         [](const auto& s) { return dropout(s, 0.4, 0.1, 48000); }},
    }};
    for (const TapeStream& stream : {stream4k(Family::New), streamE500()}) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(familyName(stream.family)) + ": " + d.name);
            SignalOptions o;
            o.amplitude = d.amplitude;
            o.invert = d.invert;
            // The rate of 48000 here and in the dropout row has to match the default sample rate
            // of SignalOptions, which isn't set.
            const auto damaged = d.apply(modulate(stream, o).samples);
            const DemodResult r = readBack(damaged, 48000);
            ASSERT_FALSE(r.problem) << r.problem->reason;
            ASSERT_EQ(r.files.size(), 1U);
            EXPECT_EQ(valuesOf(r.files), valuesOf(stream));
        }
    }
}

TEST(TapeSignal, ADropoutInTheDataIsReportedWhereItIs) {
    for (const TapeStream& stream : {stream4k(Family::New), streamE500()}) {
        // Both times fall within the data: in the 4 kHz stream it starts at 0.2 + 0.5 + 256 *
        // 0.002 = 1.212 s and runs for 6.656 s.
        for (const double at : {2.345, 3.0}) {
            SCOPED_TRACE(std::string(familyName(stream.family)) + " at " + std::to_string(at));
            const auto pcm = modulate(stream, {});
            const auto damaged = dropout(pcm.samples, at, 0.05, 48000);
            const DemodResult r = readBack(damaged, 48000);
            ASSERT_TRUE(r.problem) << "read without a sign of damage";
            EXPECT_NEAR(r.problem->seconds, at, 0.05) << r.problem->reason;
            EXPECT_NE(r.problem->reason.find("breaks off"), std::string::npos) << r.problem->reason;
            EXPECT_TRUE(r.files.empty());
        }
    }
}

TEST(TapeSignal, FindsEveryFileOfARecording) {
    TapeStream a = stream4k(Family::New);
    TapeStream b = stream4k(Family::New);
    // Values 100 to 139 make the second file differ from the first in content and length, so a
    // mix-up or a repeated file would show.
    b.segments[3] = bytes(40, 1, 2, 100);
    TapeStream both = a;
    both.segments.insert(both.segments.end(), b.segments.begin(), b.segments.end());
    TapeStream joined = a; // no pause: the second lead-in follows the end bits
    joined.segments.pop_back();
    // Dropping the last silence of a and the first of b makes 2 end bits run straight into 250
    // lead-in bits, with no gap to split the files at.
    joined.segments.insert(joined.segments.end(), b.segments.begin() + 1, b.segments.end());
    for (const TapeStream& t : {both, joined}) {
        const auto pcm = modulate(t, {});
        const DemodResult r = readBack(pcm.samples, pcm.sampleRate);
        ASSERT_TRUE(r.ok()) << r.problem->reason;
        ASSERT_EQ(r.files.size(), 2U);
        EXPECT_EQ(valuesOf(r.files[0]), valuesOf(a));
        EXPECT_EQ(valuesOf(r.files[1]), valuesOf(b));
    }
    TapeStream twoE500 = streamE500();
    // A separate copy is needed because a vector must not insert a range of its own elements.
    const TapeStream one = streamE500();
    twoE500.segments.insert(twoE500.segments.end(), one.segments.begin(), one.segments.end());
    const auto pcm = modulate(twoE500, {});
    const DemodResult r = readBack(pcm.samples, pcm.sampleRate);
    ASSERT_TRUE(r.ok()) << r.problem->reason;
    ASSERT_EQ(r.files.size(), 2U);
    EXPECT_EQ(valuesOf(r.files[1]), valuesOf(one));
}

TEST(TapeSignal, SaysWhyNothingWasRead) {
    const std::vector<std::int16_t> quiet(48000, 0);
    auto r = readBack(quiet, 48000);
    ASSERT_TRUE(r.problem);
    EXPECT_EQ(r.problem->reason, "no signal found");

    // A constant level of 1000 with noise just as strong: there is plenty of energy but no tone,
    // and this must read the same as silence.
    r = readBack(addNoise(std::vector<std::int16_t>(48000, 1000), 0), 48000);
    ASSERT_TRUE(r.problem);
    EXPECT_EQ(r.problem->reason, "no signal found");

    // 0.1 s is 50 bits of lead-in. The time reported is where that tone starts, after the 0.2 s of
    // silence.
    const auto pcm = modulate(stream4k(Family::New, 0.1), {});
    r = readBack(pcm.samples, pcm.sampleRate, Family::New);
    ASSERT_TRUE(r.problem);
    EXPECT_NE(r.problem->reason.find("lead-in too short"), std::string::npos) << r.problem->reason;
    EXPECT_NEAR(r.problem->seconds, 0.2, 0.01);
}

} // namespace
