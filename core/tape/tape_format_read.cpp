// Reading a tape stream back into a file. Every checksum is checked before
// a byte is handed on: a tape read with a wrong byte would load on the PC as
// a different program, so a mismatch stops the reading and says where.

#include "tape/tape_format.h"

#include <array>
#include <bit>

namespace kx::tape {

namespace {

using Kind = TapeProblem::Kind;

// Ends a BASIC line record, and is also the value expected right after the E500 header's name
// field.
constexpr std::uint8_t kRecordEnd = 0x0D;
// The E500 name fills header bytes 1 to 16, between the type byte at 0 and the 0x0D at 17.
constexpr std::size_t kE500NameField = 16;

std::string hexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

// The file types a reader may meet that this program does not read.
const char* unsupportedType(std::uint8_t type, bool e500) {
    // The families are looked up apart, because a type byte has a meaning only within its family.
    // A null result makes the caller report UnknownType instead of UnsupportedType.
    if (e500) {
        switch (type) {
        case 0x02:
            return "a BASIC file of the E500; only its machine-code files are read";
        case 0x04:
            return "a text (ASCII) file of the E500";
        default:
            return nullptr;
        }
    }
    switch (type) {
    case 0x20:
        return "a BASIC file of the PC-1245/1251; only their machine-code files are read";
    case 0x21:
        return "a BASIC file with password of the PC-1245/1251";
    case 0x24:
        return "a data file of the PC-1245/1251";
    case 0x71:
        return "a BASIC file with password";
    case 0x73:
        return "a BASIC file with password";
    case 0x74:
        return "a data file";
    case 0x80:
        return "a file of the PC-1211";
    default:
        return nullptr;
    }
}

// The bytes of the stream in order, and the first problem met.
class Cursor {
public:
    // Joins the bytes of all Bytes segments into one run, so the readers below need not care where
    // a silence or tone split the recording. Each byte keeps its own time, which fail() later
    // reports.
    explicit Cursor(const TapeStream& stream) {
        for (const Segment& segment : stream.segments) {
            if (segment.kind == Segment::Kind::Bytes) {
                bytes_.insert(bytes_.end(), segment.bytes.begin(), segment.bytes.end());
            }
        }
    }

    bool empty() const { return bytes_.empty(); }
    std::size_t position() const { return at_; }
    std::size_t left() const { return bytes_.size() - at_; }
    // The byte `ahead` places on, if there is one.
    std::optional<std::uint8_t> peek(std::size_t ahead = 0) const {
        // Looks ahead without recording a problem when there is no such byte. Since at_ never
        // passes the end, left() cannot wrap below zero.
        return ahead < left() ? std::optional<std::uint8_t>(bytes_[at_ + ahead].value)
                              : std::nullopt;
    }
    // `part` serves only the message for a stream that ends here. In that case at_ stays at the
    // end and fail() falls back to the last byte's time.
    std::optional<std::uint8_t> take(std::string_view part) {
        if (at_ >= bytes_.size()) {
            fail(Kind::CutShort, "The recording ends inside " + std::string(part) + ".");
            return std::nullopt;
        }
        return bytes_[at_++].value;
    }
    // A byte that must have one value.
    bool expect(std::uint8_t wanted, std::string_view part, Kind kind, std::string_view what) {
        const auto found = take(part);
        if (!found) {
            return false;
        }
        if (*found != wanted) {
            // take() has already moved past the byte, but fail() reads the time at at_. Stepping
            // back for the call makes the problem point at the wrong byte and not at the one after
            // it.
            --at_;
            fail(kind, std::string(what), wanted, *found);
            at_++;
            return false;
        }
        return true;
    }
    bool checksum(std::uint8_t wanted, std::string_view part) {
        return expect(wanted, part, Kind::Checksum,
                      "The checksum of " + std::string(part) + " does not match.");
    }
    // Stores the problem and leaves stopping to the caller. A second call would overwrite the
    // first, so each reader returns as soon as a step fails.
    void fail(Kind kind, std::string reason, std::optional<std::uint8_t> expected = {},
              std::optional<std::uint8_t> found = {}) {
        TapeProblem p;
        p.kind = kind;
        // The failing byte, or the last one there is when the stream ends.
        const std::size_t index = at_ < bytes_.size() ? at_ : bytes_.size() - 1;
        // With no bytes at all the index above has wrapped around, so it must not be used; the
        // time is then 0.
        p.seconds = bytes_.empty() ? 0 : bytes_[index].seconds;
        p.block = block;
        p.reason = std::move(reason);
        p.expected = expected;
        p.found = found;
        problem = std::move(p);
    }

    // A problem with a byte already read.
    void failAt(std::size_t index, Kind kind, std::string reason,
                std::optional<std::uint8_t> expected = {}, std::optional<std::uint8_t> found = {}) {
        // fail() takes its place from at_, so at_ is moved to the earlier byte for the call and
        // put back afterwards.
        const std::size_t keep = at_;
        at_ = index;
        fail(kind, std::move(reason), expected, found);
        at_ = keep;
    }

    // Copied into each problem. It stays 0 through type, name and header; the data readers set it
    // from 1 upwards.
    int block = 0;
    std::optional<TapeProblem> problem;

private:
    std::vector<TapeByte> bytes_;
    std::size_t at_ = 0;
};

std::string blockName(int block) {
    return "data block " + std::to_string(block);
}

// The seven name slots: last character first, unused slots (0x00) first.
std::optional<std::string> readName(Cursor& in, bool old) {
    // The type byte is not part of this sum, which starts with the first name slot and runs over
    // the bytes as they stand on tape, before their nibbles are swapped.
    std::uint8_t sum = 0;
    std::string reversed;
    for (std::size_t slot = 0; slot < kNameLength; ++slot) {
        const auto b = in.take("the name");
        if (!b) {
            return std::nullopt;
        }
        sum = addToChecksum(sum, *b);
        const std::uint8_t code = swapNibbles(*b);
        // Zero codes are skipped only until the first used slot. For the name "AB" the slots hold
        // five zeros, then B, then A; `reversed` becomes "BA" and is turned round at the end. A
        // zero after a used slot is kept as a character.
        if (code != 0 || !reversed.empty()) {
            reversed += old ? charOfOldCode(code).value_or('?') : static_cast<char>(code);
        }
    }
    if (!in.expect(kNameEnd, "the name", Kind::BadByte, "The name does not end in 0x5F.")) {
        return std::nullopt;
    }
    // The name end counts towards the checksum too, so it has to be added before the comparison.
    sum = addToChecksum(sum, kNameEnd);
    if (!in.checksum(sum, "the name")) {
        return std::nullopt;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

// Whether a checksum stands after a full 120-byte block whose running sum is
// `sum`, rather than the end mark at once. The two ends look like
// "FF FF <sum+FF>" (left out) and "<sum> FF FF 1E" (put in); they differ in
// their first byte unless the sum is 0xFF, and then in their third.
bool boundaryChecksumFollows(const Cursor& in, std::uint8_t sum) {
    // A peek past the end gives an empty optional, which compares unequal to 0xFF. A stream that
    // stops here therefore counts as having no end marks, and the checksum step reports the
    // problem.
    const bool endMarks = in.peek(0) == kEndMark && in.peek(1) == kEndMark;
    return !endMarks || (sum == kEndMark && in.peek(2) == kEndMark);
}

// The data part of the new and extended families: data bytes with a
// checksum after each full block of 120 (no checksum yet when the data may
// end there), the end mark 0xFF 0xFF, the final checksum.
class NewData {
public:
    // Moves the cursor from the header (block 0) to the first data block, so it must be created
    // only after name and header have been read.
    explicit NewData(Cursor& in) : in_(in) { in_.block = 1; }

    std::optional<std::uint8_t> take() {
        // The checksum of a full block is read late, when a further data byte is wanted. After the
        // 120th byte it is not yet known whether a checksum or the end mark comes next; a 121st
        // byte settles that.
        if (inBlock_ == kBlockSize && !blockChecksum()) {
            return std::nullopt;
        }
        const auto b = in_.take(blockName(in_.block));
        if (b) {
            sum_ = addToChecksum(sum_, *b);
            ++inBlock_;
        }
        return b;
    }
    // Where the data may end: true when the end mark follows.
    std::optional<bool> atEnd() {
        // When the checksum is there it is consumed now, which sets inBlock_ to 0 so that the next
        // take() does not look for it again. When it was left out, sum_ keeps the block's running
        // sum and end() carries on with it.
        if (inBlock_ == kBlockSize && boundaryChecksumFollows(in_, sum_) && !blockChecksum()) {
            return std::nullopt;
        }
        // Nothing left to read: take() is called only to record the CutShort problem.
        if (!in_.peek()) {
            in_.take(blockName(in_.block));
            return std::nullopt;
        }
        return in_.peek() == kEndMark;
    }
    // The final checksum covers the first 0xFF but not the second. sum_ holds either the
    // unfinished or full last block, or 0 if that block's checksum has just been read, so both
    // endings pass through the same code.
    bool end() {
        const std::string part = blockName(in_.block) + " (its end)";
        if (!in_.expect(kEndMark, part, Kind::BadByte, "The end mark 0xFF is missing.")) {
            return false;
        }
        sum_ = addToChecksum(sum_, kEndMark);
        return in_.expect(kEndMark, part, Kind::BadByte, "The second end mark 0xFF is missing.") &&
               in_.checksum(sum_, "the last data block");
    }

private:
    // Starts the next block only after a match; on a mismatch the block number still names the
    // block that failed.
    bool blockChecksum() {
        if (!in_.checksum(sum_, blockName(in_.block))) {
            return false;
        }
        sum_ = 0;
        inBlock_ = 0;
        ++in_.block;
        return true;
    }

    Cursor& in_;
    std::uint8_t sum_ = 0;
    std::size_t inBlock_ = 0;
};

// The length comes from the header. With 240 bytes, the checksum after byte 120 is read by the
// take() of byte 121, while the one after byte 240 may be absent and is left to atEnd().
bool readCodeData(Cursor& in, std::size_t length, std::string& out) {
    NewData data(in);
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = data.take();
        if (!b) {
            return false;
        }
        out += static_cast<char>(*b);
    }
    // Only a failure matters here. Whether the end mark really follows is checked by end(), which
    // reports a missing one.
    const auto end = data.atEnd();
    if (!end) {
        return false;
    }
    return data.end();
}

// BASIC has no length in a header, so the end is looked for before each record. This works because
// a record starts with the high byte of its line number, which is not 0xFF.
bool readBasicData(Cursor& in, std::string& out) {
    NewData data(in);
    while (true) {
        const auto end = data.atEnd();
        if (!end) {
            return false;
        }
        if (*end) {
            return data.end();
        }
        const std::size_t start = out.size();
        for (std::size_t i = 0; i < 3; ++i) {
            const auto b = data.take();
            if (!b) {
                return false;
            }
            out += static_cast<char>(*b);
        }
        // The length byte counts the body and its closing 0x0D: in 00 0A 03 xx xx 0D it is 3. The
        // cast keeps lengths of 128 and more from turning negative where char is signed.
        const std::size_t length = static_cast<std::uint8_t>(out[start + 2]);
        for (std::size_t i = 0; i < length; ++i) {
            const auto b = data.take();
            if (!b) {
                return false;
            }
            out += static_cast<char>(*b);
        }
        // A length of 0 leaves no room for the 0x0D, and out.back() is then the length byte
        // itself.
        if (length == 0 || static_cast<std::uint8_t>(out.back()) != kRecordEnd) {
            in.fail(Kind::BadByte, "A BASIC line does not end in 0x0D where its length says.",
                    kRecordEnd, static_cast<std::uint8_t>(out.back()));
            return false;
        }
    }
}

// The old family: a checksum after every 8 data bytes, the sum restarting
// after every 80; no checksum for a last group of fewer than 8; end mark 0xF0.
bool readOldData(Cursor& in, std::size_t length, std::string& out) {
    std::uint8_t sum = 0;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Bytes 0 to 7 are block 1, byte 8 begins block 2.
        in.block = static_cast<int>(i / kOldGroup) + 1;
        const auto b = in.take(blockName(in.block));
        if (!b) {
            return false;
        }
        out += static_cast<char>(*b);
        sum = addToChecksum(sum, *b);
        // The sum carries on from group to group: the checksum after byte 16 covers all 16 bytes,
        // not just the last 8. The restart comes after the comparison, so the checksum after byte
        // 80 still covers all 80, and the one after byte 88 covers only 8.
        if ((i + 1) % kOldGroup == 0) {
            if (!in.checksum(sum, blockName(in.block))) {
                return false;
            }
            if ((i + 1) % kOldSumReset == 0) {
                sum = 0;
            }
        }
    }
    return in.expect(kOldEndMark, "the end", Kind::BadByte, "The end mark 0xF0 is missing.");
}

void readNibbleFamily(Cursor& in, Family streamFamily, DecodedTape& result) {
    // Needs at least one byte; decodeTapeStream has ruled out an empty stream. The type is only
    // peeked at, so a problem with it points at the type byte itself.
    const std::uint8_t type = *in.peek();
    TapeFile file;
    const bool old = type == kTypeOldCode;
    if (old) {
        file.family = Family::Old;
    } else if (type == kTypeCode) {
        // 0x76 is shared by two families, so the stream's own family decides. Anything but
        // Extended is read as New.
        file.family = streamFamily == Family::Extended ? Family::Extended : Family::New;
    } else if (type == kTypeNewBasic || type == kTypeExtendedBasic) {
        file.kind = TapeFile::Kind::Basic;
        file.family = type == kTypeNewBasic ? Family::New : Family::Extended;
    } else {
        if (const char* what = unsupportedType(type, false)) {
            in.fail(Kind::UnsupportedType, "The tape holds " + std::string(what) + ".", {}, type);
        } else {
            in.fail(Kind::UnknownType, "Unknown file type " + hexByte(type) + ".", {}, type);
        }
        result.problem = in.problem;
        return;
    }
    in.take("the file type");
    const auto name = readName(in, old);
    if (!name) {
        result.problem = in.problem;
        return;
    }
    file.name = *name;
    bool ok = true;
    if (file.kind == TapeFile::Kind::Basic) {
        ok = readBasicData(in, file.bytes);
    } else {
        std::uint8_t sum = 0;
        std::array<std::uint8_t, 8> header{};
        // All eight bytes go into the checksum, though only the last four are used below.
        for (std::uint8_t& b : header) {
            const auto value = in.take("the header");
            if (!value) {
                result.problem = in.problem;
                return;
            }
            b = *value;
            sum = addToChecksum(sum, b);
        }
        if (!in.checksum(sum, "the header")) {
            result.problem = in.problem;
            return;
        }
        // The tape holds the length less one: 0x00 0xFF after the swap means 256 bytes, and 0xFF
        // 0xFF means 65536. An empty program cannot be expressed.
        file.startAddress = swapNibbles(header[4]) * 256u + swapNibbles(header[5]);
        const std::size_t length = swapNibbles(header[6]) * 256u + swapNibbles(header[7]) + 1u;
        ok = old ? readOldData(in, length, file.bytes) : readCodeData(in, length, file.bytes);
    }
    if (!ok) {
        result.problem = in.problem;
        return;
    }
    // Reached only when every step has succeeded; on a failure the partly filled file is dropped
    // and only the problem goes out.
    result.file = std::move(file);
}

// Counts set bits, wrapping at 65536. The bytes 0x01 0xFF give 1 + 8 = 9, stored on tape as 0x00
// 0x09. The cast is needed because std::popcount takes unsigned types only.
std::uint16_t bitCountSum(const std::string& bytes) {
    std::uint16_t sum = 0;
    for (const char c : bytes) {
        sum = static_cast<std::uint16_t>(sum + std::popcount(static_cast<std::uint8_t>(c)));
    }
    return sum;
}

// An E500 block: its bytes, then the 16-bit count of their "1" bits, high byte first.
bool readE500Block(Cursor& in, std::size_t length, std::string_view part, std::string& out) {
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = in.take(part);
        if (!b) {
            return false;
        }
        out += static_cast<char>(*b);
    }
    // Counts over the whole of `out`, so the caller must pass an empty string.
    const std::uint16_t sum = bitCountSum(out);
    return in.checksum(static_cast<std::uint8_t>(sum >> 8), part) &&
           in.checksum(static_cast<std::uint8_t>(sum & 0xFF), part);
}

void readE500(Cursor& in, DecodedTape& result) {
    const std::uint8_t type = *in.peek();
    if (type != kE500TypeBinary) {
        if (const char* what = unsupportedType(type, true)) {
            in.fail(Kind::UnsupportedType, "The tape holds " + std::string(what) + ".", {}, type);
        } else {
            in.fail(Kind::UnknownType, "Unknown file type " + hexByte(type) + ".", {}, type);
        }
        result.problem = in.problem;
        return;
    }
    // The type byte was only peeked at, so it becomes header byte 0 and is counted in the header's
    // checksum.
    std::string header;
    const std::size_t headerStart = in.position();
    if (!readE500Block(in, kE500HeaderSize, "the header", header)) {
        result.problem = in.problem;
        return;
    }
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(header[i]); };
    // Looked at only after the header's checksum has matched. The header is already consumed by
    // then, hence failAt with the byte's own index.
    if (at(24) != 0x00) {
        in.failAt(headerStart + 24, Kind::UnsupportedType,
                  "The tape holds an E500 file of sub-type " + hexByte(at(24)) +
                      ", not machine code.",
                  std::uint8_t{0}, at(24));
        result.problem = in.problem;
        return;
    }
    if (at(17) != kRecordEnd) {
        result.warnings.push_back("The header's name field does not end in 0x0D.");
    }
    // Puts together a 24-bit value whose low two bytes lie side by side, low byte first, and whose
    // top byte is stored further on. For 0x34 0x12 at 18 and 0x05 at 29 the length is 0x051234.
    const auto field = [&](std::size_t low, std::size_t top) {
        return at(low) | (at(low + 1) << 8) | (static_cast<std::uint32_t>(at(top)) << 16);
    };
    TapeFile file;
    file.family = Family::E500;
    std::string name = header.substr(1, kE500NameField);
    // Cuts trailing spaces and zero bytes. The explicit size 2 keeps the zero byte in the set. For
    // a name of nothing else, npos + 1 wraps to 0 and the whole string is erased.
    name.erase(name.find_last_not_of(std::string_view(" \0", 2)) + 1);
    file.name = name;
    const std::uint32_t length = field(18, 29);
    file.startAddress = field(20, 30);
    if (const std::uint32_t entry = field(22, 31); entry != kE500NoEntry) {
        file.entryAddress = entry;
    }
    in.block = 1;
    if (!readE500Block(in, length, blockName(1), file.bytes)) {
        result.problem = in.problem;
        return;
    }
    result.file = std::move(file);
}

} // namespace

DecodedTape decodeTapeStream(const TapeStream& stream) {
    DecodedTape result;
    Cursor in(stream);
    if (in.empty()) {
        in.fail(Kind::NoFile, "The recording holds no bytes.");
        result.problem = in.problem;
        return result;
    }
    // The stream's family picks the reader, as the E500 has its own header layout and checksum.
    if (stream.family == Family::E500) {
        readE500(in, result);
    } else {
        readNibbleFamily(in, stream.family, result);
    }
    // Bytes left over do not spoil a file that was read in full, so they only give a warning.
    if (result.file && in.left() > 0) {
        result.warnings.push_back(std::to_string(in.left()) +
                                  " bytes after the end of the file were not read.");
    }
    return result;
}

} // namespace kx::tape
