/*
 * Builds WAV files in memory, byte by byte, and checks what readWav makes of them and what
 * wavBytes writes. The small helpers nest: le writes numbers, fmt and the sample helpers make
 * chunk bodies, chunk adds id and size, and riff wraps the whole. The reader tests cover accepted
 * formats, damaged files that still give samples with a warning, and files that are refused. The
 * writer tests compare header bytes at fixed offsets and then read the result back.
 */
#include "tape/wav_file.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using kx::tape::PcmSignal;
using kx::tape::readWav;
using kx::tape::wavBytes;

// Writes the low byte first, as WAV requires, whatever the byte order of the host: 0x1234 in two
// bytes becomes 34 12.
void le(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A nonzero claimed size is written in place of the real one, which lets a case describe a chunk
// that runs past the end of the file. Zero means the true size.
std::string chunk(std::string_view id, std::string_view body, std::uint32_t claimed = 0) {
    std::string s(id);
    le(s, claimed ? claimed : body.size(), 4);
    s += body;
    // Chunks start at even offsets, so an odd body gets a zero byte that the size field does not
    // count. A chunk with a claimed size is left without it, so that the file ends exactly where
    // its body ends.
    if (body.size() % 2 != 0 && claimed == 0) {
        s.push_back('\0');
    }
    return s;
}

std::string fmt(int code, int channels, int rate, int bits, int blockAlign = 0) {
    std::string s;
    // The derived block size is a whole-number division: 12 bits in one channel would give 1 and
    // no channels would give 0. The cases that need another value pass it themselves.
    const int align = blockAlign ? blockAlign : channels * bits / 8;
    le(s, static_cast<std::uint64_t>(code), 2);
    le(s, static_cast<std::uint64_t>(channels), 2);
    le(s, static_cast<std::uint64_t>(rate), 4);
    le(s, static_cast<std::uint64_t>(rate * align), 4);
    le(s, static_cast<std::uint64_t>(align), 2);
    le(s, static_cast<std::uint64_t>(bits), 2);
    return s;
}

// Extends the 16-byte format body to 40 bytes: a length field, then 22 bytes holding the valid
// bits, the channel mask, the sub code and a 14-byte tail.
std::string extensible(int channels, int rate, int bits, int subCode, bool pcmGuid = true) {
    std::string s = fmt(0xFFFE, channels, rate, bits);
    le(s, 22, 2);
    le(s, static_cast<std::uint64_t>(bits), 2);
    le(s, 4, 4); // channel mask
    le(s, static_cast<std::uint64_t>(subCode), 2);
    const std::array<unsigned char, 14> tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (const unsigned char c : tail) {
        // Changing one bit in each tail byte leaves the sub code at PCM, so a reader that looks
        // only at that code would wrongly accept the file.
        s.push_back(static_cast<char>(pcmGuid ? c : c ^ 1));
    }
    return s;
}

std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The RIFF size covers the word WAVE as well as the chunks, but not the first eight bytes.
    le(s, chunks.size() + 4, 4);
    return s + "WAVE" + chunks;
}

std::string floatBytes(float f) {
    std::uint32_t raw = 0;
    // Copies the bit pattern; a cast would convert the value, turning 0.5 into 0.
    std::memcpy(&raw, &f, 4);
    std::string s;
    le(s, raw, 4);
    return s;
}

std::string doubleBytes(double d) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &d, 8);
    std::string s;
    le(s, raw, 8);
    return s;
}

std::string pcm16(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) {
        // The cast gives the two's complement pattern, so -5 becomes FFFB and is stored as FB FF.
        le(s, static_cast<std::uint16_t>(v), 2);
    }
    return s;
}

struct ReadCase {
    const char* name;
    std::string file;
    std::vector<std::int16_t> samples;
    int rate;
    int channels;
    bool warns;
};

TEST(WavFile, ReadsTheUsualFormats) {
    const std::string odd = "abc";
    // All formats end as 16-bit samples. 8-bit values are centred on 128 and multiplied by 256, so
    // FF gives 127 * 256 = 32512. Wider integers keep their upper 16 bits: FEDCBA becomes FEDC,
    // which is -292. Floats are scaled by 32767 and rounded, 0.5 giving 16384. Of several channels
    // only the first is kept, although the channel count is still reported.
    const std::vector<ReadCase> cases = {
        {"8-bit unsigned",
         riff(chunk("fmt ", fmt(1, 1, 8000, 8)) + chunk("data", std::string("\x80\xFF\x00", 3))),
         {0, 32512, -32768},
         8000,
         1,
         false},
        {"16-bit stereo keeps the first channel",
         riff(chunk("fmt ", fmt(1, 2, 44100, 16)) + chunk("data", pcm16({1000, -5, -2000, 7}))),
         {1000, -2000},
         44100,
         2,
         false},
        {"24-bit",
         riff(chunk("fmt ", fmt(1, 1, 96000, 24)) +
              chunk("data", std::string("\x56\x34\x12\xBA\xDC\xFE", 6))),
         {0x1234, -292},
         96000,
         1,
         false},
        {"32-bit integer",
         riff(chunk("fmt ", fmt(1, 1, 192000, 32)) +
              chunk("data", std::string("\x78\x56\x34\x12", 4))),
         {0x1234},
         192000,
         1,
         false},
        {"32-bit float",
         riff(chunk("fmt ", fmt(3, 1, 22050, 32)) +
              chunk("data", floatBytes(0.5F) + floatBytes(-1.0F))),
         {16384, -32767},
         22050,
         1,
         false},
        {"64-bit float, three channels",
         riff(chunk("fmt ", fmt(3, 3, 48000, 64)) +
              chunk("data", doubleBytes(0.25) + doubleBytes(1) + doubleBytes(1))),
         {8192},
         48000,
         3,
         false},
        {"extensible 16-bit",
         riff(chunk("fmt ", extensible(1, 48000, 16, 1)) + chunk("data", pcm16({-3, 4}))),
         {-3, 4},
         48000,
         1,
         false},
        {"chunks before, between and after, odd sizes padded",
         riff(chunk("LIST", odd) + chunk("fmt ", fmt(1, 1, 16000, 16)) + chunk("junk", odd) +
              chunk("data", pcm16({5, 6})) + chunk("cue ", odd)),
         {5, 6},
         16000,
         1,
         false},
        {"data size too large: what is there",
         riff(chunk("fmt ", fmt(1, 1, 16000, 16)) + chunk("data", pcm16({9, 10}), 4000)),
         {9, 10},
         16000,
         1,
         true},
        {"data ends inside a frame",
         riff(chunk("fmt ", fmt(1, 1, 16000, 16)) + chunk("data", std::string("\x01\x00\x02", 3))),
         {1},
         16000,
         1,
         true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = readWav(c.file);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.samples, c.samples);
        EXPECT_EQ(r.sampleRate, c.rate);
        EXPECT_EQ(r.channels, c.channels);
        // Damaged data is not a failure: a size of 4000 over four real bytes gives two samples,
        // and three bytes of 16-bit mono give one. Both must leave a warning.
        EXPECT_EQ(!r.warnings.empty(), c.warns);
    }
}

struct BadCase {
    const char* name;
    std::string file;
    // Only a fragment of the error text is compared, so the rest of the wording can change.
    const char* errorPart;
};

TEST(WavFile, RefusesWhatItCannotRead) {
    const std::string data = chunk("data", pcm16({1, 2}));
    // Several cases set the block size by hand, such as 2 for 12-bit samples, so that it is not
    // the derived value. The two refused rates lie outside the 8000 to 192000 that the reading
    // test uses.
    const std::vector<BadCase> cases = {
        {"too short", "RIFF\x04\0\0\0", "too short"},
        {"not RIFF", "RIFX" + riff(data).substr(4), "not a WAV file"},
        {"not WAVE", "RIFF\x04\0\0\0AVI " + data, "not a WAV file"},
        {"ADPCM", riff(chunk("fmt ", fmt(2, 1, 8000, 4, 1)) + data), "not PCM"},
        {"extensible, not PCM", riff(chunk("fmt ", extensible(1, 8000, 16, 1, false)) + data),
         "not PCM"},
        {"extensible cut short", riff(chunk("fmt ", fmt(0xFFFE, 1, 8000, 16)) + data), "cut short"},
        {"no data chunk", riff(chunk("fmt ", fmt(1, 1, 8000, 16))), "no data chunk"},
        {"no format chunk", riff(data), "no format chunk"},
        {"format chunk too small", riff(chunk("fmt ", fmt(1, 1, 8000, 16).substr(0, 10)) + data),
         "cut short"},
        {"format chunk past the end", riff(chunk("fmt ", fmt(1, 1, 8000, 16), 200)), "cut short"},
        {"rate too low", riff(chunk("fmt ", fmt(1, 1, 4000, 16)) + data), "4000 Hz"},
        {"rate too high", riff(chunk("fmt ", fmt(1, 1, 384000, 16)) + data), "384000 Hz"},
        {"no channels", riff(chunk("fmt ", fmt(1, 0, 8000, 16, 2)) + data), "no channels"},
        {"block size absurd", riff(chunk("fmt ", fmt(1, 1, 8000, 16, 60000)) + data), "block size"},
        {"12-bit", riff(chunk("fmt ", fmt(1, 1, 8000, 12, 2)) + data), "12-bit"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = readWav(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        // A refused file must not leave samples that a caller could take for a result.
        EXPECT_TRUE(r.samples.empty());
    }
}

TEST(WavFile, WritesAPlainHeaderWithExactSizes) {
    PcmSignal s;
    s.sampleRate = 16000;
    s.bitsPerSample = 16;
    s.samples = {0, 1000, -1000};
    const std::string w = wavBytes(s);
    // The header takes 44 bytes and three 16-bit samples take 6. The offsets below rely on that
    // layout, so a wrong size ends the test here.
    ASSERT_EQ(w.size(), 44U + 6U);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(w.substr(4, 4), std::string("\x2A\0\0\0", 4)); // 50 - 8
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(w.substr(28, 4), std::string("\x00\x7D\0\0", 4)); // 32000 bytes/s
    EXPECT_EQ(w.substr(36, 8), std::string("data\x06\0\0\0", 8));
    const auto r = readWav(w);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.samples, s.samples);
    EXPECT_EQ(r.bitsPerSample, 16);
}

TEST(WavFile, EightBitFilesAreUnsignedAndPadded) {
    PcmSignal s;
    s.sampleRate = 8000;
    s.bitsPerSample = 8;
    s.samples = {0, 32767, -32768};
    const std::string w = wavBytes(s);
    ASSERT_EQ(w.size(), 44U + 3U + 1U); // odd data chunk gets its pad byte
    // The RIFF size is 48 - 8 = 40 and includes the pad byte, while the data size below stays at
    // the three real samples.
    EXPECT_EQ(w.substr(4, 4), std::string("\x28\0\0\0", 4));
    EXPECT_EQ(w.substr(40, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(w.substr(44, 3), std::string("\x80\xFF\x00", 3));
    const auto r = readWav(w);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    // Eight bits keep only the upper byte of a sample: 32767 is written as FF and comes back as
    // 32512. Zero and -32768 survive unchanged.
    EXPECT_EQ(r.samples, (std::vector<std::int16_t>{0, 32512, -32768}));
}

} // namespace
