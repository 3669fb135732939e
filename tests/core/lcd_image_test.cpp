// The display image drawn from display RAM, and the PNG file written of it.

#include "../support/png_reader.h"
#include "sim/lcd_image.h"
#include "sim/machine_map.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace kx {
namespace {

using Memory = std::array<std::uint8_t, 65536>;

MachineMap mapWithDisplayAt(std::uint16_t base) {
    MachineMap map;
    map.displayBase = base;
    map.annunciators = static_cast<std::uint16_t>(base == 0 ? 0 : base + 0x83C);
    return map;
}

std::span<const std::uint8_t, 65536> view(const Memory& memory) {
    return std::span<const std::uint8_t, 65536>(memory);
}

int darkCount(const LcdImage& image) {
    int count = 0;
    for (int y = 0; y < kLcdHeight; ++y) {
        for (int x = 0; x < kLcdWidth; ++x) {
            count += image.dark(x, y) ? 1 : 0;
        }
    }
    return count;
}

TEST(LcdByteAddress, CornersLinesAndBlocks) {
    struct Case {
        std::uint16_t base;
        int x;
        int line;
        std::uint16_t address;
    };
    const std::array<Case, 16> cases = {{
        {0x2800, 0, 0, 0x2800},   // top left
        {0x2800, 29, 0, 0x281D},  // last column of the first block
        {0x2800, 30, 0, 0x2A00},  // the second block starts a new 512 bytes
        {0x2800, 60, 0, 0x2C00},  //
        {0x2800, 90, 0, 0x2E00},  //
        {0x2800, 120, 0, 0x3000}, // fifth block
        {0x2800, 149, 0, 0x301D}, // top right
        {0x2800, 0, 1, 0x2840},   // line 2 sits in the second 64 bytes
        {0x2800, 0, 2, 0x281E},   // line 3 follows line 1
        {0x2800, 0, 3, 0x285E},   // line 4 follows line 2
        {0x2800, 29, 3, 0x287B},  // end of line 4 in the first block
        {0x2800, 59, 1, 0x2A5D},  // last column of line 2 in the second block
        {0x2800, 149, 3, 0x307B}, // bottom right
        {0x2800, 75, 2, 0x2C2D},  // block 2, column 15 of line 3
        {0x7000, 0, 1, 0x7040},   // the PC-1350's display RAM, same layout
        {0x7000, 149, 3, 0x787B}, //
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE("base " + std::to_string(c.base) + " x " + std::to_string(c.x) + " line " +
                     std::to_string(c.line));
        EXPECT_EQ(lcdByteAddress(c.base, c.x, c.line), c.address);
    }
}

// Every dot column of every line has a byte of its own, inside the five
// blocks, and none of them is the byte of the status symbols.
TEST(LcdByteAddress, EveryByteIsDistinctAndInsideTheBlocks) {
    const std::uint16_t base = 0x2800;
    std::set<std::uint16_t> seen;
    for (int line = 0; line < 4; ++line) {
        for (int x = 0; x < kLcdWidth; ++x) {
            const std::uint16_t address = lcdByteAddress(base, x, line);
            EXPECT_TRUE(seen.insert(address).second) << "x " << x << " line " << line;
            const int offset = address - base;
            ASSERT_GE(offset, 0);
            EXPECT_LT(offset % 0x200, 0x7C) << "x " << x << " line " << line;
            EXPECT_LT(offset / 0x200, 5) << "x " << x << " line " << line;
        }
    }
    EXPECT_EQ(seen.size(), 600u);
    EXPECT_EQ(seen.count(0x303C), 0u);
}

TEST(LcdImage, DotsComeFromTheirBytesWithBitZeroOnTop) {
    auto memory = std::make_unique<Memory>();
    (*memory)[0x2800] = 0x01; // (0,0)
    (*memory)[0x281D] = 0x80; // (29,7)
    (*memory)[0x2A00] = 0xFF; // (30,0)..(30,7)
    (*memory)[0x2840] = 0x02; // line 2: (0,9)
    (*memory)[0x281E] = 0x04; // line 3: (0,18)
    (*memory)[0x2E5E] = 0x10; // line 4 of block 3: (90,28)
    (*memory)[0x307B] = 0x80; // (149,31)
    (*memory)[0x303C] = 0xFF; // status symbols: not part of the dot matrix
    (*memory)[0x2880] = 0xFF; // spare bytes between the lines
    const MachineMap map = mapWithDisplayAt(0x2800);
    const std::optional<LcdImage> image = lcdImage(map, view(*memory), true);
    ASSERT_TRUE(image);
    struct Dot {
        int x;
        int y;
    };
    const std::array<Dot, 14> dark = {{{0, 0},
                                       {29, 7},
                                       {30, 0},
                                       {30, 1},
                                       {30, 2},
                                       {30, 3},
                                       {30, 4},
                                       {30, 5},
                                       {30, 6},
                                       {30, 7},
                                       {0, 9},
                                       {0, 18},
                                       {90, 28},
                                       {149, 31}}};
    for (const Dot& dot : dark) {
        SCOPED_TRACE(std::to_string(dot.x) + "," + std::to_string(dot.y));
        EXPECT_TRUE(image->dark(dot.x, dot.y));
    }
    EXPECT_EQ(darkCount(*image), static_cast<int>(dark.size()));
    EXPECT_FALSE(image->dark(0, 1));
    EXPECT_FALSE(image->dark(1, 0));
    EXPECT_FALSE(image->dark(31, 0));
}

TEST(LcdImage, DisplayOffIsBlankAndAnUnknownLayoutIsNone) {
    auto memory = std::make_unique<Memory>();
    memory->fill(0xFF);
    const MachineMap map = mapWithDisplayAt(0x7000);
    const std::optional<LcdImage> on = lcdImage(map, view(*memory), true);
    ASSERT_TRUE(on);
    EXPECT_EQ(darkCount(*on), kLcdWidth * kLcdHeight);
    const std::optional<LcdImage> off = lcdImage(map, view(*memory), false);
    ASSERT_TRUE(off);
    EXPECT_EQ(darkCount(*off), 0);
    EXPECT_EQ(off->pixels.size(), static_cast<std::size_t>(kLcdWidth * kLcdHeight));
    EXPECT_FALSE(lcdImage(mapWithDisplayAt(0), view(*memory), true));
}

// A picture with dots at places no simple rule draws: a diagonal, a frame
// corner and a lone dot.
LcdImage testPicture() {
    LcdImage image;
    const auto set = [&](int x, int y) {
        image.pixels[static_cast<std::size_t>(y * kLcdWidth + x)] = 1;
    };
    for (int i = 0; i < kLcdHeight; ++i) {
        set(i * 4, i);
    }
    for (int x = 0; x < 10; ++x) {
        set(x, 0);
    }
    set(149, 31);
    set(77, 13);
    return image;
}

TEST(LcdPng, ReadsBackAtEveryScale) {
    const LcdImage image = testPicture();
    struct Case {
        int scale;
        int drawn;
        std::size_t storedBlocks;
    };
    // Scale 4 makes 601 * 128 bytes of rows: more than one stored block.
    const std::array<Case, 6> cases = {{
        {1, 1, 1},
        {2, 2, 1},
        {3, 3, 1},
        {4, 4, 2},
        {0, 1, 1},
        {100, kMaxPngScale, 19},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        const kxtest::PngPicture picture = kxtest::readPng(lcdPng(image, c.scale));
        ASSERT_EQ(picture.error, "");
        EXPECT_EQ(picture.chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        ASSERT_EQ(picture.width, static_cast<std::uint32_t>(kLcdWidth * c.drawn));
        ASSERT_EQ(picture.height, static_cast<std::uint32_t>(kLcdHeight * c.drawn));
        EXPECT_EQ(picture.storedBlocks, c.storedBlocks);
        bool same = true;
        for (std::uint32_t y = 0; y < picture.height && same; ++y) {
            for (std::uint32_t x = 0; x < picture.width && same; ++x) {
                const bool dark =
                    image.dark(static_cast<int>(x) / c.drawn, static_cast<int>(y) / c.drawn);
                const std::uint8_t grey = picture.at(x, y);
                same = dark ? grey == 0x00 : grey == 0xC8;
                EXPECT_TRUE(same) << "pixel " << x << "," << y << " is " << int{grey};
            }
        }
    }
}

// The reader would let a broken file through if it checked nothing: one
// changed byte in the rows must fail the chunk's CRC.
TEST(LcdPng, AChangedByteBreaksTheChunkCrc) {
    std::string file = lcdPng(testPicture(), 1);
    ASSERT_EQ(kxtest::readPng(file).error, "");
    const std::size_t idatData = 8 + 25 + 8; // signature, IHDR chunk, IDAT length and type
    file[idatData + 100] = static_cast<char>(file[idatData + 100] ^ 0x40);
    EXPECT_EQ(kxtest::readPng(file).error, "CRC mismatch in IDAT");
}

} // namespace
} // namespace kx
