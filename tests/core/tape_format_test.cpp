// The tape file layout: the public HELLO sample and the worked machine-code
// examples byte for byte, the checksum boundaries, names, and every way a
// tape can fail to read, with its place.

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "basic/sbx_image.h"
#include "tape/tape_format.h"
#include "test_support.h"
#include "text/lines.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kx::tape {
namespace {

using test::parseHexBytes;

// Joins the bytes of all segments in tape order. Tones and silences add nothing, so the result can
// be compared with a plain hex listing and an index in it is the byte's place on the tape.
std::vector<std::uint8_t> bytesOf(const TapeStream& stream) {
    std::vector<std::uint8_t> bytes;
    for (const Segment& segment : stream.segments) {
        for (const TapeByte& b : segment.bytes) {
            bytes.push_back(b.value);
        }
    }
    return bytes;
}

// What a reader hands over: one run of bytes, byte i at 10 s + i * 10 ms.
double secondsOf(std::size_t index) {
    // Starting at 10 s keeps the time of byte 0 apart from zero, so a problem whose time was left
    // unset does not pass for one at the first byte.
    return 10.0 + static_cast<double>(index) * 0.01;
}

// Puts everything into one segment with stop bits 1 and 1, a framing none of the encoded families
// here uses, and without lead-in or end bits. Decoding such a stream therefore shows that the
// reader goes by the byte values alone.
TapeStream readStream(Family family, const std::vector<std::uint8_t>& bytes) {
    TapeStream stream;
    stream.family = family;
    Segment segment;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        segment.bytes.push_back(TapeByte{bytes[i], 1, 1, secondsOf(i)});
    }
    stream.segments.push_back(segment);
    return stream;
}

// A failure is recorded with EXPECT, because ASSERT returns without a value and cannot be used in
// a function that returns one. The caller then goes on with an empty stream, and its own checks
// fail as well.
TapeStream encoded(const TapeFile& file, const FormatOptions& options = {}) {
    EncodedTape result = encodeTapeFile(file, options);
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    EXPECT_TRUE(result.stream.has_value());
    return result.stream.value_or(TapeStream{});
}

// The kind is left at its default, which is machine code; tests that want BASIC set it themselves.
TapeFile codeFile(Family family, std::uint32_t start, std::string bytes,
                  std::string name = "TEST") {
    TapeFile file;
    file.family = family;
    file.name = std::move(name);
    file.startAddress = start;
    file.bytes = std::move(bytes);
    return file;
}

// The factor 37 is odd, so all 256 byte values occur before the pattern repeats. It starts 0x0B,
// 0x30, 0x55, and neighbouring 120-byte blocks differ, so a byte that is lost, doubled or taken
// from the wrong block shows up in the comparison.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes;
}

// The problem is checked first so that its reason appears in the failure message. A failed ASSERT
// leaves this helper only; the test that called it carries on.
void expectSameFile(const TapeFile& expected, const DecodedTape& decoded) {
    ASSERT_FALSE(decoded.problem.has_value()) << decoded.problem->reason;
    ASSERT_TRUE(decoded.file.has_value());
    const TapeFile& file = *decoded.file;
    EXPECT_EQ(file.kind, expected.kind);
    EXPECT_EQ(file.family, expected.family);
    EXPECT_EQ(file.name, expected.name);
    // A BASIC tape carries no start address, so there is nothing to compare for that kind. The
    // entry address is compared for both kinds and must stay unset where none was written.
    if (expected.kind == TapeFile::Kind::MachineCode) {
        EXPECT_EQ(file.startAddress, expected.startAddress);
    }
    EXPECT_EQ(file.entryAddress, expected.entryAddress);
    EXPECT_EQ(file.bytes, expected.bytes);
}

// Starts from zero, as the tape does at the beginning of each block, and feeds the bytes in order.
// The order matters, because the carry handling in addToChecksum makes the result more than a
// plain total.
std::uint8_t sumOf(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (const char c : bytes) {
        sum = addToChecksum(sum, static_cast<std::uint8_t>(c));
    }
    return sum;
}

// Identifiers must match as a whole: "13" is only the start of a known model and gives no family,
// and neither does "1500".
TEST(TapeFamily, EveryModelOfTheProgramAndTheOldOnesHaveTheirFamily) {
    struct Case {
        std::string_view model;
        std::optional<Family> family;
    };
    const std::array<Case, 16> cases{{
        {"1245", Family::Old},
        {"1251", Family::Old},
        {"1260", Family::New},
        {"1261", Family::New}, // a model the $PC directive names for the sound
        {"1350", Family::New},
        {"1401", Family::New},
        {"1402", Family::New},
        {"1403", Family::New},
        {"1421", Family::New},
        {"1450", Family::New},
        {"1360", Family::Extended},
        {"1475", Family::Extended},
        {"E500", Family::E500},
        {"1500", std::nullopt},
        {"", std::nullopt},
        {"13", std::nullopt},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model));
        EXPECT_EQ(familyOfModel(c.model), c.family);
    }
    // Ties the mapping to the program's own model list, so a profile added there without a family
    // fails here.
    for (const ModelProfile& model : modelProfiles()) {
        SCOPED_TRACE(std::string(model.id));
        EXPECT_TRUE(familyOfModel(model.id).has_value());
    }
}

// The public sample HELLO.tap: three BASIC lines of a new-family machine.
constexpr std::string_view kHelloTap = "70"
                                       " 00 00 F4 C4 C4 54 84 5F 5C"
                                       " 00 01 0D D7 48 45 4C 4C 4F 20 57 4F 52 4C 44 0D"
                                       " 00 0A 10 DE 22 48 45 4C 4C 4F 20 57 4F 52 4C 44 21 22 0D"
                                       " 00 14 02 D8 0D"
                                       " FF FF C4";

// Runs the full path: text lines to an image, the image to bare line records, the records to a
// tape and back to text. The expected bytes come from the sample, so encoder and decoder cannot
// agree on a shared mistake. The name HELLO is stored last letter first with its nibbles swapped:
// O is 0x4F and becomes F4. After the end mark 5F comes the name's checksum 5C, which covers the
// mark but not the file type 70.
TEST(TapeBasic, HelloSampleIsRebuiltExactlyFromItsLinesAndReadBack) {
    const std::vector<std::string> lines{"1 REM HELLO WORLD", "10 PRINT \"HELLO WORLD!\"",
                                         "20 END"};
    for (const std::string_view id : {"1260", "1350", "1401", "1402", "1403", "1421"}) {
        SCOPED_TRACE(std::string(id));
        const ModelProfile& model = *findModel(id);
        const CommandTables tables = test::shippedTables(model);
        const BasicImage image = writeBasicImage(model, tables, lines);
        ASSERT_FALSE(image.error.has_value());
        // Takes the line records out of the image, without its header and its end byte. That is
        // the form a TapeFile holds for BASIC.
        const auto basic = basicBytesFromImage(image.bytes);
        ASSERT_TRUE(basic.has_value());

        TapeFile file;
        file.kind = TapeFile::Kind::Basic;
        file.family = *familyOfModel(id);
        file.name = "HELLO";
        file.bytes = *basic;
        const TapeStream stream = encoded(file, formatOptionsFor(id));
        EXPECT_EQ(bytesOf(stream), parseHexBytes(std::string(kHelloTap)));

        // Lead-in of 0.5 s, the file type and name block in header framing,
        // the program in data framing, two end bits.
        ASSERT_GE(stream.segments.size(), 3u);
        EXPECT_EQ(stream.segments[0].kind, Segment::Kind::Tone);
        EXPECT_TRUE(stream.segments[0].bit);
        // 250 bits in 0.5 s make 500 bits a second, so one bit lasts 2 ms.
        EXPECT_EQ(stream.segments[0].bitCount, 250u);
        const std::vector<TapeByte>& bytes = stream.segments[1].bytes;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bytes[i].stopBitsFirst, 1);
            // The first ten bytes are the file type, seven name characters, the end mark and the
            // checksum. The longer second stop applies to them and ends where the program begins.
            EXPECT_EQ(bytes[i].stopBitsSecond, i < 10 ? 5 : 2);
        }
        EXPECT_EQ(stream.segments[2].kind, Segment::Kind::Tone);
        EXPECT_EQ(stream.segments[2].bitCount, 2u);

        const DecodedTape decoded = decodeTapeStream(stream);
        expectSameFile(file, decoded);
        // The tape holds no image end byte, so it is put back before the records are decoded. The
        // string needs a name of its own because the span below only points into it.
        const std::string body = basicImageBody(decoded.file->bytes);
        const DecodedImage text = decodeImageChecked(
            headerlessBasicHeader(), false, model, tables,
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        // Tape records carry no image header either, so a stand-alone one is passed. Reaching the
        // end without stopping early shows that the line lengths and the restored end byte fit
        // together.
        EXPECT_FALSE(text.endedEarly);
        // The same text as the image the tape was made from.
        const auto* image_bytes = reinterpret_cast<const std::uint8_t*>(image.bytes.data());
        const auto header =
            readImageHeader(std::span(image_bytes, image.bytes.size())).value_or(ImageHeader{});
        EXPECT_EQ(text.text, decodeImage(header, true, model, tables,
                                         std::span(image_bytes + kImageHeaderSize,
                                                   image.bytes.size() - kImageHeaderSize)));
        EXPECT_TRUE(
            text.text.starts_with("1 REM HELLO WORLD\r\n10 PRINT \"HELLO WORLD!\"\r\n20 END"));
    }
}

TEST(TapeBasic, SampleBytesReadAsTheFileTheyHold) {
    const DecodedTape decoded =
        decodeTapeStream(readStream(Family::New, parseHexBytes(std::string(kHelloTap))));
    ASSERT_TRUE(decoded.file.has_value());
    EXPECT_EQ(decoded.file->kind, TapeFile::Kind::Basic);
    EXPECT_EQ(decoded.file->name, "HELLO");
    EXPECT_EQ(decoded.file->bytes.size(), 40u);
    EXPECT_TRUE(decoded.warnings.empty());
}

// In the first example the address 0x2030 is stored as 02 03, high byte first with swapped
// nibbles. The next two bytes hold the length less one: 3 bytes give 0x0002 and so 00 20. The
// final 2F is the sum of the data and one of the two FF marks: 02 41 37 add up to 0x11, and FF
// adds 0x1E. The old family uses its own character codes for the name and closes with F0.
TEST(TapeCode, WorkedExamplesOfEachFamilyBothWays) {
    struct Case {
        Family family;
        std::uint32_t start;
        std::string_view tape;
    };
    const std::array<Case, 3> cases{{
        {Family::New, 0x2030,
         "76 00 00 00 45 35 54 45 5F 37 00 00 00 00 02 03 00 20 07 02 41 37 FF FF 2F"},
        {Family::Old, 0xB830,
         "26 00 00 00 46 36 55 46 5F 3B 00 00 00 00 8B 03 00 20 18 02 41 37 F0"},
        {Family::E500, 0xBE000,
         "01 54 45 53 54 20 20 20 20 20 20 20 20 20 20 20 20 0D 03 00 00 E0 FF FF 00 00 00 00 00 "
         "00 0B FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3D 02 41 37 00 08"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tape.substr(0, 2)));
        // The third tape keeps the same three bytes but counts set bits instead of adding nibbles:
        // 02, 41 and 37 have 1, 2 and 5, which gives the closing 00 08, high byte first.
        const TapeFile file = codeFile(c.family, c.start, "\x02\x41\x37");
        const TapeStream stream = encoded(file);
        EXPECT_EQ(stream.family, c.family);
        EXPECT_EQ(bytesOf(stream), parseHexBytes(std::string(c.tape)));
        expectSameFile(file, decodeTapeStream(stream));
        // The second reading has neither framing nor tones, so both the encoder's own stream and a
        // bare run of bytes must give the same file.
        expectSameFile(file, decodeTapeStream(readStream(c.family, bytesOf(stream))));
    }
}

TEST(TapeCode, MachineCodeFramingAndEndBits) {
    struct Case {
        Family family;
        // Ten bytes of type and name block, then eight for address and length with their checksum,
        // make 19.
        std::size_t headerBytes;
        StopBits head, data;
        std::size_t endBits;
    };
    const std::array<Case, 3> cases{{
        {Family::New, 19, {1, 5}, {1, 2}, 2},
        {Family::Extended, 19, {1, 5}, {1, 2}, 11},
        {Family::Old, 19, {4, 5}, {4, 5}, 2},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.family));
        const TapeStream stream = encoded(codeFile(c.family, 0x4000, pattern(20)));
        ASSERT_EQ(stream.segments.size(), 4u);
        EXPECT_EQ(stream.segments[0].bitCount, 250u);
        for (std::size_t i = 0; i < stream.segments[1].bytes.size(); ++i) {
            SCOPED_TRACE(i);
            const TapeByte& b = stream.segments[1].bytes[i];
            // The closing marks and the last checksum are framed like data, since the switch
            // happens once, after the header.
            const StopBits want = i < c.headerBytes ? c.head : c.data;
            EXPECT_EQ(b.stopBitsFirst, want.first);
            EXPECT_EQ(b.stopBitsSecond, want.second);
        }
        EXPECT_EQ(stream.segments[2].kind, Segment::Kind::Tone);
        EXPECT_TRUE(stream.segments[2].bit);
        EXPECT_EQ(stream.segments[2].bitCount, c.endBits);
        EXPECT_EQ(stream.segments[3].kind, Segment::Kind::Silence);
    }
}

// The bit count is the seconds times 500: 2.0 s gives 1000 bits.
TEST(TapeCode, LeadInLastsTheSecondsAsked) {
    const std::array<std::pair<double, std::size_t>, 3> cases{{{0.5, 250}, {2.0, 1000}, {8, 4000}}};
    for (const auto& [seconds, bits] : cases) {
        SCOPED_TRACE(seconds);
        FormatOptions options;
        options.leadInSeconds = seconds;
        const TapeStream stream = encoded(codeFile(Family::New, 0x4000, "A"), options);
        EXPECT_EQ(stream.segments.front().bitCount, bits);
    }
}

// Header and data are two separate blocks, each with a silence, a long run of zero bits, a short
// run of ones and of zeros and a single 1 in front, and 30 zero bits behind. The header block has
// 50 bytes with its checksum; the data block has the 3 data bytes and a two-byte checksum, hence
// 5.
TEST(TapeCode, E500BlocksHaveTheirIntrosAndPauses) {
    const TapeStream stream = encoded(codeFile(Family::E500, 0xBE000, "\x02\x41\x37"));
    struct Expected {
        Segment::Kind kind;
        bool bit;
        // Bits for a tone and bytes for a byte segment. A silence is measured in seconds, so its
        // zero here is not compared; the three durations are checked after the loop.
        std::size_t count;
    };
    using K = Segment::Kind;
    const std::array<Expected, 15> expected{{
        {K::Silence, true, 0},
        {K::Tone, false, 6375},
        {K::Tone, true, 40},
        {K::Tone, false, 40},
        {K::Tone, true, 1},
        {K::Bytes, true, 50},
        {K::Tone, false, 30},
        {K::Silence, true, 0},
        {K::Tone, false, 7500},
        {K::Tone, true, 20},
        {K::Tone, false, 20},
        {K::Tone, true, 1},
        {K::Bytes, true, 5},
        {K::Tone, false, 30},
        {K::Silence, true, 0},
    }};
    ASSERT_EQ(stream.segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Segment& s = stream.segments[i];
        EXPECT_EQ(s.kind, expected[i].kind);
        if (s.kind == K::Tone) {
            EXPECT_EQ(s.bit, expected[i].bit);
            EXPECT_EQ(s.bitCount, expected[i].count);
        } else if (s.kind == K::Bytes) {
            EXPECT_EQ(s.bytes.size(), expected[i].count);
        }
    }
    EXPECT_DOUBLE_EQ(stream.segments[0].seconds, 3.1);
    EXPECT_DOUBLE_EQ(stream.segments[7].seconds, 2.125);
    EXPECT_DOUBLE_EQ(stream.segments[14].seconds, 0.25);
}

// The length 0x10203 needs all three bytes, and its bytes differ, so swapped or missing parts are
// seen. The low and middle bytes of length, start and entry stand in pairs from offset 18, while
// the high bytes follow together from offset 29.
TEST(TapeCode, E500EntryAddressAndTwentyFourBitFields) {
    TapeFile file = codeFile(Family::E500, 0x0BCDEF, pattern(0x10203), "PROG");
    file.entryAddress = 0x0BCE00;
    const TapeStream stream = encoded(file);
    const std::vector<std::uint8_t> bytes = bytesOf(stream);
    // Checked before the indexing below; the highest offset used is 31.
    ASSERT_GE(bytes.size(), 48u);
    const std::array<std::pair<std::size_t, std::uint8_t>, 9> fields{{
        {18, 0x03},
        {19, 0x02},
        {29, 0x01}, // length
        {20, 0xEF},
        {21, 0xCD},
        {30, 0x0B}, // start
        {22, 0x00},
        {23, 0xCE},
        {31, 0x0B}, // entry
    }};
    for (const auto& [offset, value] : fields) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(bytes[offset], value);
    }
    expectSameFile(file, decodeTapeStream(stream));
}

// New and extended families: a checksum after every full 120-byte block; at
// the very end it is left out unless asked for.
TEST(TapeChecksum, HundredTwentyByteBlocks) {
    // With 121 bytes the 120-byte boundary lies inside the data, so its checksum is written
    // whatever the option says. The option matters when the data ends exactly on a boundary, as
    // with 120 and 240.
    struct Case {
        std::size_t size;
        bool insertAtEnd;
        std::size_t inserted;
        std::size_t lastBlockStart; // where the final checksum's bytes begin
    };
    const std::array<Case, 7> cases{{
        {119, false, 0, 0},
        {120, false, 0, 0},
        {120, true, 1, 120},
        {121, false, 1, 120},
        {240, false, 1, 120},
        {240, true, 2, 240},
        {1, false, 0, 0},
    }};
    constexpr std::size_t kHeader = 19;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.insertAtEnd ? " insert" : " omit"));
        FormatOptions options;
        options.checksumBeforeEndOnBoundary = c.insertAtEnd;
        const std::string data = pattern(c.size);
        const TapeFile file = codeFile(Family::New, 0x1000, data);
        const std::vector<std::uint8_t> bytes = bytesOf(encoded(file, options));
        // The three extra bytes are the two end marks and the final checksum.
        ASSERT_EQ(bytes.size(), kHeader + c.size + c.inserted + 3);
        for (std::size_t k = 0; k < c.inserted; ++k) {
            SCOPED_TRACE(k);
            // Checksums already written push later ones along by one byte each: the first is at 19
            // + 120 = 139, the second at 19 + 240 + 1 = 260.
            const std::size_t at = kHeader + (k + 1) * 120 + k;
            EXPECT_EQ(bytes[at], sumOf(std::string_view(data).substr(k * 120, 120)));
        }
        const std::size_t tail = bytes.size() - 3;
        EXPECT_EQ(bytes[tail], 0xFF);
        EXPECT_EQ(bytes[tail + 1], 0xFF);
        // Only one of the two FF marks enters the sum. If the boundary checksum was left out, the
        // sum runs on over the whole last block; if it was put in, the sum starts again and the
        // data part is an empty string, as a start equal to the size is allowed.
        EXPECT_EQ(bytes[tail + 2], sumOf(data.substr(c.lastBlockStart) + "\xFF"));
        if (c.insertAtEnd) {
            EXPECT_EQ(bytes[tail + 2], 0x1E); // the final checksum of 0xFF alone
        }
        expectSameFile(file, decodeTapeStream(readStream(Family::New, bytes)));
    }
}

// A block whose sum is 0xFF makes both ends begin alike: FF FF 1E (left out)
// and FF FF FF 1E (put in). Either reads back.
TEST(TapeChecksum, BoundaryWithASumOfFFReadsEitherWay) {
    // Seventeen bytes of 0x0F add 17 * 15 = 255 and the zeros add nothing. The following FF takes
    // this sum to 0x1E, the same value it gives from zero, so the final checksum cannot tell the
    // two endings apart.
    std::string data(120, '\0');
    data.replace(0, 17, 17, '\x0F');
    ASSERT_EQ(sumOf(data), 0xFF);
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert);
        FormatOptions options;
        options.checksumBeforeEndOnBoundary = insert;
        const TapeFile file = codeFile(Family::New, 0x1000, data);
        expectSameFile(file, decodeTapeStream(encoded(file, options)));

        TapeFile basic;
        basic.kind = TapeFile::Kind::Basic;
        basic.name = "B";
        // One line record that fills the block: 3 bytes of number and length, then 0x75 = 117
        // bytes up to and including the 0x0D. The sum runs 0x0D after the first three bytes, 0xEE
        // after the fifteen 0x0F, 0xF2 after the 0x04, and the last 0x0D brings it to 0xFF.
        basic.bytes = std::string("\x00\x01\x75", 3) + std::string(15, '\x0F') + '\x04' +
                      std::string(100, '\0') + "\r";
        ASSERT_EQ(basic.bytes.size(), 120u);
        ASSERT_EQ(sumOf(basic.bytes), 0xFF);
        expectSameFile(basic, decodeTapeStream(encoded(basic, options)));
    }
}

TEST(TapeChecksum, BasicLinesAcrossBlocks) {
    TapeFile file;
    file.kind = TapeFile::Kind::Basic;
    file.family = Family::Extended;
    file.name = "LONG";
    // Each record has 2 + 1 + 20 + 1 = 24 bytes, so 30 of them make 720, exactly six blocks of
    // 120. The end thus lies on a boundary and the option changes the tape: five checksums between
    // the blocks, or six with the one at the end.
    for (int line = 1; line <= 30; ++line) {
        file.bytes += static_cast<char>(line >> 8);
        file.bytes += static_cast<char>(line & 0xFF);
        // The length counts the 20 letters and the closing 0x0D, but not the three bytes in front.
        file.bytes += static_cast<char>(21);
        file.bytes += std::string(20, static_cast<char>('A' + line % 26));
        file.bytes += '\r';
    }
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert);
        FormatOptions options;
        options.checksumBeforeEndOnBoundary = insert;
        const TapeStream stream = encoded(file, options);
        // BASIC has a file type of its own for the extended family, 0x72 where the new family has
        // 0x70.
        EXPECT_EQ(bytesOf(stream).front(), 0x72);
        expectSameFile(file, decodeTapeStream(stream));
    }
}

// Old family: a checksum after every 8 data bytes, the running sum restarting
// only after 80; none for a last group of fewer than 8; then 0xF0.
TEST(TapeChecksum, OldFamilyEightAndEightyByteGroups) {
    constexpr std::size_t kHeader = 19;
    // The sizes lie on both sides of the limits at 8 and 80, and 170 passes 80 twice and leaves
    // two bytes without a checksum.
    for (const std::size_t size : {1u, 7u, 8u, 9u, 80u, 81u, 88u, 170u}) {
        SCOPED_TRACE(size);
        const std::string data = pattern(size);
        const TapeFile file = codeFile(Family::Old, 0xB830, data);
        const std::vector<std::uint8_t> bytes = bytesOf(encoded(file));
        const std::size_t groups = size / 8;
        ASSERT_EQ(bytes.size(), kHeader + size + groups + 1);
        for (std::size_t k = 1; k <= groups; ++k) {
            SCOPED_TRACE(k);
            // Start of the running sum for group k. The minus one keeps byte 80 in the run it
            // completes: group 10 gives 79 / 80 * 80 = 0, group 11 gives 87 / 80 * 80 = 80.
            const std::size_t from = (k * 8 - 1) / 80 * 80;
            EXPECT_EQ(bytes[kHeader + k * 8 + k - 1],
                      sumOf(std::string_view(data).substr(from, k * 8 - from)));
        }
        EXPECT_EQ(bytes.back(), 0xF0);
        expectSameFile(file, decodeTapeStream(readStream(Family::Old, bytes)));
    }
}

// The high nibble is added first and a carry out of the byte returns as 1; then the low nibble is
// added and its carry is lost. In the fourth case 0xF1 + 0xF is 0x100, which becomes 0x01, and
// adding 0xF gives 0x10.
TEST(TapeChecksum, NibbleSumCarriesOnceAfterTheHighNibble) {
    struct Case {
        std::uint8_t sum, value, expected;
    };
    const std::array<Case, 5> cases{{
        {0x00, 0x37, 0x0A},
        {0xF8, 0xF0, 0x08}, // 0xF8 + 0xF = 0x107: the carry comes back as 1
        {0xFA, 0x0F, 0x09}, // the low nibble's carry is dropped
        {0xF1, 0xFF, 0x10},
        {0x5C, 0x00, 0x5C},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        EXPECT_EQ(addToChecksum(c.sum, c.value), c.expected);
    }
}

// The name takes bytes 1 to 7, right after the file type. The bytes are kept in a local vector so
// that both iterators belong to the same container.
std::vector<std::uint8_t> nameSlots(const TapeStream& stream) {
    const std::vector<std::uint8_t> bytes = bytesOf(stream);
    return {bytes.begin() + 1, bytes.begin() + 8};
}

TEST(TapeName, ZeroToSevenCharactersLastFirstPaddingFirst) {
    const std::string full = "ABCDEFG";
    for (std::size_t length = 0; length <= 7; ++length) {
        SCOPED_TRACE(length);
        const TapeFile file = codeFile(Family::New, 0x4000, "X", full.substr(0, length));
        const EncodedTape result = encodeTapeFile(file);
        EXPECT_TRUE(result.warnings.empty());
        const std::vector<std::uint8_t> slots = nameSlots(*result.stream);
        for (std::size_t slot = 0; slot < 7; ++slot) {
            SCOPED_TRACE(slot);
            const std::size_t pad = 7 - length;
            // For "ABC" four slots are zero; slot 4 holds C, 0x43 with swapped nibbles, so 0x34,
            // and slot 6 holds A as 0x14.
            const std::uint8_t want =
                slot < pad
                    ? 0
                    : swapNibbles(static_cast<std::uint8_t>(full[length - 1 - (slot - pad)]));
            EXPECT_EQ(slots[slot], want);
        }
        expectSameFile(file, decodeTapeStream(*result.stream));
    }
}

// A name is shortened to 7 characters, or to 8 on the E500, and a character that cannot be written
// becomes a space; both give a warning. Folding to capitals, which depends on the model, gives
// none. Padding is zero outside the E500, so the space at the end of "A B " survives reading. The
// literal with \x01 is split because B would otherwise be read as another hex digit.
TEST(TapeName, WhatCannotGoOnTapeIsChangedWithAWarning) {
    struct Case {
        Family family;
        std::string model;
        std::string name;
        std::string onTape;
        bool warned;
    };
    const std::array<Case, 11> cases{{
        {Family::New, "1350", "ABCDEFGHIJ", "ABCDEFG", true},
        {Family::New, "1350", "hello", "hello", false},
        {Family::New, "1401", "hello", "HELLO", false},
        {Family::New, "1350",
         "A\x01"
         "B\xE9",
         "A B ", true},
        {Family::New, "1350", "a b.c", "a b.c", false},
        {Family::Old, "1251", "prog-1", "PROG-1", false},
        {Family::Old, "1251", "A[B]", "A B ", true},
        {Family::Old, "1251", "TOOLONGNAME", "TOOLONG", true},
        {Family::E500, "E500", "lower9chr", "lower9ch", true},
        {Family::E500, "E500", "Mixed", "Mixed", false},
        {Family::E500, "E500", "\x7F\x80", "\x7F", true}, // the space pads the field
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TapeFile file = codeFile(c.family, 0x2000, "X", c.name);
        // The options carry the model's treatment of lower case: 1350 and 1401 share a family, yet
        // only the second changes hello to HELLO.
        const EncodedTape result = encodeTapeFile(file, formatOptionsFor(c.model));
        ASSERT_TRUE(result.stream.has_value());
        EXPECT_EQ(!result.warnings.empty(), c.warned);
        const DecodedTape decoded = decodeTapeStream(*result.stream);
        ASSERT_TRUE(decoded.file.has_value());
        EXPECT_EQ(decoded.file->name, c.onTape);
    }
}

// Digits run on from 0x40 and letters from 0x51, so Z is 0x51 + 25 = 0x6A. A small letter shares
// the code of its capital.
TEST(TapeName, OldCharacterCodes) {
    struct Case {
        char c;
        std::optional<std::uint8_t> code;
    };
    const std::array<Case, 34> cases{{
        {' ', 0x11},          {'"', 0x12},         {'?', 0x13},          {'!', 0x14},
        {'#', 0x15},          {'%', 0x16},         {'$', 0x18},          {',', 0x1B},
        {';', 0x1C},          {':', 0x1D},         {'@', 0x1E},          {'&', 0x1F},
        {'(', 0x30},          {')', 0x31},         {'>', 0x32},          {'<', 0x33},
        {'=', 0x34},          {'+', 0x35},         {'-', 0x36},          {'*', 0x37},
        {'/', 0x38},          {'^', 0x39},         {'0', 0x40},          {'9', 0x49},
        {'.', 0x4A},          {'A', 0x51},         {'Z', 0x6A},          {'t', 0x64},
        {'M', 0x5D},          {'[', std::nullopt}, {'\'', std::nullopt}, {'_', std::nullopt},
        {'\0', std::nullopt}, {'~', std::nullopt},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.c));
        EXPECT_EQ(oldCharacterCode(c.c), c.code);
        if (c.code) {
            // The way back gives a capital, so a small letter is expected to return changed: t
            // becomes 0x64, which reads as T.
            const char upper = c.c >= 'a' && c.c <= 'z' ? static_cast<char>(c.c - 32) : c.c;
            EXPECT_EQ(charOfOldCode(*c.code), upper);
        }
    }
    // A code without a character gives no value. Zero is among them, being the padding in front of
    // a short name.
    EXPECT_EQ(charOfOldCode(0x17), std::nullopt);
    EXPECT_EQ(charOfOldCode(0x00), std::nullopt);
}

// Where each kind of damage is reported: the byte, its time, its block.
// The nibble checksum does not see every change (a high nibble one up can be
// evened out by a carry the low nibbles drop later), so the data bytes
// changed here are ones it does see: the last of a block.
TEST(TapeDecode, EveryFailureNamesItsPlace) {
    const std::vector<std::uint8_t> newCode =
        bytesOf(encoded(codeFile(Family::New, 0x1000, pattern(300))));
    const std::vector<std::uint8_t> oldCode =
        bytesOf(encoded(codeFile(Family::Old, 0xB830, pattern(30))));
    const std::vector<std::uint8_t> e500 =
        bytesOf(encoded(codeFile(Family::E500, 0xBE000, pattern(10))));
    using K = TapeProblem::Kind;
    struct Case {
        std::string what;
        Family family;
        std::vector<std::uint8_t> bytes;
        std::size_t change; // index of the byte changed (xor 0x10), or cut there when `cut`
        bool cut;
        K kind;
        // Damage is reported where it is noticed, which for a changed data byte is the checksum
        // behind it: byte 138 is reported at 139. A cut is reported at the last byte still
        // present, one before the cut. An end mark is compared directly and reported at itself.
        std::size_t at; // index of the byte reported
        // Zero stands for the header. New tapes count blocks of 120 bytes and old ones groups of
        // 8, so the six bytes left over from 30 are group 4.
        int block;
    };
    // New, 300 bytes: 19 header bytes, block 1 at 19..138 and its checksum at
    // 139, block 2 at 140..259 and checksum 260, block 3 at 261..320, then FF FF sum.
    const std::vector<Case> cases{
        {"name byte", Family::New, newCode, 3, false, K::Checksum, 9, 0},
        {"name end", Family::New, newCode, 8, false, K::BadByte, 8, 0},
        {"name checksum", Family::New, newCode, 9, false, K::Checksum, 9, 0},
        {"address", Family::New, newCode, 14, false, K::Checksum, 18, 0},
        {"block 1 data", Family::New, newCode, 138, false, K::Checksum, 139, 1},
        {"block 2 data", Family::New, newCode, 259, false, K::Checksum, 260, 2},
        {"block 2 checksum", Family::New, newCode, 260, false, K::Checksum, 260, 2},
        {"block 3 data", Family::New, newCode, 300, false, K::Checksum, 323, 3},
        {"end mark", Family::New, newCode, 321, false, K::BadByte, 321, 3},
        {"second end mark", Family::New, newCode, 322, false, K::BadByte, 322, 3},
        {"final checksum", Family::New, newCode, 323, false, K::Checksum, 323, 3},
        {"cut in name", Family::New, newCode, 5, true, K::CutShort, 4, 0},
        {"cut in header", Family::New, newCode, 12, true, K::CutShort, 11, 0},
        {"cut in block 2", Family::New, newCode, 200, true, K::CutShort, 199, 2},
        {"cut before final checksum", Family::New, newCode, 323, true, K::CutShort, 322, 3},
        {"unknown type", Family::New, newCode, 0, false, K::UnknownType, 0, 0},
        {"old group 3", Family::Old, oldCode, 19 + 18, false, K::Checksum, 19 + 16 + 2 + 8, 3},
        {"old end mark", Family::Old, oldCode, oldCode.size() - 1, false, K::BadByte,
         oldCode.size() - 1, 4},
        {"old cut in last group", Family::Old, oldCode, oldCode.size() - 3, true, K::CutShort,
         oldCode.size() - 4, 4},
        {"e500 header", Family::E500, e500, 5, false, K::Checksum, 49, 0},
        {"e500 data", Family::E500, e500, 52, false, K::Checksum, 61, 1},
        {"e500 data checksum", Family::E500, e500, 61, false, K::Checksum, 61, 1},
        {"e500 cut in data", Family::E500, e500, 55, true, K::CutShort, 54, 1},
        {"e500 cut in header", Family::E500, e500, 20, true, K::CutShort, 19, 0},
        {"e500 sub-type", Family::E500, e500, 24, false, K::Checksum, 49, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = c.bytes;
        if (c.cut) {
            bytes.resize(c.change);
        } else {
            // The file type gets another change than the rest: 0x76 xor 0x23 is 0x55, which is
            // expected to be an unknown type.
            bytes[c.change] ^= c.change == 0 ? 0x23 : 0x10;
        }
        const DecodedTape decoded = decodeTapeStream(readStream(c.family, bytes));
        EXPECT_FALSE(decoded.file.has_value());
        ASSERT_TRUE(decoded.problem.has_value());
        const TapeProblem& p = *decoded.problem;
        EXPECT_EQ(p.kind, c.kind) << p.reason;
        EXPECT_DOUBLE_EQ(p.seconds, secondsOf(c.at)) << p.reason;
        EXPECT_EQ(p.block, c.block) << p.reason;
        EXPECT_FALSE(p.reason.empty());
        if (c.kind == K::Checksum || c.kind == K::BadByte) {
            ASSERT_TRUE(p.expected.has_value());
            ASSERT_TRUE(p.found.has_value());
            EXPECT_NE(*p.expected, *p.found);
            // The found value is the byte at the reported place, not the one that was changed,
            // unless the two are the same.
            EXPECT_EQ(*p.found, bytes[c.at]);
        }
    }
}

// The first byte settles the outcome and the zeros behind it are not reached. A type is judged
// within its family: 0x76 is machine code for the new family but unknown to the E500.
TEST(TapeDecode, FileTypesNotReadAreNamed) {
    using K = TapeProblem::Kind;
    struct Case {
        Family family;
        std::uint8_t type;
        K kind;
    };
    const std::array<Case, 9> cases{{
        {Family::New, 0x20, K::UnsupportedType},
        {Family::Old, 0x21, K::UnsupportedType},
        {Family::New, 0x74, K::UnsupportedType},
        {Family::New, 0x71, K::UnsupportedType},
        {Family::New, 0x80, K::UnsupportedType},
        {Family::New, 0x00, K::UnknownType},
        {Family::E500, 0x02, K::UnsupportedType},
        {Family::E500, 0x04, K::UnsupportedType},
        {Family::E500, 0x76, K::UnknownType},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const DecodedTape decoded =
            decodeTapeStream(readStream(c.family, {c.type, 0x00, 0x00, 0x00}));
        EXPECT_FALSE(decoded.file.has_value());
        ASSERT_TRUE(decoded.problem.has_value());
        EXPECT_EQ(decoded.problem->kind, c.kind);
        EXPECT_EQ(decoded.problem->found, c.type);
        EXPECT_DOUBLE_EQ(decoded.problem->seconds, secondsOf(0));
    }
    // A stream without segments has no byte to name, so it gets a kind of its own.
    const DecodedTape empty = decodeTapeStream(TapeStream{});
    ASSERT_TRUE(empty.problem.has_value());
    EXPECT_EQ(empty.problem->kind, K::NoFile);
}

TEST(TapeDecode, E500SubTypeOtherThanMachineCodeIsNamedAtItsByte) {
    std::vector<std::uint8_t> bytes = bytesOf(encoded(codeFile(Family::E500, 0xBE000, "AB")));
    bytes[24] = 0x01; // BASIC
    // The value 0x01 has one set bit more than the 0x00 it replaces. Without this step the header
    // checksum would fail first, at byte 49, and the sub-type would not be looked at.
    bytes[49] += 1;   // the header's bit count follows
    const DecodedTape decoded = decodeTapeStream(readStream(Family::E500, bytes));
    EXPECT_FALSE(decoded.file.has_value());
    ASSERT_TRUE(decoded.problem.has_value());
    EXPECT_EQ(decoded.problem->kind, TapeProblem::Kind::UnsupportedType) << decoded.problem->reason;
    EXPECT_DOUBLE_EQ(decoded.problem->seconds, secondsOf(24));
    EXPECT_EQ(decoded.problem->found, 0x01);
}

// Machine code of the new and extended families starts with the same type, so there the stream's
// family decides between the two. In the other cases the type overrules it: a new tape in a stream
// marked Old is read as New.
TEST(TapeDecode, FamilyComesFromTheFileType) {
    struct Case {
        Family stream;
        Family written;
        Family read;
    };
    const std::array<Case, 4> cases{{
        {Family::Old, Family::New, Family::New},
        {Family::Extended, Family::New, Family::Extended},
        {Family::New, Family::Old, Family::Old},
        {Family::Extended, Family::Old, Family::Old},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stream));
        const TapeFile file = codeFile(c.written, 0x3000, pattern(5));
        const DecodedTape decoded = decodeTapeStream(readStream(c.stream, bytesOf(encoded(file))));
        ASSERT_TRUE(decoded.file.has_value());
        EXPECT_EQ(decoded.file->family, c.read);
        EXPECT_EQ(decoded.file->bytes, file.bytes);
    }
}

TEST(TapeDecode, BytesAfterTheFileAreReportedNotTaken) {
    std::vector<std::uint8_t> bytes = bytesOf(encoded(codeFile(Family::New, 0x3000, "AB")));
    // The extra byte looks like the start of another machine-code file, yet it leads to a warning
    // and does not spoil the first file.
    bytes.push_back(0x76);
    const DecodedTape decoded = decodeTapeStream(readStream(Family::New, bytes));
    ASSERT_TRUE(decoded.file.has_value());
    EXPECT_EQ(decoded.file->bytes, "AB");
    EXPECT_EQ(decoded.warnings.size(), 1u);
}

TEST(TapeDecode, ABasicLineCutByItsLengthIsRefused) {
    std::vector<std::uint8_t> bytes = parseHexBytes(std::string(kHelloTap));
    // Byte 12 is the length of the first record, after ten header bytes and the line number. With
    // 12 instead of 13 the record would end on the letter D, 0x44. The last checksum no longer
    // fits either, but the line end is met before it.
    bytes[12] = 0x0C; // line 1 claims one byte less: its last byte is no 0x0D
    const DecodedTape decoded = decodeTapeStream(readStream(Family::New, bytes));
    EXPECT_FALSE(decoded.file.has_value());
    ASSERT_TRUE(decoded.problem.has_value());
    EXPECT_EQ(decoded.problem->kind, TapeProblem::Kind::BadByte);
    EXPECT_EQ(decoded.problem->block, 1);
}

TEST(TapeEncode, WhatCannotGoOnTapeIsRefused) {
    const auto basic = [](Family family, std::string bytes) {
        TapeFile file;
        file.kind = TapeFile::Kind::Basic;
        file.family = family;
        file.bytes = std::move(bytes);
        return file;
    };
    const std::string line("\x00\x0A\x02\x41\x0D", 5);
    struct Case {
        std::string what;
        TapeFile file;
        bool ok;
    };
    TapeFile entry = codeFile(Family::E500, 0x1000, "A");
    entry.entryAddress = 0x1000000;
    // Limits apply to the last address used, not the one after it: two bytes at 0xFFFE end on
    // 0xFFFF and fit, at 0xFFFF they do not. A full 65536 bytes fit because the length is stored
    // less one. The E500 allows 24 bits instead of 16. BASIC must consist of whole records, so a
    // length of 5 with two bytes left is refused.
    const std::vector<Case> cases{
        {"empty", codeFile(Family::New, 0x1000, ""), false},
        {"64 KB", codeFile(Family::New, 0, std::string(65536, 'A')), true},
        {"past 64 KB", codeFile(Family::New, 0, std::string(65537, 'A')), false},
        {"up to 0xFFFF", codeFile(Family::Old, 0xFFFE, "AB"), true},
        {"past 0xFFFF", codeFile(Family::New, 0xFFFF, "AB"), false},
        {"start past 0xFFFF", codeFile(Family::Extended, 0x10000, "A"), false},
        {"E500 24 bits", codeFile(Family::E500, 0xFFFFFE, "AB"), true},
        {"E500 past 24 bits", codeFile(Family::E500, 0xFFFFFF, "AB"), false},
        {"E500 entry", entry, false},
        {"BASIC new", basic(Family::New, line), true},
        {"BASIC extended", basic(Family::Extended, line + line), true},
        {"BASIC old", basic(Family::Old, line), false},
        {"BASIC E500", basic(Family::E500, line), false},
        {"BASIC not records", basic(Family::New, std::string("\x00\x0A\x05\x41\x0D", 5)), false},
        {"BASIC empty", basic(Family::New, ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EncodedTape result = encodeTapeFile(c.file);
        EXPECT_EQ(result.stream.has_value(), c.ok) << result.problem;
        // Stream and problem exclude each other: a refusal has a reason and no stream, a success
        // the opposite.
        EXPECT_EQ(result.problem.empty(), c.ok);
        if (c.ok) {
            expectSameFile(c.file, decodeTapeStream(*result.stream));
        }
    }
    // NaN has its own case because it compares false with both limits, so a test for too small or
    // too large alone would let it through.
    for (const double seconds : {-1.0, 61.0, std::nan("")}) {
        SCOPED_TRACE(seconds);
        FormatOptions options;
        options.leadInSeconds = seconds;
        EXPECT_FALSE(encodeTapeFile(codeFile(Family::New, 0, "A"), options).problem.empty());
    }
    FormatOptions noStop;
    // The second stop-bit count is zero here, which is refused although the first is valid.
    noStop.dataStopBits = {1, 0};
    EXPECT_FALSE(encodeTapeFile(codeFile(Family::New, 0, "A"), noStop).problem.empty());
}

TEST(TapeBasicImage, ImageBytesToTapeAndBack) {
    // Builds the 16 header bytes and the FF that stands before the first line.
    const std::string header = [] {
        std::string h(16, '\0');
        h[0] = '\xFF';
        h[1] = '\x2F';
        h[4] = '\x21';
        h[15] = '\x0F';
        return h + '\xFF';
    }();
    const std::string line1("\x00\x0A\x02\x41\x0D", 5);
    const std::string line3400("\x0D\x48\x03\x0D\x0D\x0D", 6); // a record of 0x0D bytes
    struct Case {
        std::string what;
        std::string image;
        std::optional<std::string> bytes;
    };
    // Bytes of 0x0D count as empty lines only where they trail the records. Thirty-two of them
    // before another line are two records instead: line number 0x0D0D, length 13 and 13 bytes, 16
    // in all. An image without lines gives an empty string, which is different from no value, the
    // answer for an image that cannot be read as BASIC.
    const std::vector<Case> cases{
        {"one line", header + line1 + "\xFF", line1},
        {"trailing empty lines", header + line1 + "\r\r\xFF", line1},
        {"line of 0x0D bytes", header + line1 + line3400 + "\r\xFF", line1 + line3400},
        {"records all of 0x0D", header + std::string(32, '\r') + line1 + "\xFF",
         std::string(32, '\r') + line1},
        {"no lines", header + "\xFF", std::string()},
        {"no end byte", header + line1, std::nullopt},
        {"broken record", header + std::string("\x00\x0A\x09\x41\x0D\xFF", 6), std::nullopt},
        {"machine code", std::string("\xFF\x2F\x00\x00\x10", 5) + std::string(11, '\0') + "A",
         std::nullopt},
        {"too short", "\xFF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = basicBytesFromImage(c.image);
        EXPECT_EQ(bytes, c.bytes);
        if (bytes) {
            // The way back adds just the end byte, so trailing empty lines dropped earlier do not
            // return.
            EXPECT_EQ(basicImageBody(*bytes), *bytes + "\xFF");
        }
    }
}

} // namespace
} // namespace kx::tape
