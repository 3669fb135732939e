/*
 * Checks the Intel HEX writer and reader against records with known digits and against each other.
 * intelHexLines turns a start address with bytes, or a list of segments, into record lines;
 * readIntelHex turns text back into segments, an optional entry address and an optional error. The
 * reader's result is all or nothing: a refused file gives a line and message but neither segments
 * nor entry. Tests therefore look at the error first and only then at the data.
 */
#include "assembler/intel_hex.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

// The values wrap after 255, so long blocks repeat every 256 bytes; a different first value keeps
// neighbouring blocks apart.
std::vector<std::uint8_t> counting(std::size_t size, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Records checked digit by digit against lines worked out by hand: the
// checksum is the two's complement of the sum of the record's other bytes.
TEST(IntelHexWriter, RecordsAndChecksums) {
    struct Case {
        const char* name;
        std::uint32_t start;
        std::vector<std::uint8_t> code;
        std::vector<std::string> lines;
    };
    // For the three bytes at 4000h the sum is 03 + 40 + 00 + 00 + 02 + 05 + 37 = 81h, and 100h -
    // 81h gives the checksum 7F. From FFF8h only 8 bytes fit below the boundary; the address
    // record then sets the upper half to 0001 and the last 2 bytes start again at offset 0000.
    const std::array cases = {
        Case{"empty code gives only the end record", 0x4000, {}, {":00000001FF"}},
        Case{"three bytes at the assembly's start",
             0x4000,
             {0x02, 0x05, 0x37},
             {":034000000205377F", ":00000001FF"}},
        Case{"the widely published sixteen-byte record",
             0x0100,
             {0x21, 0x46, 0x01, 0x36, 0x01, 0x21, 0x47, 0x01, 0x36, 0x00, 0x7E, 0xFE, 0x09, 0xD2,
              0x19, 0x01},
             {":10010000214601360121470136007EFE09D2190140", ":00000001FF"}},
        Case{"seventeen bytes: a full record, then one from start + 16",
             0x8000,
             counting(17),
             {":10800000000102030405060708090A0B0C0D0E0FF8", ":01801000105F", ":00000001FF"}},
        Case{"a record stops at the 64 KB boundary; the rest follows an address record",
             0xFFF8,
             std::vector<std::uint8_t>(10, 0xAA),
             {":08FFF800AAAAAAAAAAAAAAAAB1", ":020000040001F9", ":02000000AAAAAA", ":00000001FF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(intelHexLines(c.start, c.code), c.lines);
    }
}

// A pocket computer's addresses fit in 16 bits: no address record, ever,
// and every byte is in a record of at most 16.
TEST(IntelHexWriter, WholeMemoryNeedsNoAddressRecord) {
    const std::vector<std::uint8_t> code = counting(0x10000, 7);
    const std::vector<std::string> lines = intelHexLines(0, code);
    // 65536 / 16 = 4096 data records, plus the end record.
    ASSERT_EQ(lines.size(), 0x10000 / 16 + 1);
    // The bound leaves out the last line, which is the end record and has neither 16 bytes nor
    // type 00.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].substr(0, 3), ":10") << i;
        // After the colon come two digits of count and four of address, so the type stands at
        // index 7.
        ASSERT_EQ(lines[i].substr(7, 2), "00") << i;
    }
    // Only the first and the last data record are read back. The gap between them must give two
    // segments, the second at 4095 * 16 = FFF0h.
    const IntelHexFile back = readIntelHex(lines[0] + "\n" + lines[4095] + "\n" + lines.back());
    ASSERT_FALSE(back.error) << back.error->message();
    ASSERT_EQ(back.segments.size(), 2u);
    EXPECT_EQ(back.segments[1].address, 0xFFF0u);
    EXPECT_EQ(back.segments[1].bytes, std::vector<std::uint8_t>(code.end() - 16, code.end()));
}

TEST(IntelHexWriter, ReadBackGivesTheSegments) {
    // 33 bytes take three records, which the reader has to join again into one segment. The block
    // at FFF0h ends exactly at the 64 KB limit and must still be accepted. The segments of a row
    // are in ascending order with gaps between them, as the reader returns them; touching ones
    // would come back joined.
    const std::vector<std::vector<HexSegment>> cases = {
        {},
        {{0x4000, {1}}},
        {{0, counting(33)}, {0x4000, counting(16, 200)}, {0xFFF0, counting(16, 50)}},
        {{0x8000, counting(1000)}, {0x9000, {0xFF, 0x00}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::string text;
        for (const std::string& line : intelHexLines(cases[i])) {
            text += line + "\r\n";
        }
        const IntelHexFile back = readIntelHex(text);
        ASSERT_FALSE(back.error) << back.error->message();
        EXPECT_EQ(back.segments, cases[i]);
        // The writer is given no entry address, so the text must not contain one.
        EXPECT_FALSE(back.entry);
    }
}

TEST(IntelHexReader, RecognisedByTheFirstLineThatIsNotBlank) {
    // Only the first line with text decides: a colon on the line after ORG does not make the file
    // Intel HEX.
    const std::array<std::pair<std::string_view, bool>, 6> cases = {{
        {":00000001FF\n", true},
        {"\r\n  \t:00000001FF", true},
        {"", false},
        {"  \n\n", false},
        {"58\n1\n", false},
        {"ORG 16384\n:x", false},
    }};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(looksLikeIntelHex(text), expected);
    }
}

// Files as other tool chains write them.
TEST(IntelHexReader, ReadsForeignFiles) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<HexSegment> segments;
        std::optional<std::uint32_t> entry;
    };
    // A segment value counts in units of 16 bytes: 0800h * 16 + 0010h = 8010h. Segments come out
    // sorted by address, whatever the order of the records. In the overlap row 000Eh to 0011h and
    // 0010h to 0013h share two equal bytes and give one segment of six. After a segment record,
    // even one of 0, the offset wraps: three bytes from FFFEh end at 0000h.
    const std::array cases = {
        Case{"gaps between records, lower-case digits, CR LF",
             ":034000000205377F\r\n:02401000aabb49\r\n:00000001ff\r\n",
             {{0x4000, {0x02, 0x05, 0x37}}, {0x4010, {0xAA, 0xBB}}},
             {}},
        Case{"blanks around records and blank lines between them",
             "\n  :0100000001FE  \n\n\t:0100010002FC\t\n  :00000001FF\n\n",
             {{0x0000, {0x01, 0x02}}},
             {}},
        Case{"records out of order join where they meet; a byte given twice alike is kept",
             ":01801000105F\n:10800000000102030405060708090A0B0C0D0E0FF8\n"
             ":0100000001FE\n:0100000001FE\n:00000001FF\n",
             {{0x0000, {0x01}}, {0x8000, counting(17)}},
             {}},
        Case{"an extended segment address moves the data",
             ":020000020800F4\n:03001000010203E7\n:00000001FF\n",
             {{0x8010, {1, 2, 3}}},
             {}},
        Case{"an extended linear address of 0 keeps 16-bit addresses",
             ":020000040000FA\n:03001000010203E7\n:00000001FF\n",
             {{0x0010, {1, 2, 3}}},
             {}},
        Case{"a start linear address record gives the entry",
             ":03001000010203E7\n:040000050000800077\n:00000001FF\n",
             {{0x0010, {1, 2, 3}}},
             0x8000},
        Case{"a start segment address record gives segment * 16 + offset",
             ":0400000300004000B9\n:03001000010203E7\n:00000001FF",
             {{0x0010, {1, 2, 3}}},
             0x4000},
        Case{"records that overlap with the same bytes join",
             ":0400100001020304E2\n:04000E00AABB010286\n:00000001FF\n",
             {{0x000E, {0xAA, 0xBB, 1, 2, 3, 4}}},
             {}},
        Case{"in a segment an offset wraps at 64 KB",
             ":020000020000FC\n:03FFFE00010203FA\n:00000001FF\n",
             {{0x0000, {3}}, {0xFFFE, {1, 2}}},
             {}},
        Case{"only the end record", ":00000001FF", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntelHexFile file = readIntelHex(c.text);
        ASSERT_FALSE(file.error) << file.error->message();
        EXPECT_EQ(file.segments, c.segments);
        // Most rows expect no entry, so an address made up by the reader fails here too.
        EXPECT_EQ(file.entry, c.entry);
    }
}

TEST(IntelHexReader, RefusesBadRecordsWithTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
        std::string message;
    };
    const std::array cases = {
        Case{"checksum", ":0100000001FE\n:03000000010203F8\n:00000001FF\n", 2,
             "line 2: checksum is F8, the record's bytes need F7"},
        Case{"checksum of lower-case digits", ":03000000010203f8\n:00000001FF\n", 1,
             "line 1: checksum is F8, the record's bytes need F7"},
        Case{"truncated record", ":0100000001FE\r\n\r\n:1000000001020304\r\n", 3,
             "line 3: the record is cut short: its count says 16 data bytes, it holds 3"},
        Case{"shorter than any record", ":0000\n", 1,
             "line 1: the record is cut short: 2 bytes, a record has at least 5 (count, "
             "address, type and checksum)"},
        Case{"longer than its count", ":01000000AABB00\n:00000001FF\n", 1,
             "line 1: the record is longer than its count says: 1 data bytes, it holds 2"},
        Case{"odd number of digits", ":0100000001F\n:00000001FF\n", 1,
             "line 1: the record has an odd number of hexadecimal digits (11), a byte takes "
             "two"},
        Case{"non-hex character", ":01000000G1FE\n:00000001FF\n", 1,
             "line 1: 'G' at column 10 is not a hexadecimal digit"},
        Case{"unknown record type", ":00000006FA\n:00000001FF\n", 1,
             "line 1: unknown record type 06 (known: 00 to 05)"},
        Case{"data after the end record", ":00000001FF\n\n:0100000001FE\n", 3,
             "line 3: text after the end-of-file record of line 1"},
        Case{"past 64 KB through an address record",
             ":020000040001F9\n:0100000001FE\n:00000001FF\n", 2,
             "line 2: data at address 010000h, past the 64 KB a pocket computer addresses"},
        Case{"past 64 KB at the end of a record", ":02FFFF00AABB9B\n:00000001FF\n", 1,
             "line 1: data at address 010000h, past the 64 KB a pocket computer addresses"},
        Case{"a byte given twice with different values",
             ":0100000001FE\n:0100000002FD\n:00000001FF\n", 2,
             "line 2: the byte at address 0000h is 02 here but 01 in line 1"},
        Case{"a byte changed where records overlap in part",
             ":0400100001020304E2\n:04000E00AABB010286\n:020012000309E0\n:00000001FF\n", 3,
             "line 3: the byte at address 0013h is 09 here but 04 in line 1"},
        Case{"a linear address near 4 GB does not wrap", ":02000004FFFFFC\n:02FFFF00AABB9B\n", 2,
             "line 2: data at address FFFFFFFFh, past the 64 KB a pocket computer addresses"},
        Case{"without a segment the same record runs past 64 KB",
             ":03FFFE00010203FA\n:00000001FF\n", 1,
             "line 1: data at address 010000h, past the 64 KB a pocket computer addresses"},
        Case{"no end record", ":0100000001FE\n:0100010002FC\n\n", 2,
             "line 2: the file ends after this record without the end-of-file record "
             ":00000001FF; it may have been cut short"},
        Case{"a line that is no record", ":0100000001FE\n16\n:00000001FF\n", 2,
             "line 2: not a record: a record starts with ':'"},
        Case{"an end record with data", ":01000001AA54\n", 1,
             "line 1: an end-of-file record holds 0 data bytes, this one 1"},
        Case{"an address record of the wrong size", ":0100000400FB\n:00000001FF\n", 1,
             "line 1: an extended linear address record holds 2 data bytes, this one 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntelHexFile file = readIntelHex(c.text);
        // Ends the test when the text was accepted, because the next lines dereference the error.
        ASSERT_TRUE(file.error);
        EXPECT_EQ(file.error->line, c.line);
        EXPECT_EQ(file.error->message(), c.message);
        // Several rows have good records before the bad one; their bytes must not be handed out
        // with the error.
        EXPECT_TRUE(file.segments.empty());
        EXPECT_FALSE(file.entry);
    }
}

} // namespace
} // namespace kx
