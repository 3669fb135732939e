#include "sim/lcd_image.h"

#include "sim/machine_map.h"

#include <algorithm>
#include <array>

namespace kx {
namespace {

constexpr int kColumnsPerBlock = 30;
constexpr int kBlockSize = 0x200;
constexpr int kLines = kLcdHeight / 8;
// The four text lines interleave inside a block: lines 1 and 3 share the
// first 64 bytes, lines 2 and 4 the second.
constexpr std::array<int, kLines> kLineOffsets = {0x00, 0x40, 0x1E, 0x5E};

// The grey of the glass where no dot is dark; black dots on it.
constexpr std::uint8_t kLightGrey = 0xC8;
constexpr std::uint8_t kDark = 0x00;

// A stored deflate block holds at most this many bytes.
constexpr std::size_t kStoredBlockMax = 65535;

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c = kCrcTable[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes) {
    constexpr std::uint32_t kBase = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char ch : bytes) {
        a = (a + static_cast<std::uint8_t>(ch)) % kBase;
        b = (b + a) % kBase;
    }
    return b << 16 | a;
}

void putBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift & 0xFF));
    }
}

void putLittleEndian16(std::string& out, std::size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

// Length, type, data and the CRC over type and data.
void putChunk(std::string& out, std::string_view type, std::string_view data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    putBigEndian32(out, crc32(typed));
}

// A zlib stream that stores the bytes without compressing them: a 150 x 32
// picture is small, and the file needs no compression library.
std::string storedZlib(std::string_view raw) {
    std::string out;
    out.push_back(static_cast<char>(0x78)); // deflate, 32 KB window
    out.push_back(static_cast<char>(0x01)); // no dictionary; header divisible by 31
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(static_cast<char>(last ? 0x01 : 0x00));
        putLittleEndian16(out, length);
        putLittleEndian16(out, ~length & 0xFFFF);
        out.append(raw.substr(at, length));
        at += length;
    } while (at < raw.size());
    putBigEndian32(out, adler32(raw));
    return out;
}

} // namespace

std::uint16_t lcdByteAddress(std::uint16_t displayBase, int x, int line) {
    const int block = x / kColumnsPerBlock;
    const int column = x % kColumnsPerBlock;
    return static_cast<std::uint16_t>(displayBase + block * kBlockSize + kLineOffsets[line] +
                                      column);
}

std::optional<LcdImage> lcdImage(const MachineMap& map, std::span<const std::uint8_t, 65536> memory,
                                 bool on) {
    if (map.displayBase == 0) {
        return std::nullopt;
    }
    LcdImage image;
    if (!on) {
        return image;
    }
    for (int line = 0; line < kLines; ++line) {
        for (int x = 0; x < kLcdWidth; ++x) {
            const std::uint8_t byte = memory[lcdByteAddress(map.displayBase, x, line)];
            for (int bit = 0; bit < 8; ++bit) {
                image.pixels[static_cast<std::size_t>((line * 8 + bit) * kLcdWidth + x)] =
                    static_cast<std::uint8_t>(byte >> bit & 1);
            }
        }
    }
    return image;
}

std::string lcdPng(const LcdImage& image, int scale) {
    scale = std::clamp(scale, 1, kMaxPngScale);
    const int width = kLcdWidth * scale;
    const int height = kLcdHeight * scale;

    // Each row starts with filter type 0 (none).
    std::string raw;
    raw.reserve(static_cast<std::size_t>((width + 1) * height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>(image.dark(x / scale, y / scale) ? kDark : kLightGrey));
        }
    }

    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    header.push_back(8); // bits per sample
    header.push_back(0); // greyscale
    header.push_back(0); // deflate
    header.push_back(0); // filters of type 0..4
    header.push_back(0); // not interlaced

    std::string png("\x89PNG\r\n\x1A\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", {});
    return png;
}

} // namespace kx
