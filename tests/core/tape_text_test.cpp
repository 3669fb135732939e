// The tap text and the plain tape-byte form: what they look like, exact
// round trips, and the errors of hand-edited input with their lines.

#include "tape/tape_format.h"
#include "tape/tape_text.h"
#include "test_support.h"

#include <array>
#include <string>
#include <vector>

namespace kx::tape {
namespace {

using test::parseHexBytes;

// Makes a file of the given size from a fixed pattern, so a failure repeats with the same bytes.
// As 13 is odd, the pattern runs through all 256 values before it starts again: 05, 12, 1F and so
// on. Past FF it wraps: i = 20 gives 265, stored as 09. The kind stays at the default of TapeFile.
TapeFile codeFile(Family family, std::size_t size) {
    TapeFile file;
    file.family = family;
    file.name = "TEXT";
    file.startAddress = 0x2000;
    for (std::size_t i = 0; i < size; ++i) {
        file.bytes += static_cast<char>((i * 13 + 5) & 0xFF);
    }
    return file;
}

// Compares two streams field by field, with the segment and byte index in the message. The sizes
// are asserted before the loops because those index b with the counts of a. An ASSERT in a helper
// leaves only the helper: the calling test goes on after it.
void expectSameStream(const TapeStream& a, const TapeStream& b) {
    EXPECT_EQ(a.family, b.family);
    ASSERT_EQ(a.segments.size(), b.segments.size());
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        SCOPED_TRACE(i);
        const Segment& x = a.segments[i];
        const Segment& y = b.segments[i];
        EXPECT_EQ(x.kind, y.kind);
        // Compared without a tolerance, so the text must carry enough digits to give back the same
        // double.
        EXPECT_EQ(x.seconds, y.seconds);
        EXPECT_EQ(x.bit, y.bit);
        EXPECT_EQ(x.bitCount, y.bitCount);
        ASSERT_EQ(x.bytes.size(), y.bytes.size());
        for (std::size_t j = 0; j < x.bytes.size(); ++j) {
            EXPECT_EQ(x.bytes[j].value, y.bytes[j].value) << j;
            EXPECT_EQ(x.bytes[j].stopBitsFirst, y.bytes[j].stopBitsFirst) << j;
            EXPECT_EQ(x.bytes[j].stopBitsSecond, y.bytes[j].stopBitsSecond) << j;
        }
    }
}

// Pins the written form. A row holds 16 bytes at most, so the 19 header bytes break after 03, and
// a change of stop bits gets its own line and starts a new row. The name stands backwards with
// swapped nibbles: TEST is 54 45 53 54 and appears as 45 35 54 45. The address 2030 appears as 02
// 03, while the content 02 41 37 stands unchanged.
TEST(TapeText, NewFamilyExampleReads) {
    TapeFile file = codeFile(Family::New, 3);
    file.bytes = "\x02\x41\x37";
    file.name = "TEST";
    file.startAddress = 0x2030;
    const TapeStream stream = *encodeTapeFile(file).stream;
    EXPECT_EQ(writeTapeText(stream), "family new\n"
                                     "tone 1 x250\n"
                                     "bytes\n"
                                     "stop 1 5\n"
                                     "76 00 00 00 45 35 54 45 5F 37 00 00 00 00 02 03\n"
                                     "00 20 07\n"
                                     "stop 1 2\n"
                                     "02 41 37 FF FF 2F\n"
                                     "tone 1 x2\n"
                                     "silence 0.0625\n");
}

// Writes, reads and writes again. Equal streams show that the text loses nothing the helper
// compares; equal texts show that a tape read back is written the same way a second time.
TEST(TapeText, EveryFamilyRoundTripsExactly) {
    for (const Family family : {Family::Old, Family::New, Family::Extended, Family::E500}) {
        SCOPED_TRACE(std::string(familyName(family)));
        for (const std::size_t size : {1u, 16u, 250u}) {
            SCOPED_TRACE(size);
            const TapeStream stream = *encodeTapeFile(codeFile(family, size)).stream;
            const std::string text = writeTapeText(stream);
            const TapeTextResult back = readTapeText(text);
            ASSERT_TRUE(back.stream.has_value()) << back.line << ": " << back.error;
            expectSameStream(stream, *back.stream);
            EXPECT_EQ(writeTapeText(*back.stream), text);
        }
    }
}

// What a reader hands over: stop bits as they came, silences of any length.
TEST(TapeText, StopBitsAsReadRoundTrip) {
    TapeStream stream;
    stream.family = Family::Extended;
    Segment silence;
    silence.kind = Segment::Kind::Silence;
    // One third has no finite decimal or binary form, so a silence rounded to a few digits in the
    // text would fail the exact comparison.
    silence.seconds = 1.0 / 3.0;
    stream.segments.push_back(silence);
    Segment bytes;
    // Mixes long runs with single bytes that differ, so the stop bits must change and change back
    // at the right byte. 255 is the largest count the text takes: the bad-input cases refuse 256,
    // and 0 as well.
    const std::array<std::pair<int, int>, 20> stops{{
        {1, 2}, {1, 7}, {1, 7}, {3, 1}, {1, 2}, {1, 2}, {255, 255}, {1, 2}, {1, 2}, {1, 2},
        {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2},     {1, 2}, {2, 2}, {1, 2},
    }};
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // The values go 00, 11, 22 up to FF at i = 15; then the cast drops the high bits, so 16 *
        // 17 = 272 becomes 10.
        bytes.bytes.push_back(TapeByte{static_cast<std::uint8_t>(i * 17),
                                       static_cast<std::uint8_t>(stops[i].first),
                                       static_cast<std::uint8_t>(stops[i].second), 0});
    }
    stream.segments.push_back(bytes);
    // The same bytes twice in a row must come back as two segments of 20 bytes, not as one of 40.
    stream.segments.push_back(bytes);
    const std::string text = writeTapeText(stream);
    const TapeTextResult back = readTapeText(text);
    ASSERT_TRUE(back.stream.has_value()) << back.line << ": " << back.error;
    expectSameStream(stream, *back.stream);
}

TEST(TapeText, CommentsBlankLinesAndCrLfAreRead) {
    const TapeTextResult result = readTapeText("# a hand-made tape\r\n"
                                               "\r\n"
                                               "family old\r\n"
                                               "  tone 1 x10   # lead-in\r\n"
                                               "bytes\r\n"
                                               "26 ff\t0a\r\n"
                                               "# more bytes\r\n"
                                               "stop 4 3\r\n"
                                               "F0\r\n");
    ASSERT_TRUE(result.stream.has_value()) << result.line << ": " << result.error;
    const TapeStream& stream = *result.stream;
    EXPECT_EQ(stream.family, Family::Old);
    // Two segments only: neither the comment between the byte rows nor the stop line ends the
    // bytes segment, so all four bytes are in one.
    ASSERT_EQ(stream.segments.size(), 2u);
    EXPECT_EQ(stream.segments[0].bitCount, 10u);
    const std::vector<TapeByte>& bytes = stream.segments[1].bytes;
    ASSERT_EQ(bytes.size(), 4u);
    const std::array<std::uint8_t, 4> values{0x26, 0xFF, 0x0A, 0xF0};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes[i].value, values[i]);
        EXPECT_EQ(bytes[i].stopBitsFirst, 4);
        // Without a stop line the old family gives 4 and 5 stop bits. "stop 4 3" acts on the bytes
        // after it alone, here F0, and leaves the three before it as they were.
        EXPECT_EQ(bytes[i].stopBitsSecond, i < 3 ? 5 : 3);
    }
}

TEST(TapeText, BadInputNamesItsLine) {
    struct Case {
        std::string text;
        std::size_t line;
        std::string_view says;
    };
    const std::vector<Case> cases{
        {"", 0, "family"},
        {"# nothing\n", 0, "family"},
        {"tone 1 x5\n", 1, "begin with \"family\""},
        {"family pc1500\n", 1, "old, new"},
        {"family new\nfamily old\n", 2, "second"},
        {"family new\ntone 2 x5\n", 2, "\"tone\""},
        {"family new\ntone 1 5\n", 2, "\"tone\""},
        {"family new\ntone 1 x0\n", 2, "\"tone\""},
        {"family new\ntone 1 x10000001\n", 2, "\"tone\""},
        {"family new\ntone 1 x12y\n", 2, "\"tone\""},
        {"family new\n\nsilence -1\n", 3, "\"silence\""},
        {"family new\nsilence abc\n", 2, "\"silence\""},
        {"family new\nsilence 3601\n", 2, "\"silence\""},
        {"family new\nsilence nan\n", 2, "\"silence\""},
        {"family new\nbytes 12\n", 2, "\"bytes\""},
        {"family new\nbytes\n12 7G\n", 3, "\"7G\""},
        {"family new\nbytes\n12 123\n", 3, "\"123\""},
        {"family new\n12 34\n", 2, "after \"bytes\""},
        {"family new\nbytes\nstop 0 1\n", 3, "\"stop\""},
        {"family new\nbytes\nstop 1 256\n", 3, "\"stop\""},
        {"family new\nstop 1 5\n", 2, "\"stop\""},
        {"family new\ntone 1 x2\nstop 1 5\n", 3, "\"stop\""},
        {"family new\nbytes\nFF\nsilence 1\nFF\n", 5, "after \"bytes\""},
        {"family new\nplay\n", 2, "\"play\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TapeTextResult result = readTapeText(c.text);
        EXPECT_FALSE(result.stream.has_value());
        EXPECT_EQ(result.line, c.line);
        // Looks for the telling part only, so the rest of a message can be reworded without a
        // change here.
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    }
}

TEST(TapeText, TooLongATextIsRefusedAtOnce) {
    std::string text = "family new\nbytes\n";
    text.resize(kMaxTapeTextBytes + 1, '0');
    const TapeTextResult result = readTapeText(text);
    EXPECT_FALSE(result.stream.has_value());
    EXPECT_EQ(result.line, 0u);
    EXPECT_FALSE(result.error.empty());
}

// Pocket Tools' .tap: the tape-byte values alone. Framed as this program
// frames a file, they give the very stream it writes for that file.
TEST(TapeTap, PlainBytesGetThisProgramsFraming) {
    struct Case {
        Family family;
        TapeFile file;
    };
    TapeFile basic;
    basic.kind = TapeFile::Kind::Basic;
    basic.family = Family::Extended;
    basic.name = "B";
    // The length is given because the first byte is zero and would end a plain C string. The bytes
    // are one BASIC line: number 000A, which is 10, then the length 3, then the three bytes 41 42
    // 0D.
    basic.bytes = std::string("\x00\x0A\x03\x41\x42\x0D", 6);
    const std::array<Case, 4> cases{{
        {Family::New, codeFile(Family::New, 130)},
        {Family::Extended, basic},
        {Family::Old, codeFile(Family::Old, 20)},
        {Family::Extended, codeFile(Family::Extended, 5)},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(familyName(c.family)));
        const TapeStream written = *encodeTapeFile(c.file).stream;
        // Only byte values survive this step: tones, silences and stop bits are dropped. The
        // framing must rebuild them from the values and the family alone.
        const std::string tap = tapBytes(written);
        const TapStreamResult framed = streamFromTapBytes(tap, c.family);
        ASSERT_TRUE(framed.stream.has_value()) << framed.error;
        expectSameStream(written, *framed.stream);
        EXPECT_EQ(tapBytes(*framed.stream), tap);
    }
}

TEST(TapeTap, HelloSampleReadsAsItsProgram) {
    const std::vector<std::uint8_t> sample = parseHexBytes(
        "70 00 00 F4 C4 C4 54 84 5F 5C 00 01 0D D7 48 45 4C 4C 4F 20 57 4F 52 4C 44 0D 00 0A 10 "
        "DE 22 48 45 4C 4C 4F 20 57 4F 52 4C 44 21 22 0D 00 14 02 D8 0D FF FF C4");
    // Built from the iterators, since the sample holds zero bytes that a C string would stop at.
    const TapStreamResult framed =
        streamFromTapBytes(std::string(sample.begin(), sample.end()), Family::New);
    ASSERT_TRUE(framed.stream.has_value());
    const DecodedTape decoded = decodeTapeStream(*framed.stream);
    ASSERT_TRUE(decoded.file.has_value());
    EXPECT_EQ(decoded.file->name, "HELLO");
    EXPECT_EQ(decoded.file->kind, TapeFile::Kind::Basic);
}

TEST(TapeTap, WhatIsNotPlainBytesOfAFourKilohertzTapeIsRefused) {
    struct Case {
        std::string bytes;
        Family family;
    };
    // A family without this form, no bytes at all, and one byte more than the limit.
    const std::array<Case, 3> cases{{
        {"\x01\x02", Family::E500},
        {"", Family::New},
        {std::string(kMaxTapBytes + 1, '\x76'), Family::New},
    }};
    for (const Case& c : cases) {
        // Traces the size, not the bytes, because the last case is too long to print.
        SCOPED_TRACE(c.bytes.size());
        const TapStreamResult result = streamFromTapBytes(c.bytes, c.family);
        EXPECT_FALSE(result.stream.has_value());
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(TapeText, FamilyNames) {
    for (const Family family : {Family::Old, Family::New, Family::Extended, Family::E500}) {
        EXPECT_EQ(familyFromName(familyName(family)), family);
    }
    // Names match by exact case, so a capitalised one gives no family.
    EXPECT_EQ(familyFromName("NEW"), std::nullopt);
}

} // namespace
} // namespace kx::tape
