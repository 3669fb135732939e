#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx {

struct MachineMap;

inline constexpr int kLcdWidth = 150;
inline constexpr int kLcdHeight = 32;

// The dot-matrix part of the display, one byte per pixel, 1 = dark, rows
// from the top. The status symbols are read separately.
struct LcdImage {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kLcdWidth * kLcdHeight);
    bool dark(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * kLcdWidth + x)] != 0;
    }
};

// The address of the display byte holding the eight pixels of column `x`
// (0..149) in text line `line` (0..3, eight pixel rows each; bit 0 is the
// top row). Five 512-byte blocks of 30 columns; within a block the lines
// start at offsets 00h, 40h, 1Eh and 5Eh.
std::uint16_t lcdByteAddress(std::uint16_t displayBase, int x, int line);

// The display as the memory describes it; none when the model's layout is
// not known. `on` false (port C bit 0 clear) gives a blank display.
std::optional<LcdImage> lcdImage(const MachineMap& map, std::span<const std::uint8_t, 65536> memory,
                                 bool on);

// The largest `scale` lcdPng draws; larger values draw at this one, values
// below 1 at 1.
inline constexpr int kMaxPngScale = 16;

// A PNG file of the image: `scale` screen pixels per dot, dark dots black on
// a light grey ground. Returns the file's bytes.
std::string lcdPng(const LcdImage& image, int scale = 1);

} // namespace kx
