/*
 * Turns the bytes of a PNG held in memory into a PngPicture that a test can inspect. readPng walks
 * the chunks, joins the IDAT data, has inflateStored unpack it and then copies the samples without
 * their filter bytes. Faults are reported through the picture's error text: the first one found
 * ends the work, and whatever was filled in before it stays. A caller therefore looks at error
 * before using the other fields.
 */
#pragma once

// Reads back the PNG files the display writer makes, checking every part of
// the structure on the way: signature, chunk order, each chunk's CRC, the
// zlib header, stored deflate blocks (LEN against NLEN), the Adler-32 of the
// data, and one filter byte of type 0 before each row. It knows nothing of
// the writer's code: CRC and Adler are computed bit by bit here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxtest {

struct PngPicture {
    std::string error; // empty when the file was read
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    // In file order, each added once its CRC has matched; types the reader does not interpret are
    // listed too.
    std::vector<std::string> chunkTypes;
    std::size_t storedBlocks = 0;
    std::vector<std::uint8_t> grey; // width * height samples, rows from the top

    // Needs x < width, y < height and a picture read without error, since nothing is checked here.
    // With width 3, at(1, 2) reads grey[7].
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return grey[y * width + x]; }
};

// CRC-32 with the bits reflected: the register starts as all ones, shifts right and is inverted at
// the end. The four bytes "IEND" alone give 0xAE426082.
inline std::uint32_t pngCrcBitwise(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
        }
    }
    return ~crc;
}

// Both sums are reduced at every byte, so each fits its 16-bit half of the result. The single byte
// "a" (97) makes both 98, giving 0x00620062; empty input gives 1.
inline std::uint32_t adlerPlain(std::string_view bytes) {
    std::uint64_t a = 1;
    std::uint64_t b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return static_cast<std::uint32_t>(b << 16 | a);
}

// The caller makes sure four bytes exist from `at`. Going through uint8_t keeps a byte such as
// 0x89 from being sign-extended where char is signed.
inline std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

// The zlib stream's content, when it is made of stored blocks only.
inline std::string inflateStored(std::string_view zlib, PngPicture& picture) {
    // Two header bytes and four of Adler-32 are the least that can be there.
    if (zlib.size() < 6) {
        picture.error = "zlib stream too short";
        return {};
    }
    const auto cmf = static_cast<std::uint8_t>(zlib[0]);
    const auto flg = static_cast<std::uint8_t>(zlib[1]);
    // The low four bits must name deflate, both bytes read as one number must divide by 31, and no
    // preset dictionary is accepted. For example 0x78 0x01 is 30721, which is 31 * 991.
    if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) {
        picture.error = "bad zlib header";
        return {};
    }
    std::string out;
    std::size_t at = 2;
    for (;;) {
        if (at + 5 > zlib.size()) {
            picture.error = "stored block header cut off";
            return {};
        }
        const auto head = static_cast<std::uint8_t>(zlib[at]);
        // Bit 0 marks the last block and the next two bits are the type, 0 for stored. The rest is
        // padding, because a stored block's length starts on a byte boundary.
        if ((head >> 1) != 0) {
            picture.error = "block is not stored (or has stray bits)";
            return {};
        }
        // Low byte first, unlike the big-endian numbers elsewhere in a PNG. A block of 5 bytes has
        // 05 00 FA FF here.
        const unsigned len = static_cast<std::uint8_t>(zlib[at + 1]) |
                             static_cast<unsigned>(static_cast<std::uint8_t>(zlib[at + 2])) << 8;
        const unsigned nlen = static_cast<std::uint8_t>(zlib[at + 3]) |
                              static_cast<unsigned>(static_cast<std::uint8_t>(zlib[at + 4])) << 8;
        if ((len ^ 0xFFFFu) != nlen) {
            picture.error = "LEN and NLEN disagree";
            return {};
        }
        at += 5;
        if (at + len > zlib.size()) {
            picture.error = "stored block cut off";
            return {};
        }
        out.append(zlib.substr(at, len));
        at += len;
        ++picture.storedBlocks;
        if (head & 1) {
            break;
        }
    }
    // Exactly the checksum must remain after the last block.
    if (at + 4 != zlib.size()) {
        picture.error = "zlib stream does not end after the Adler-32";
        return {};
    }
    if (bigEndian32(zlib, at) != adlerPlain(out)) {
        picture.error = "Adler-32 mismatch";
        return {};
    }
    return out;
}

inline PngPicture readPng(std::string_view file) {
    PngPicture picture;
    if (file.substr(0, 8) != std::string_view("\x89PNG\r\n\x1A\n", 8)) {
        picture.error = "no PNG signature";
        return picture;
    }
    std::string idat;
    std::size_t at = 8;
    bool ended = false;
    while (at < file.size()) {
        // Length, type and CRC take 12 bytes even when a chunk has no data. This check also keeps
        // the subtraction below from wrapping.
        if (at + 12 > file.size()) {
            picture.error = "chunk cut off";
            return picture;
        }
        const std::uint32_t length = bigEndian32(file, at);
        if (length > file.size() - at - 12) {
            picture.error = "chunk longer than the file";
            return picture;
        }
        const std::string_view typed = file.substr(at + 4, 4 + length);
        const std::string type(typed.substr(0, 4));
        // The CRC covers type and data but not the length field.
        if (bigEndian32(file, at + 8 + length) != pngCrcBitwise(typed)) {
            picture.error = "CRC mismatch in " + type;
            return picture;
        }
        picture.chunkTypes.push_back(type);
        const std::string_view data = typed.substr(4);
        if (type == "IHDR") {
            if (length != 13) {
                picture.error = "IHDR of wrong length";
                return picture;
            }
            picture.width = bigEndian32(data, 0);
            picture.height = bigEndian32(data, 4);
            picture.bitDepth = static_cast<std::uint8_t>(data[8]);
            picture.colourType = static_cast<std::uint8_t>(data[9]);
            if (data[10] != 0 || data[11] != 0 || data[12] != 0) {
                picture.error = "unusual compression, filter or interlace method";
                return picture;
            }
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at arbitrary places, so it is
            // unpacked only after joining.
            idat.append(data);
        } else if (type == "IEND") {
            ended = true;
            at += 12 + length;
            break;
        }
        at += 12 + length;
    }
    if (!ended || at != file.size()) {
        picture.error = "no IEND at the end";
        return picture;
    }
    if (picture.chunkTypes.empty() || picture.chunkTypes.front() != "IHDR") {
        picture.error = "IHDR is not first";
        return picture;
    }
    if (picture.bitDepth != 8 || picture.colourType != 0) {
        picture.error = "not 8-bit greyscale";
        return picture;
    }
    const std::string raw = inflateStored(idat, picture);
    // An empty result can also come from valid empty data, so only error tells failure apart.
    if (!picture.error.empty()) {
        return picture;
    }
    const std::size_t rowBytes = std::size_t{picture.width} + 1;
    // A picture 3 wide and 2 high needs 8 bytes here and yields 6 samples.
    if (raw.size() != rowBytes * picture.height) {
        picture.error = "data is not width+1 bytes per row";
        return picture;
    }
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::string_view row = std::string_view(raw).substr(y * rowBytes, rowBytes);
        if (row[0] != 0) {
            picture.error = "row " + std::to_string(y) + " has a filter other than none";
            return picture;
        }
        for (std::size_t x = 1; x < rowBytes; ++x) {
            picture.grey.push_back(static_cast<std::uint8_t>(row[x]));
        }
    }
    return picture;
}

} // namespace kxtest
