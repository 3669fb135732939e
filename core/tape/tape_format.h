#pragma once

// The file layout on tape: which tape bytes a machine-code program or a BASIC
// program becomes (file type, name block, header, data blocks with their
// checksums, end marks), and the way back with every checksum checked.

#include "tape/tape_stream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::tape {

// The family of a model identifier: "1245", "1251" (Old); "1260", "1350",
// "1401", "1402", "1403", "1421", "1450" (New); "1360", "1475" (Extended);
// "E500". None for anything else.
std::optional<Family> familyOfModel(std::string_view model);

// The longest name each family keeps; longer names are cut (with a warning).
inline constexpr std::size_t kNameLength = 7;
inline constexpr std::size_t kE500NameLength = 8;

// Fixed bytes of the layout (tape-byte values).
inline constexpr std::uint8_t kTypeOldCode = 0x26; // old family, machine code
inline constexpr std::uint8_t kTypeCode = 0x76;    // new and extended, machine code
inline constexpr std::uint8_t kTypeNewBasic = 0x70;
inline constexpr std::uint8_t kTypeExtendedBasic = 0x72;
inline constexpr std::uint8_t kNameEnd = 0x5F;
inline constexpr std::uint8_t kEndMark = 0xFF;    // new and extended: two of them
inline constexpr std::uint8_t kOldEndMark = 0xF0; // old family
inline constexpr std::size_t kBlockSize = 120;    // new and extended: a checksum after each
inline constexpr std::size_t kOldGroup = 8;       // old: a checksum after each group
inline constexpr std::size_t kOldSumReset = 80;   // old: the running sum restarts here
inline constexpr std::uint8_t kE500TypeBinary = 0x01;
inline constexpr std::size_t kE500HeaderSize = 48;
inline constexpr std::uint32_t kE500NoEntry = 0xFFFFFF;

// One file as it travels on tape.
struct TapeFile {
    enum class Kind { MachineCode, Basic };
    Kind kind = Kind::MachineCode;
    Family family = Family::New;
    std::string name;
    // Machine code: where the bytes go (16 bits; the E500: 24 bits). Unused for BASIC.
    std::uint32_t startAddress = 0;
    // The E500's auto-start address; none = no auto-start. Ignored elsewhere.
    std::optional<std::uint32_t> entryAddress;
    // Machine code: the program bytes as they lie in memory.
    // BASIC: the program's line records as the machine holds them, one after
    // the other: line number high, low, a length byte (body bytes + 1), the
    // tokenized body, 0x0D. This is exactly the part of a BASIC image (see
    // basic/sbx_image.h) between the header's closing 0xFF and the image's
    // end byte 0xFF, without the 0x0D bytes of trailing empty lines; see
    // basicBytesFromImage and basicImageBody. The tape's end mark is not
    // part of it.
    std::string bytes;
};

// "1" bits after the first and after the second nibble of a 4 kHz-family byte.
struct StopBits {
    std::uint8_t first = 1;
    std::uint8_t second = 2;
};

// Choices of the layout. The writers in use differ on some points; each
// default is the variant with the better support (and loads on the machines).
struct FormatOptions {
    // The "1" tone before the first byte (4 kHz families: 500 bits a second).
    double leadInSeconds = 0.5;
    // New and extended families, data ending exactly on a 120-byte block:
    // false leaves out the block's checksum before the end mark (the final
    // checksum then covers the whole block and the first 0xFF), as the
    // machine itself writes; true puts it in (the final checksum then covers
    // only the 0xFF).
    bool checksumBeforeEndOnBoundary = false;
    // New and extended families: file type, name and header bytes, and the
    // data part (data bytes, their checksums, the end marks).
    StopBits headerStopBits{1, 5};
    StopBits dataStopBits{1, 2};
    // Old family: every byte.
    StopBits oldStopBits{4, 5};
    // "1" bits after the last byte, before the signal rests; the extended
    // family gets `extendedExtraEndBits` more (harmless idle bits to a reader).
    std::size_t endBits = 2;
    std::size_t extendedExtraEndBits = 9;
    // Quiet after the end bits, so that a recording does not stop on the last edge.
    double endSilenceSeconds = 0.0625;
    // Names in capitals: always for the old family; for some new-family
    // models (formatOptionsFor sets it).
    bool upperCaseName = false;
    // The E500's block intros: silence, a "0" tone, then 40 "1" / 40 "0" /
    // one "1" (header) or 20 / 20 / one (data); after each block a short
    // "0" tone that ends it.
    double e500SilenceBeforeHeader = 3.1;
    double e500HeaderSyncSeconds = 2.125;
    double e500SilenceBeforeData = 2.125;
    double e500DataSyncSeconds = 2.5;
    double e500EndSilence = 0.25;
    std::size_t e500BlockEndZeroBits = 30;
};

// The default options for a model: names in capitals for the old family and
// the PC-1401, 1402 and 1421.
FormatOptions formatOptionsFor(std::string_view model);

// A tape stream, or why the file cannot go on tape. `warnings` says what was
// changed to make it fit (a name cut short, characters replaced).
struct EncodedTape {
    std::optional<TapeStream> stream;
    std::string problem; // empty when `stream` is there
    std::vector<std::string> warnings;
};

EncodedTape encodeTapeFile(const TapeFile& file, const FormatOptions& options = {});

// Where and why a tape could not be read.
struct TapeProblem {
    enum class Kind {
        NoFile,          // no byte at all
        UnknownType,     // a file type byte no machine writes
        UnsupportedType, // a known file type this program does not read (data, password BASIC...)
        Checksum,        // a checksum that does not match: `expected` and `found`
        BadByte,         // a fixed byte (name end, end mark) that is something else
        CutShort,        // the stream ends inside the file
    };
    Kind kind = Kind::NoFile;
    // The failing byte's place in the recording (for a stream cut short: its last byte's).
    double seconds = 0;
    // 0: the file type, name and header; from 1: the data blocks (120 bytes
    // each; the old family's 8-byte groups; the E500's one data block).
    int block = 0;
    std::string reason;
    std::optional<std::uint8_t> expected;
    std::optional<std::uint8_t> found;
};

// The file, or the problem. Bytes that failed a check are never returned.
struct DecodedTape {
    std::optional<TapeFile> file;
    std::optional<TapeProblem> problem;
    std::vector<std::string> warnings;
};

// Reads the bytes of all Bytes segments in order (silences and tones are
// where the signal layer found them; they carry no data). Any stop-bit
// count is accepted. A 4 kHz stream's family comes from its file type byte
// (0x26 old, 0x70 new, 0x72 extended; 0x76 keeps the stream's New or
// Extended). Both variants at a final 120-byte boundary are accepted.
DecodedTape decodeTapeStream(const TapeStream& stream);

// The pieces of the layout, for tests and for the text form.
std::uint8_t swapNibbles(std::uint8_t value);
// The running checksum of the 4 kHz families, one tape byte added.
std::uint8_t addToChecksum(std::uint8_t sum, std::uint8_t value);
// The old family's character code of an ASCII character (after upper-casing);
// none for a character it has no code for.
std::optional<std::uint8_t> oldCharacterCode(char c);
// The character of an old-family code; none for a code outside the table.
std::optional<char> charOfOldCode(std::uint8_t code);
// The stop bits the layout writes for a family's data bytes (E500: unused).
StopBits defaultDataStopBits(Family family, const FormatOptions& options = {});

// The end of the BASIC line record that starts at `at` of `bytes`, when a
// whole one does: a line number whose high byte is not 0xFF, a length byte
// of at least 1, and the record's last byte (the length byte's last) 0x0D.
std::optional<std::size_t> basicRecordEnd(std::string_view bytes, std::size_t at);

// The tape's BASIC bytes of an image made by writeBasicImage (header, its
// closing 0xFF, records, 0x0D of trailing empty lines, 0xFF). None when the
// image is no BASIC image or its records do not follow one another.
std::optional<std::string> basicBytesFromImage(std::string_view image);
// The tape's BASIC bytes followed by the end byte 0xFF: a body without
// header that decodeImageChecked(headerlessBasicHeader(), false, ...) reads.
std::string basicImageBody(std::string_view basicBytes);

} // namespace kx::tape
