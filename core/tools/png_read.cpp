/*
 * Decodes a PNG held in memory into RGBA bytes and stops at the first problem with a message.
 * readPng walks the chunks, testing the length and check sum of each before its content is used;
 * the header must come first because later chunks are read by its colour type. The joined image
 * data is then unpacked, unfilter rebuilds the rows, and a last pass turns the samples into four
 * bytes per pixel. That pass relies on the depths and sizes checkHeader has let through.
 */
#include "tools/png_read.h"

#include "tools/zlib_inflate.h"

#include <array>
#include <cstdlib>

namespace kx {

namespace {

// Most significant byte first. The caller must make sure that at + 3 lies inside the view, since
// the index is not checked. Each byte passes through uint8_t because char may be signed, and a
// value from 0x80 up would otherwise fill the higher bytes with one bits.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

std::uint32_t crc32(std::string_view bytes) {
    // Each entry holds the result of eight single-bit steps for one byte value, so the loop below
    // needs one lookup per byte. The table is built on the first call and kept.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colourType = 0;
    int channels = 0;
};

PngReadResult failure(std::string why) {
    PngReadResult result;
    result.error = std::move(why);
    return result;
}

// Fills h and returns an empty string when the picture can be read, otherwise the message. On
// failure h may be partly filled and must not be used.
std::string checkHeader(std::string_view data, Header& h) {
    if (data.size() != 13) {
        return "the picture header has the wrong size";
    }
    h.width = bigEndian32(data, 0);
    h.height = bigEndian32(data, 4);
    h.depth = static_cast<std::uint8_t>(data[8]);
    h.colourType = static_cast<std::uint8_t>(data[9]);
    const int compression = static_cast<std::uint8_t>(data[10]);
    const int filter = static_cast<std::uint8_t>(data[11]);
    const int interlace = static_cast<std::uint8_t>(data[12]);
    if (h.width == 0 || h.height == 0) {
        return "the picture has no pixels";
    }
    // The area is computed in size_t and limited on its own: 2048 x 2048 just passes, while 8192 x
    // 8192 keeps to the side limit but has sixteen times too many pixels.
    if (h.width > kMaxPngSide || h.height > kMaxPngSide ||
        static_cast<std::size_t>(h.width) * h.height > kMaxPngPixels) {
        return "the picture is larger than this program reads";
    }
    if (compression != 0 || filter != 0) {
        return "the picture uses an unknown compression or filter method";
    }
    if (interlace != 0) {
        return "interlaced pictures are not supported; save the picture without interlacing";
    }
    if (h.depth == 16) {
        return "pictures with 16 bits per sample are not supported; save it with 8 bits";
    }
    const bool smallDepth = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
    switch (h.colourType) {
    case 0:
        h.channels = 1;
        break;
    case 3:
        h.channels = 1;
        break;
    case 2:
        h.channels = 3;
        break;
    case 4:
        h.channels = 2;
        break;
    case 6:
        h.channels = 4;
        break;
    default:
        return "the picture has an unknown colour type";
    }
    // Depths below 8 remain possible only for types 0 and 3, which have one sample per pixel. The
    // other types are held to 8 bits, so readPng can take their samples as whole bytes.
    if (!smallDepth ||
        ((h.colourType == 2 || h.colourType == 4 || h.colourType == 6) && h.depth != 8)) {
        return "the picture has a bit depth that does not fit its colour type";
    }
    return {};
}

// Picks the neighbour (a left, b above, c above left) closest to a + b - c; on a tie a wins over
// b, and b over c. With a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6,
// and the result is 20. Another tie order would decode wrong bytes.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

// Undoes the row filters in place; `raw` holds one filter byte before each row.
std::string unfilter(std::string& raw, std::size_t rowBytes, std::size_t pixelBytes,
                     std::uint32_t height, std::vector<std::uint8_t>& rows) {
    rows.assign(rowBytes * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The input rows are one byte longer than the output rows because of the filter byte, so
        // the two offsets differ.
        const std::size_t in = y * (rowBytes + 1);
        const int type = static_cast<std::uint8_t>(raw[in]);
        std::uint8_t* row = rows.data() + y * rowBytes;
        // Points into the finished output, not into raw: the filters refer to restored bytes, so
        // rows must be handled from the top and bytes from the left.
        const std::uint8_t* prev = y > 0 ? row - rowBytes : nullptr;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int x = static_cast<std::uint8_t>(raw[in + 1 + i]);
            // The byte one whole pixel to the left, which is the same channel of the neighbour.
            // Neighbours outside the picture count as 0.
            const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
            const int b = prev != nullptr ? prev[i] : 0;
            const int c = (prev != nullptr && i >= pixelBytes) ? prev[i - pixelBytes] : 0;
            int value = 0;
            switch (type) {
            case 0:
                value = x;
                break;
            case 1:
                value = x + a;
                break;
            case 2:
                value = x + b;
                break;
            case 3:
                // The sum is formed in int, so 255 + 255 is halved to 255 instead of wrapping
                // first.
                value = x + (a + b) / 2;
                break;
            case 4:
                value = x + paeth(a, b, c);
                break;
            default:
                return "row " + std::to_string(y + 1) + " of the picture has an unknown filter";
            }
            // Filter arithmetic is modulo 256: x = 200 with a = 100 gives 300, stored as 44.
            row[i] = static_cast<std::uint8_t>(value & 0xFF);
        }
    }
    return {};
}

// Returns the unscaled sample. Below 8 bits, samples are packed from the highest bit down: depth
// 2, index 5 starts at bit 10, so it lies in byte 1 with a shift of 8 - 2 - 2 = 4 and a mask of 3.
int sampleAt(const std::uint8_t* row, std::size_t index, int depth) {
    if (depth == 8) {
        return row[index];
    }
    const std::size_t bit = index * static_cast<std::size_t>(depth);
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1 << depth) - 1);
}

} // namespace

PngReadResult readPng(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
    if (bytes.size() > kMaxPngFileBytes) {
        return failure("the file is larger than this program reads as a picture");
    }
    if (bytes.substr(0, 8) != kSignature) {
        return failure("the file is no PNG picture");
    }
    Header h;
    bool haveHeader = false;
    bool haveEnd = false;
    std::string idat;
    std::vector<std::array<std::uint8_t, 4>> palette;
    // No sample is ever -1, so without a transparency chunk the comparisons below fail and every
    // pixel stays opaque.
    std::array<int, 3> transparent{-1, -1, -1};
    std::size_t pos = 8;
    while (!haveEnd) {
        // Twelve bytes are the length, type and check sum of a chunk without data. pos never
        // passes the end of the file, so the subtraction cannot wrap.
        if (bytes.size() - pos < 12) {
            return failure("the file ends in the middle of a chunk");
        }
        const std::uint32_t length = bigEndian32(bytes, pos);
        const std::string_view type = bytes.substr(pos + 4, 4);
        // The length is compared with what remains rather than added to pos, so a huge value
        // cannot overflow the test.
        if (length > bytes.size() - pos - 12) {
            return failure("the file ends in the middle of a chunk");
        }
        const std::string_view data = bytes.substr(pos + 8, length);
        // The check sum covers the type and the data but not the length field.
        if (crc32(bytes.substr(pos + 4, 4 + length)) != bigEndian32(bytes, pos + 8 + length)) {
            return failure("the chunk " + std::string(type) + " fails its check sum");
        }
        pos += 12 + length;
        if (!haveHeader && type != "IHDR") {
            return failure("the file does not start with a picture header");
        }
        if (type == "IHDR") {
            if (haveHeader) {
                return failure("the file holds two picture headers");
            }
            std::string why = checkHeader(data, h);
            if (!why.empty()) {
                return failure(std::move(why));
            }
            haveHeader = true;
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length == 0 || length / 3 > 256) {
                return failure("the palette has a wrong size");
            }
            // The entries start opaque; a transparency chunk that follows may lower the alpha of
            // the first ones and leaves the rest at 255.
            palette.clear();
            for (std::size_t i = 0; i < length; i += 3) {
                palette.push_back({static_cast<std::uint8_t>(data[i]),
                                   static_cast<std::uint8_t>(data[i + 1]),
                                   static_cast<std::uint8_t>(data[i + 2]), 255});
            }
        } else if (type == "tRNS") {
            if (h.colourType == 3) {
                for (std::size_t i = 0; i < length && i < palette.size(); ++i) {
                    palette[i][3] = static_cast<std::uint8_t>(data[i]);
                }
            } else if (h.colourType == 0 && length == 2) {
                // The value is stored in two bytes, high byte first. Samples have at most 8 bits
                // here, so the low byte is enough.
                transparent[0] = static_cast<std::uint8_t>(data[1]);
            } else if (h.colourType == 2 && length == 6) {
                for (std::size_t i = 0; i < 3; ++i) {
                    transparent[i] = static_cast<std::uint8_t>(data[2 * i + 1]);
                }
            }
        } else if (type == "IDAT") {
            if (idat.size() + length > kMaxPngFileBytes) {
                return failure("the file is larger than this program reads as a picture");
            }
            // The image data may be split at any byte over several chunks; the pieces form one
            // zlib stream and are unpacked only once all are joined.
            idat.append(data);
        } else if (type == "IEND") {
            haveEnd = true;
        } else if ((static_cast<std::uint8_t>(type[0]) & 0x20) == 0) {
            // A capital first letter (bit 0x20 clear) marks a chunk that a reader must understand.
            // Others, such as tEXt, are skipped.
            return failure("the picture needs the chunk " + std::string(type) +
                           ", which this program does not know");
        }
    }
    if (idat.empty()) {
        return failure("the picture holds no image data");
    }
    if (h.colourType == 3 && palette.empty()) {
        return failure("the picture has no palette");
    }
    const std::size_t bitsPerPixel =
        static_cast<std::size_t>(h.depth) * static_cast<std::size_t>(h.channels);
    // Rows are padded to whole bytes: 150 pixels of 1 bit give (150 + 7) / 8 = 19 bytes.
    const std::size_t rowBytes = (bitsPerPixel * h.width + 7) / 8;
    // The filters work on bytes, so the distance to the left neighbour is at least 1 even when
    // several pixels share a byte.
    const std::size_t pixelBytes = bitsPerPixel < 8 ? 1 : bitsPerPixel / 8;
    const std::size_t expected = (rowBytes + 1) * h.height;
    std::string raw;
    // The exact size also serves as the limit, so a stream that unpacks to more is refused by
    // zlibInflate and the test below only has to catch a shorter one.
    InflateResult unpacked = zlibInflate(idat, raw, expected);
    if (!unpacked.ok) {
        return failure(std::move(unpacked.error));
    }
    if (raw.size() != expected) {
        return failure("the image data is shorter than the picture");
    }
    std::vector<std::uint8_t> rows;
    std::string why = unfilter(raw, rowBytes, pixelBytes, h.height, rows);
    if (!why.empty()) {
        return failure(std::move(why));
    }
    PngReadResult result;
    result.ok = true;
    RgbaPicture& picture = result.picture;
    picture.width = h.width;
    picture.height = h.height;
    picture.rgba.assign(static_cast<std::size_t>(h.width) * h.height * 4, 0);
    const int maxSample = (1 << h.depth) - 1;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        const std::uint8_t* row = rows.data() + y * rowBytes;
        for (std::uint32_t x = 0; x < h.width; ++x) {
            std::uint8_t* out =
                picture.rgba.data() + (static_cast<std::size_t>(y) * h.width + x) * 4;
            switch (h.colourType) {
            case 0: {
                const int sample = sampleAt(row, x, h.depth);
                // Spreads the sample over 0 to 255: at depth 2 the values 0, 1, 2 and 3 become 0,
                // 85, 170 and 255.
                const auto grey = static_cast<std::uint8_t>(sample * 255 / maxSample);
                out[0] = out[1] = out[2] = grey;
                // The transparent grey is given at the picture's own depth, so the sample is
                // compared before scaling.
                out[3] = sample == transparent[0] ? 0 : 255;
                break;
            }
            case 3: {
                const auto index = static_cast<std::size_t>(sampleAt(row, x, h.depth));
                // The depth may allow more indexes than the palette has entries: 4 bits reach 15
                // even with ten colours.
                if (index >= palette.size()) {
                    // Replaces the whole result, so the caller does not receive a half-filled
                    // picture.
                    result = failure("a pixel names a colour the palette does not hold");
                    return result;
                }
                for (std::size_t c = 0; c < 4; ++c) {
                    out[c] = palette[index][c];
                }
                break;
            }
            case 2: {
                const std::uint8_t* p = row + x * 3;
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                const bool clear =
                    p[0] == transparent[0] && p[1] == transparent[1] && p[2] == transparent[2];
                out[3] = clear ? 0 : 255;
                break;
            }
            case 4: {
                const std::uint8_t* p = row + x * 2;
                out[0] = out[1] = out[2] = p[0];
                out[3] = p[1];
                break;
            }
            // Only colour type 6 arrives here, since checkHeader refuses the types not listed.
            default: {
                const std::uint8_t* p = row + x * 4;
                for (std::size_t c = 0; c < 4; ++c) {
                    out[c] = p[c];
                }
                break;
            }
            }
        }
    }
    return result;
}

} // namespace kx
