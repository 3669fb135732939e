/*
 * Writes memory segments as Intel HEX records and reads such text back into segments. Writing cuts
 * the bytes into short records and adds an address record when the upper 16 address bits change.
 * Reading takes the text line by line: each record is decoded and checked, then applied to a
 * Reader, which keeps the current base address and the bytes stored so far. The first error stops
 * the reading and is returned with its line number. Only when the whole text has been accepted are
 * the stored runs joined into segments.
 */
#include "assembler/intel_hex.h"

#include "text/ascii.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <utility>

namespace kx {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The writer makes types 00, 01 and 04 only; the reader takes all six.
constexpr std::uint8_t kTypeData = 0x00;
constexpr std::uint8_t kTypeEnd = 0x01;
constexpr std::uint8_t kTypeSegment = 0x02;
constexpr std::uint8_t kTypeStartSegment = 0x03;
constexpr std::uint8_t kTypeLinear = 0x04;
constexpr std::uint8_t kTypeStartLinear = 0x05;

// Count, two address bytes, type and checksum: a record without data.
constexpr std::size_t kRecordOverhead = 5;

void appendByte(std::string& line, std::uint8_t byte) {
    line += kDigits[byte >> 4];
    line += kDigits[byte & 0x0F];
}

std::string hexByte(std::uint8_t byte) {
    std::string text;
    appendByte(text, byte);
    return text;
}

// At least four digits, then six or eight as the address grows: 0x12345 becomes "012345".
std::string hexAddress(std::uint32_t address) {
    std::string text;
    if (address > 0xFFFFFF) {
        appendByte(text, static_cast<std::uint8_t>(address >> 24));
    }
    if (address > 0xFFFF) {
        appendByte(text, static_cast<std::uint8_t>(address >> 16));
    }
    appendByte(text, static_cast<std::uint8_t>(address >> 8));
    appendByte(text, static_cast<std::uint8_t>(address));
    return text;
}

// One record: count, address, type, data and the checksum that makes the
// sum of all its bytes 0.
std::string record(std::uint16_t address, std::uint8_t type, std::span<const std::uint8_t> data) {
    std::string line = ":";
    // The count is a single byte, so the data may hold at most 255 bytes.
    const std::array<std::uint8_t, 4> head = {static_cast<std::uint8_t>(data.size()),
                                              static_cast<std::uint8_t>(address >> 8),
                                              static_cast<std::uint8_t>(address), type};
    unsigned sum = 0;
    for (const std::uint8_t byte : head) {
        appendByte(line, byte);
        sum += byte;
    }
    for (const std::uint8_t byte : data) {
        appendByte(line, byte);
        sum += byte;
    }
    // Negating the unsigned sum and keeping the low byte gives what is missing to a multiple of
    // 256: the end record 00 00 00 01 sums to 1 and gets FF.
    appendByte(line, static_cast<std::uint8_t>(-sum & 0xFF));
    return line;
}

// The line feed is absent because lines are already split at it; the carriage return is here so
// that CR LF endings are trimmed away.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view line) {
    return trimmedBy(line, isBlank);
}

// A character as it can be shown in a message.
std::string shownChar(char c) {
    // Plain char may be signed, so the range test needs the unsigned value. A space or a quote
    // mark is shown by its code, as in "the byte 20h".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F && c != '\'') {
        return std::string("'") + c + "'";
    }
    return "the byte " + hexByte(byte) + "h";
}

// The state of one reading. For each line decode() must succeed before take() is called, since
// take() indexes the bytes without checking; collectSegments() comes last and once, because it
// moves the bytes out of the runs.
struct Reader {
    IntelHexFile file;
    // The bytes stored so far as runs that do not overlap, by first address,
    // each with the line that gave it: a later record may repeat a byte but
    // not change it, and the message names the line that gave it first.
    struct Run {
        // One past the run's last address, so bytes.size() equals end minus the map key.
        std::uint32_t end = 0;
        std::size_t line = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::map<std::uint32_t, Run> runs;
    bool segmentMode = false; // offsets wrap inside their 64 KB segment
    // Added to the 16-bit offset of each data record; it stays in force until the next address
    // record.
    std::uint32_t base = 0;

    // Returns false so that a check can report and give up in one statement. A second call would
    // replace the first error, so callers stop after a failure.
    bool fail(std::size_t line, std::string what) {
        file.error = IntelHexError{line, std::move(what)};
        return false;
    }

    // The record's bytes, from the digits after ':'.
    bool decode(std::size_t number, std::string_view digits, std::vector<std::uint8_t>& bytes) {
        // Checked before the digit count, so a stray character is named itself instead of showing
        // up as an odd number of digits.
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (hexDigitValue(digits[i]) < 0) {
                // The colon is column 1, so index 0 of the digits is column 2.
                return fail(number, shownChar(digits[i]) + " at column " + std::to_string(i + 2) +
                                        " is not a hexadecimal digit");
            }
        }
        if (digits.size() % 2 != 0) {
            return fail(number, "the record has an odd number of hexadecimal digits (" +
                                    std::to_string(digits.size()) + "), a byte takes two");
        }
        bytes.clear();
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(hexDigitValue(digits[i]) * 16 +
                                                      hexDigitValue(digits[i + 1])));
        }
        // This must come before the count is read: bytes[0] needs a byte, and the subtraction
        // below would wrap on a shorter record.
        if (bytes.size() < kRecordOverhead) {
            return fail(number, "the record is cut short: " + std::to_string(bytes.size()) +
                                    " bytes, a record has at least 5 (count, address, type "
                                    "and checksum)");
        }
        const std::size_t count = bytes[0];
        // For 01 0000 00 41 BE there are 6 bytes, so 1 data byte is held, which matches the count
        // of 1.
        const std::size_t held = bytes.size() - kRecordOverhead;
        if (held < count) {
            return fail(number, "the record is cut short: its count says " + std::to_string(count) +
                                    " data bytes, it holds " + std::to_string(held));
        }
        if (held > count) {
            return fail(number,
                        "the record is longer than its count says: " + std::to_string(count) +
                            " data bytes, it holds " + std::to_string(held));
        }
        unsigned sum = 0;
        // The loop leaves out the last byte, which is the checksum itself.
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            sum += bytes[i];
        }
        const auto needed = static_cast<std::uint8_t>(-sum & 0xFF);
        if (bytes.back() != needed) {
            return fail(number, "checksum is " + hexByte(bytes.back()) +
                                    ", the record's bytes need " + hexByte(needed));
        }
        return true;
    }

    // Guards the record types with a fixed data size, so that take() can index their data bytes
    // directly.
    bool sized(std::size_t number, std::size_t count, std::size_t wanted, const char* kind) {
        if (count == wanted) {
            return true;
        }
        return fail(number, std::string("an ") + kind + " record holds " + std::to_string(wanted) +
                                " data bytes, this one " + std::to_string(count));
    }

    // The record's bytes from `start` on, none of them wrapping: compared
    // with what is stored where they overlap, stored where nothing is.
    bool place(std::size_t number, std::uint32_t start, std::span<const std::uint8_t> data) {
        // This cannot overflow, because store() has already refused data that reaches past the
        // address limit.
        const auto end = start + static_cast<std::uint32_t>(data.size());
        // upper_bound skips a run that begins at or before start, yet that run may still cover it.
        // With 0x100 to 0x10F stored and a record from 0x108, the step back finds the run.
        auto it = runs.upper_bound(start);
        if (it != runs.begin() && std::prev(it)->second.end > start) {
            --it;
        }
        // Gaps are gathered first and stored after the walk, so a conflict leaves the runs
        // unchanged by this piece and the map does not grow while it is being walked.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;
        // The first address of the record not yet known to be covered by a run.
        std::uint32_t cursor = start;
        for (; it != runs.end() && it->first < end; ++it) {
            const Run& run = it->second;
            for (std::uint32_t address = std::max(start, it->first);
                 address < std::min(end, run.end); ++address) {
                const std::uint8_t here = data[address - start];
                const std::uint8_t before = run.bytes[address - it->first];
                if (here != before) {
                    return fail(number, "the byte at address " + hexAddress(address) + "h is " +
                                            hexByte(here) + " here but " + hexByte(before) +
                                            " in line " + std::to_string(run.line));
                }
            }
            // With 0x104 to 0x107 stored and a record for 0x100 to 0x10F, the gaps are 0x100 to
            // 0x103 and 0x108 to 0x10F.
            if (it->first > cursor) {
                gaps.emplace_back(cursor, it->first);
            }
            cursor = std::max(cursor, run.end);
        }
        if (cursor < end) {
            gaps.emplace_back(cursor, end);
        }
        // Each gap becomes a run of its own even where it touches a neighbour, so the line number
        // stays right for its bytes.
        for (const auto& [from, to] : gaps) {
            runs.emplace(from, Run{to, number,
                                   std::vector<std::uint8_t>(data.begin() + (from - start),
                                                             data.begin() + (to - start))});
        }
        return true;
    }

    bool store(std::size_t number, std::uint16_t offset, std::span<const std::uint8_t> data) {
        // In a segment the offset wraps at 64 KB: then the record is two runs.
        const std::size_t beforeWrap =
            segmentMode ? std::min(data.size(), std::size_t{0x10000} - offset) : data.size();
        // In segment mode with base 0, 16 bytes at offset 0xFFF8 become 8 bytes at 0xFFF8 and 8 at
        // 0. Outside that mode the second piece is empty.
        const std::uint32_t starts[2] = {base + offset, base};
        const std::span<const std::uint8_t> pieces[2] = {data.first(beforeWrap),
                                                         data.subspan(beforeWrap)};
        // Both pieces are checked before either is placed, as place() relies on the limit.
        for (int i = 0; i < 2; ++i) {
            if (pieces[i].empty()) {
                continue;
            }
            // 64 bits: a linear base near 4 GB must not wrap to a low address.
            const std::uint64_t last = std::uint64_t{starts[i]} + pieces[i].size() - 1;
            if (last >= kIntelHexAddressLimit) {
                // Names the first address that is out of range: a linear record from 0xFFF8 with
                // 16 bytes reports 010000h, not its own start.
                return fail(number, "data at address " +
                                        hexAddress(std::max(starts[i], kIntelHexAddressLimit)) +
                                        "h, past the 64 KB a pocket computer addresses");
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (!pieces[i].empty() && !place(number, starts[i], pieces[i])) {
                return false;
            }
        }
        return true;
    }

    // One record; false when it is refused.
    bool take(std::size_t number, std::span<const std::uint8_t> bytes) {
        const std::size_t count = bytes[0];
        const auto offset = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
        const std::uint8_t type = bytes[3];
        // decode() has matched the count with the record's length, so this range exists and leaves
        // out the checksum.
        const std::span<const std::uint8_t> data = bytes.subspan(4, count);
        switch (type) {
        case kTypeData:
            return store(number, offset, data);
        case kTypeEnd:
            return sized(number, count, 0, "end-of-file");
        case kTypeSegment:
            if (!sized(number, count, 2, "extended segment address")) {
                return false;
            }
            segmentMode = true;
            // The value counts units of 16 bytes: 0x0F00 gives base 0xF000.
            base = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << 4;
            return true;
        case kTypeLinear:
            if (!sized(number, count, 2, "extended linear address")) {
                return false;
            }
            segmentMode = false;
            // The value is the upper half of the address, so with anything but 0 the data that
            // follows lies past the limit and store() refuses it.
            base = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << 16;
            return true;
        case kTypeStartSegment:
            if (!sized(number, count, 4, "start segment address")) {
                return false;
            }
            // Segment 0x0100 with offset 0x0020 gives 0x1020. A later start record of either type
            // replaces the entry.
            file.entry = (static_cast<std::uint32_t>(data[0] << 8 | data[1]) << 4) +
                         static_cast<std::uint32_t>(data[2] << 8 | data[3]);
            return true;
        case kTypeStartLinear:
            if (!sized(number, count, 4, "start linear address")) {
                return false;
            }
            // The casts come before the shifts because a byte promoted to int could overflow when
            // moved up by 24 bits.
            file.entry = static_cast<std::uint32_t>(data[0]) << 24 |
                         static_cast<std::uint32_t>(data[1]) << 16 |
                         static_cast<std::uint32_t>(data[2]) << 8 | data[3];
            return true;
        default:
            return fail(number, "unknown record type " + hexByte(type) + " (known: 00 to 05)");
        }
    }

    void collectSegments() {
        for (auto& [address, run] : runs) {
            // The map yields the runs in address order, so comparing with the last segment is
            // enough: 16 bytes at 0xC000 and a run at 0xC010 become one segment.
            if (file.segments.empty() ||
                address != file.segments.back().address + file.segments.back().bytes.size()) {
                file.segments.push_back(HexSegment{address, std::move(run.bytes)});
            } else {
                std::vector<std::uint8_t>& bytes = file.segments.back().bytes;
                bytes.insert(bytes.end(), run.bytes.begin(), run.bytes.end());
            }
        }
    }
};

} // namespace

std::vector<std::string> intelHexLines(std::span<const HexSegment> segments) {
    std::vector<std::string> lines;
    // Starts at 0, the base a reader assumes, so code below 64 KB needs no address record. It
    // carries over between segments: going back below 64 KB after a higher one writes an address
    // record of 0.
    std::uint32_t upper = 0;
    for (const HexSegment& segment : segments) {
        std::size_t done = 0;
        while (done < segment.bytes.size()) {
            const std::uint32_t address = segment.address + static_cast<std::uint32_t>(done);
            if (address >> 16 != upper) {
                upper = address >> 16;
                const std::array<std::uint8_t, 2> high = {static_cast<std::uint8_t>(upper >> 8),
                                                          static_cast<std::uint8_t>(upper)};
                lines.push_back(record(0, kTypeLinear, high));
            }
            // Up to 16 bytes, but never across a 64 KB boundary.
            const std::size_t toBoundary = 0x10000 - (address & 0xFFFF);
            const std::size_t take =
                std::min({kIntelHexRecordBytes, segment.bytes.size() - done, toBoundary});
            // The cast keeps the low 16 bits; the upper ones were given by the latest address
            // record.
            lines.push_back(record(static_cast<std::uint16_t>(address), kTypeData,
                                   std::span(segment.bytes).subspan(done, take)));
            done += take;
        }
    }
    // Written even when there are no segments or all are empty, since a file without it is refused
    // on reading.
    lines.push_back(record(0, kTypeEnd, {}));
    return lines;
}

std::vector<std::string> intelHexLines(std::uint32_t start, std::span<const std::uint8_t> code) {
    const std::array<HexSegment, 1> one = {
        HexSegment{start, std::vector<std::uint8_t>(code.begin(), code.end())}};
    return intelHexLines(one);
}

bool looksLikeIntelHex(std::string_view text) {
    // Line breaks are among the skipped characters, so leading blank lines do not matter. Only the
    // first character left is tested; the record itself may still be malformed.
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    return first != std::string_view::npos && text[first] == ':';
}

std::string IntelHexError::message() const {
    return "line " + std::to_string(line) + ": " + what;
}

IntelHexFile readIntelHex(std::string_view text) {
    Reader reader;
    std::vector<std::uint8_t> bytes;
    std::size_t number = 0;
    std::size_t endLine = 0;
    std::size_t lastRecord = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        // find gives npos on a last line without a line feed, and min turns that into the end of
        // the text.
        const std::size_t lineEnd = std::min(text.find('\n', from), text.size());
        const std::string_view line = trimmed(text.substr(from, lineEnd - from));
        from = lineEnd + 1;
        // Blank lines are counted too, so the numbers in messages match the text.
        ++number;
        if (line.empty()) {
            continue;
        }
        // Lines count from 1, so 0 can stand for no end record yet.
        if (endLine != 0) {
            reader.fail(number,
                        "text after the end-of-file record of line " + std::to_string(endLine));
            break;
        }
        if (line.front() != ':') {
            reader.fail(number, "not a record: a record starts with ':'");
            break;
        }
        if (!reader.decode(number, line.substr(1), bytes) || !reader.take(number, bytes)) {
            break;
        }
        lastRecord = number;
        if (bytes[3] == kTypeEnd) {
            endLine = number;
        }
    }
    if (!reader.file.error && endLine == 0) {
        reader.fail(lastRecord != 0 ? lastRecord : 1,
                    lastRecord != 0 ? "the file ends after this record without the end-of-file "
                                      "record :00000001FF; it may have been cut short"
                                    : "no record: an Intel HEX file holds records that start "
                                      "with ':'");
    }
    if (reader.file.error) {
        // A start record may have been taken before the error; the segments are still empty
        // because they are collected only on success.
        reader.file.entry.reset();
        return std::move(reader.file);
    }
    reader.collectSegments();
    // A member is not moved implicitly on return, so without std::move the segments would be
    // copied.
    return std::move(reader.file);
}

} // namespace kx
