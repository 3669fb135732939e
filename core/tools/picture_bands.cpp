/*
 * Reduces a colour picture to column bytes for a banded display and prints those bytes as text.
 * The functions form a chain: blackPixels makes one flag per pixel, bandBytes packs eight rows of
 * flags into a byte, and bandLines writes one line per band. No state is kept between calls.
 */
#include "tools/picture_bands.h"

#include "tools/png_read.h"

namespace kx {

BwPicture blackPixels(const RgbaPicture& picture) {
    BwPicture bw;
    bw.width = static_cast<int>(picture.width);
    bw.height = static_cast<int>(picture.height);
    bw.set.assign(static_cast<std::size_t>(bw.width) * static_cast<std::size_t>(bw.height), false);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            bw.set[static_cast<std::size_t>(y) * picture.width + x] =
                p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
        }
    }
    return bw;
}

BandBytes bandBytes(const BwPicture& picture) {
    BandBytes bands{};
    for (int b = 0; b < kBandCount; ++b) {
        for (int x = 0; x < kBandColumns; ++x) {
            std::uint8_t byte = 0;
            for (int k = 0; k < kBandRows; ++k) {
                if (picture.at(x, b * kBandRows + k)) {
                    // Rows 0 and 3 of a band set, the others clear, give 1 | 8 = 9.
                    byte = static_cast<std::uint8_t>(byte | (1u << k));
                }
            }
            bands[static_cast<std::size_t>(b)][static_cast<std::size_t>(x)] = byte;
        }
    }
    return bands;
}

std::array<std::string, kBandCount> bandLines(const BandBytes& bands, bool decimal) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::string, kBandCount> lines;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        std::string& line = lines[b];
        for (const std::uint8_t byte : bands[b]) {
            if (decimal) {
                line += std::to_string(byte);
                line += ',';
            } else {
                // The high digit comes first and a leading zero is kept, so 10 gives "0A"; the
                // fixed two digits make a separator unnecessary.
                line += kDigits[byte >> 4];
                line += kDigits[byte & 0x0F];
            }
        }
    }
    return lines;
}

} // namespace kx
