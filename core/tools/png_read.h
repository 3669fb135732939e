#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The largest PNG file the reader takes, and the largest picture it unpacks:
// far above any picture meant for a 150 x 32 display, low enough that a
// hostile file cannot claim much memory.
inline constexpr std::size_t kMaxPngFileBytes = std::size_t{32} << 20;
inline constexpr std::uint32_t kMaxPngSide = 8192;
inline constexpr std::size_t kMaxPngPixels = std::size_t{1} << 22;

// A picture as red, green, blue and alpha bytes per pixel, rows from the top.
struct RgbaPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes

    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

struct PngReadResult {
    bool ok = false;
    std::string error; // why the file cannot be used, for a message naming the file
    RgbaPicture picture;
};

// Reads a PNG file held in `bytes`: grey (1, 2, 4 or 8 bits), grey with
// alpha, RGB and RGBA (8 bits each), palette (1, 2, 4 or 8 bits), with a
// transparency chunk where one is given. Interlaced pictures and 16-bit
// samples are refused with a message, as is any broken or oversized file.
PngReadResult readPng(std::string_view bytes);

} // namespace kx
