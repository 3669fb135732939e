/*
 * Unpacks a zlib stream in memory and verifies its check sum. zlibInflate tests the two header
 * bytes and hands the rest to an Inflater, whose run goes block by block, building Huffman tables
 * where the block kind needs them. All blocks share one bit reader and one output string, so a
 * block starts at the bit where the previous one stopped and may copy from bytes an earlier one
 * wrote. The position of the check sum is known only after run has succeeded, which is why
 * endPosition must be called after it.
 */
#include "tools/zlib_inflate.h"

#include <array>
#include <cstdint>

namespace kx {

namespace {

// Reads the deflate bit stream: bits from the lowest bit of each byte on.
class BitReader {
public:
    // Keeps a view without copying, so the bytes must outlive the reader.
    explicit BitReader(std::string_view bytes) : bytes_(bytes) {}

    // False when the stream ends before `count` bits.
    bool bits(int count, std::uint32_t& value) {
        // Bytes are fetched only when needed, so fewer than 8 unread bits remain after a
        // successful call. alignToByte and bytePosition depend on this to find the place in the
        // input.
        while (have_ < count) {
            if (pos_ >= bytes_.size()) {
                return false;
            }
            // The new byte goes above the bits still waiting, as the oldest bits are the lowest
            // and leave first.
            buffer_ |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[pos_++]))
                       << have_;
            have_ += 8;
        }
        // A count of 0 gives an empty mask and the value 0; codes() relies on this for lengths and
        // distances without extra bits.
        value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
        buffer_ >>= count;
        have_ -= count;
        return true;
    }

    // Drops the rest of a partly read byte; already at a boundary, it changes nothing.
    void alignToByte() {
        const int drop = have_ % 8;
        buffer_ >>= drop;
        have_ -= drop;
    }

    // The byte position after the bits read so far, once aligned.
    std::size_t bytePosition() const { return pos_ - static_cast<std::size_t>(have_ / 8); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    // Unread bits, the next one lowest; have_ tells how many there are.
    std::uint64_t buffer_ = 0;
    int have_ = 0;
};

constexpr int kMaxCodeBits = 15;

// A canonical Huffman code as deflate defines it, decoded bit by bit.
struct Huffman {
    // counts[n] is the number of codes of n bits. symbols lists the used symbols by code length
    // and, within one length, by value; decodeSymbol needs this order to turn a code into an
    // index.
    std::array<std::uint16_t, kMaxCodeBits + 1> counts{};
    std::array<std::uint16_t, 320> symbols{};
};

// False for a set of lengths that over-subscribes the code space.
bool buildHuffman(Huffman& h, const std::uint8_t* lengths, int n) {
    h.counts.fill(0);
    for (int i = 0; i < n; ++i) {
        ++h.counts[lengths[i]];
    }
    // Length 0 means that a symbol is unused, so it must not take up code space.
    h.counts[0] = 0;
    // left is the number of codes still free at the current length, doubling with each extra bit.
    // Three codes of length 1 give 2 - 3 = -1 and are refused; lengths 1, 2, 2 end at exactly 0. A
    // set that leaves codes free is accepted, and decodeSymbol answers -1 for those.
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left <<= 1;
        left -= h.counts[static_cast<std::size_t>(len)];
        if (left < 0) {
            return false;
        }
    }
    // The first place in symbols for each length. The extra entry is there because the loop writes
    // to len + 1, which reaches 16.
    std::array<std::uint16_t, kMaxCodeBits + 2> offsets{};
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        offsets[static_cast<std::size_t>(len + 1)] = static_cast<std::uint16_t>(
            offsets[static_cast<std::size_t>(len)] + h.counts[static_cast<std::size_t>(len)]);
    }
    for (int i = 0; i < n; ++i) {
        if (lengths[i] != 0) {
            h.symbols[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
        }
    }
    return true;
}

// The next symbol, or -1 when the stream ends or the code is not in the table.
int decodeSymbol(BitReader& in, const Huffman& h) {
    // code holds the bits read so far, first the lowest code of the current length, and index the
    // place of that code's symbol. With lengths 1, 2, 2 for symbols 0, 1, 2, the bits 1, 1 miss at
    // length 1; at length 2 code is 3, first is 2 and index is 1, so symbols[1 + 1] = 2 is
    // returned.
    int code = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        std::uint32_t bit = 0;
        if (!in.bits(1, bit)) {
            return -1;
        }
        code |= static_cast<int>(bit);
        const int count = h.counts[static_cast<std::size_t>(len)];
        if (code - count < first) {
            return h.symbols[static_cast<std::size_t>(index + (code - first))];
        }
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// Indexed by symbol - 257: the copy length is the base plus the value of the extra bits. Symbol
// 266 has base 13 and one extra bit, so it stands for 13 or 14.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: symbol 10 has base 33 and four extra bits, covering 33 to 48, and
// the next base is 49.
constexpr std::array<std::uint16_t, 30> kDistBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                  4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                  9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
public:
    // Writes straight into the caller's string, which must outlive this object and start empty,
    // because its size is used both for the limit and for checking distances.
    Inflater(std::string_view data, std::string& out, std::size_t maxBytes)
        : in_(data), out_(out), max_(maxBytes) {}

    InflateResult run() {
        std::uint32_t last = 0;
        do {
            std::uint32_t type = 0;
            // The flag for the last block comes before its content, so the loop still unpacks that
            // block and then ends.
            if (!in_.bits(1, last) || !in_.bits(2, type)) {
                return fail("the compressed data ends early");
            }
            InflateResult block;
            if (type == 0) {
                block = stored();
            } else if (type == 1) {
                block = fixed();
            } else if (type == 2) {
                block = dynamic();
            } else {
                return fail("the compressed data holds a block of unknown kind");
            }
            if (!block.ok) {
                return block;
            }
        } while (last == 0);
        return {true, {}};
    }

    std::size_t endPosition() {
        in_.alignToByte();
        return in_.bytePosition();
    }

private:
    static InflateResult fail(std::string why) { return {false, std::move(why)}; }

    InflateResult tooLarge() const {
        return fail("the picture data unpacks to more bytes than allowed");
    }

    InflateResult stored() {
        // The length fields of a stored block start at a byte boundary, so the bits left after the
        // block kind are skipped.
        in_.alignToByte();
        std::uint32_t len = 0;
        std::uint32_t nlen = 0;
        if (!in_.bits(16, len) || !in_.bits(16, nlen)) {
            return fail("the compressed data ends early");
        }
        // The length is followed by its complement: 5 must come with 0xFFFA.
        if ((len ^ 0xFFFFu) != nlen) {
            return fail("a stored block has a wrong length check");
        }
        for (std::uint32_t i = 0; i < len; ++i) {
            std::uint32_t byte = 0;
            if (!in_.bits(8, byte)) {
                return fail("the compressed data ends early");
            }
            // Tested before each byte is added, so the output never grows past the limit.
            if (out_.size() >= max_) {
                return tooLarge();
            }
            out_.push_back(static_cast<char>(byte));
        }
        return {true, {}};
    }

    InflateResult fixed() {
        std::array<std::uint8_t, 320> lengths{};
        int i = 0;
        for (; i < 144; ++i)
            lengths[static_cast<std::size_t>(i)] = 8;
        for (; i < 256; ++i)
            lengths[static_cast<std::size_t>(i)] = 9;
        for (; i < 280; ++i)
            lengths[static_cast<std::size_t>(i)] = 7;
        for (; i < 288; ++i)
            lengths[static_cast<std::size_t>(i)] = 8;
        Huffman lit;
        Huffman dist;
        // The result needs no test: these lengths fill the code space exactly. The distance table
        // uses 30 of the 32 five-bit codes, and decodeSymbol gives -1 for the other two.
        buildHuffman(lit, lengths.data(), 288);
        std::array<std::uint8_t, 30> distLengths{};
        distLengths.fill(5);
        buildHuffman(dist, distLengths.data(), 30);
        return codes(lit, dist);
    }

    InflateResult dynamic() {
        std::uint32_t hlit = 0;
        std::uint32_t hdist = 0;
        std::uint32_t hclen = 0;
        if (!in_.bits(5, hlit) || !in_.bits(5, hdist) || !in_.bits(4, hclen)) {
            return fail("the compressed data ends early");
        }
        const int nlen = static_cast<int>(hlit) + 257;
        const int ndist = static_cast<int>(hdist) + 1;
        const int ncode = static_cast<int>(hclen) + 4;
        // With these limits at most 286 + 30 = 316 lengths are stored, which fits the array of
        // 320.
        if (nlen > 286 || ndist > 30) {
            return fail("a compressed block has too many codes");
        }
        static constexpr std::array<std::uint8_t, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 320> lengths{};
        // The lengths arrive in the sequence of the order table; those not sent keep the value 0,
        // meaning unused.
        for (int i = 0; i < ncode; ++i) {
            std::uint32_t v = 0;
            if (!in_.bits(3, v)) {
                return fail("the compressed data ends early");
            }
            lengths[order[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(v);
        }
        // Must be built before the loop below, which reuses the lengths array. That loop fills at
        // least 258 entries, so none of the 19 old ones survives.
        Huffman lencode;
        if (!buildHuffman(lencode, lengths.data(), 19)) {
            return fail("a compressed block has a broken code table");
        }
        // Literal and distance lengths form one sequence, so a repeat may run from the first table
        // into the second.
        int index = 0;
        while (index < nlen + ndist) {
            const int symbol = decodeSymbol(in_, lencode);
            if (symbol < 0) {
                return fail("a compressed block has a broken code table");
            }
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(index++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            std::uint32_t repeat = 0;
            bool read = false;
            // Symbol 16 repeats the previous length 3 to 6 times and so needs one before it; 17
            // writes 3 to 10 zeros and 18 writes 11 to 138.
            if (symbol == 16) {
                if (index == 0) {
                    return fail("a compressed block has a broken code table");
                }
                value = lengths[static_cast<std::size_t>(index - 1)];
                read = in_.bits(2, repeat);
                repeat += 3;
            } else if (symbol == 17) {
                read = in_.bits(3, repeat);
                repeat += 3;
            } else {
                read = in_.bits(7, repeat);
                repeat += 11;
            }
            // Checked before writing, as a repeat must not run past the announced number of
            // lengths.
            if (!read || index + static_cast<int>(repeat) > nlen + ndist) {
                return fail("a compressed block has a broken code table");
            }
            while (repeat-- > 0) {
                lengths[static_cast<std::size_t>(index++)] = value;
            }
        }
        // Symbol 256 is the only regular way out of codes(), so a block without it could end only
        // in an error.
        if (lengths[256] == 0) {
            return fail("a compressed block has no end code");
        }
        Huffman lit;
        Huffman dist;
        if (!buildHuffman(lit, lengths.data(), nlen) ||
            !buildHuffman(dist, lengths.data() + nlen, ndist)) {
            return fail("a compressed block has a broken code table");
        }
        return codes(lit, dist);
    }

    InflateResult codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            const int symbol = decodeSymbol(in_, lit);
            if (symbol < 0) {
                return fail("the compressed data is broken or ends early");
            }
            if (symbol < 256) {
                if (out_.size() >= max_) {
                    return tooLarge();
                }
                out_.push_back(static_cast<char>(symbol));
                continue;
            }
            if (symbol == 256) {
                return {true, {}};
            }
            const int li = symbol - 257;
            // The fixed table also has codes for symbols 286 and 287, which have no entry in the
            // length tables.
            if (li >= 29) {
                return fail("the compressed data holds an unknown length code");
            }
            std::uint32_t extra = 0;
            if (!in_.bits(kLengthExtra[static_cast<std::size_t>(li)], extra)) {
                return fail("the compressed data ends early");
            }
            const std::size_t length = kLengthBase[static_cast<std::size_t>(li)] + extra;
            const int di = decodeSymbol(in_, dist);
            if (di < 0 || di >= 30) {
                return fail("the compressed data holds an unknown distance code");
            }
            if (!in_.bits(kDistExtra[static_cast<std::size_t>(di)], extra)) {
                return fail("the compressed data ends early");
            }
            const std::size_t distance = kDistBase[static_cast<std::size_t>(di)] + extra;
            // Keeps the copy inside the output written so far. The smallest distance is 1, so the
            // index below also stays under the current size.
            if (distance > out_.size()) {
                return fail("the compressed data refers back before its start");
            }
            if (out_.size() + length > max_) {
                return tooLarge();
            }
            // Copied byte by byte because source and target may overlap: distance 1 with length 5
            // repeats the last byte five times, reading bytes this same loop has just added.
            for (std::size_t k = 0; k < length; ++k) {
                out_.push_back(out_[out_.size() - distance]);
            }
        }
    }

    BitReader in_;
    std::string& out_;
    std::size_t max_;
};

// Both sums stay below 65521 and so fit 16 bits each. The single byte 65 gives a = 66 and b = 66,
// hence 0x00420042.
std::uint32_t adler32(std::string_view bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

} // namespace

InflateResult zlibInflate(std::string_view stream, std::string& out, std::size_t maxBytes) {
    // Whatever the caller had in out is lost even on failure, and a failed call may leave partly
    // unpacked bytes there.
    out.clear();
    if (stream.size() < 2) {
        return {false, "the compressed data ends early"};
    }
    const auto cmf = static_cast<std::uint8_t>(stream[0]);
    const auto flg = static_cast<std::uint8_t>(stream[1]);
    // The low four bits name the method, where 8 is deflate, and the two bytes read as one number
    // must divide by 31: 0x789C is 30876 = 31 * 996.
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0) {
        return {false, "the compressed data has no valid zlib header"};
    }
    if ((flg & 0x20) != 0) {
        return {false, "the compressed data needs a preset dictionary"};
    }
    Inflater inflater(stream.substr(2), out, maxBytes);
    InflateResult result = inflater.run();
    if (!result.ok) {
        return result;
    }
    // endPosition counts from after the two header bytes, so they are added back. Bytes following
    // the check sum are ignored.
    const std::size_t end = 2 + inflater.endPosition();
    if (stream.size() < end + 4) {
        return {false, "the compressed data ends before its check sum"};
    }
    const std::uint32_t expected =
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(stream[end])) << 24 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(stream[end + 1])) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(stream[end + 2])) << 8 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(stream[end + 3]));
    if (adler32(out) != expected) {
        return {false, "the compressed data fails its check sum"};
    }
    return {true, {}};
}

} // namespace kx
