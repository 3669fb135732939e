#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct RgbaPicture;

// The display the picture converter fills: 150 columns, four bands of eight
// pixel rows each.
inline constexpr int kBandColumns = 150;
inline constexpr int kBandCount = 4;
inline constexpr int kBandRows = 8;

// A black-and-white picture of any size, one flag per pixel (true = set),
// rows from the top.
struct BwPicture {
    int width = 0;
    int height = 0;
    std::vector<bool> set;

    bool at(int x, int y) const {
        return x < width && y < height && set[static_cast<std::size_t>(y * width + x)];
    }
};

// Only a pixel that is exactly opaque black counts as set; every other colour,
// dark grey included, counts as clear.
BwPicture blackPixels(const RgbaPicture& picture);

// Band b's column byte for x has bit k set when the pixel at (x, 8b + k) is
// set: the top row of a band is the lowest bit. Only the top-left 150 x 32
// pixels count; the area outside a smaller picture counts as clear.
using BandBytes = std::array<std::array<std::uint8_t, kBandColumns>, kBandCount>;
BandBytes bandBytes(const BwPicture& picture);

// The four lines of the converter's text box, top band first: in hexadecimal
// 300 upper-case digits a line; in decimal each value followed by ",".
std::array<std::string, kBandCount> bandLines(const BandBytes& bands, bool decimal);

} // namespace kx
