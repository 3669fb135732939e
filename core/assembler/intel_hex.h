#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Intel HEX: machine code as text records, the exchange format of most
// other tool chains. A record is ':', then hexadecimal byte pairs: the count
// of data bytes, a 16-bit address, the record type, the data and a checksum
// that makes all the record's bytes add up to 0 modulo 256.

// Data bytes in each record the writer makes.
inline constexpr std::size_t kIntelHexRecordBytes = 16;

// The pocket computers address 16 bits: no byte of a file they load may lie
// at this address or beyond.
inline constexpr std::uint32_t kIntelHexAddressLimit = 0x10000;

// A run of bytes and the address of its first byte.
struct HexSegment {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const HexSegment&) const = default;
};

// The records for the segments, in their order, without line breaks: data
// records of up to 16 bytes from each segment's own address on, an
// extended linear address record (type 04) only before a record whose
// address needs more than 16 bits, and the end-of-file record
// ":00000001FF" last. Digits are upper-case. A record never runs across a
// 64 KB boundary, so every byte's address is the record's.
std::vector<std::string> intelHexLines(std::span<const HexSegment> segments);
// The records for code loaded at `start`.
std::vector<std::string> intelHexLines(std::uint32_t start, std::span<const std::uint8_t> code);

// Whether a text is read as Intel HEX: its first line that is not blank
// starts with ':' (blanks before it are allowed). A code list or a source
// never does.
bool looksLikeIntelHex(std::string_view text);

// Why a file cannot be read: the line (from 1) and what is wrong with it.
struct IntelHexError {
    std::size_t line = 0;
    std::string what;
    // "line 7: checksum is 3C, the record's bytes need 3D"
    std::string message() const;
};

struct IntelHexFile {
    // The data, in address order; bytes at consecutive addresses form one
    // segment whatever records they came in. Empty when `error` is set.
    std::vector<HexSegment> segments;
    // The start address of a start record (type 03 as segment * 16 + offset,
    // type 05 as given), when the file has one.
    std::optional<std::uint32_t> entry;
    std::optional<IntelHexError> error;
};

// Reads an Intel HEX text. Lines may end in LF or CR LF, have blanks before
// and after, and use lower-case digits; blank lines are skipped. Record
// types 00 (data), 01 (end of file), 02 (extended segment address), 03
// (start segment address), 04 (extended linear address) and 05 (start
// linear address) are known. Refused, with the line: a line that is no
// record, a non-hexadecimal character, an odd number of digits, a record
// shorter than its byte count says or longer, a wrong checksum, an unknown
// record type, an address record of the wrong size, data past 64 KB,
// a byte given twice with different values, anything after the end-of-file
// record, and a file that ends without one (it may have been cut short).
IntelHexFile readIntelHex(std::string_view text);

} // namespace kx
