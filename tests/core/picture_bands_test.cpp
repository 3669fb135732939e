/*
 * Checks how a black-and-white picture is packed into four bands of 150 column bytes and how those
 * bytes are written as text. Pictures are built by hand with blank and setPixel, packed by
 * kx::bandBytes and, in the first two tests, printed by kx::bandLines, whose second argument picks
 * decimal instead of hex. Band b covers rows 8b to 8b + 7, with the topmost of them in the lowest
 * bit. The last test goes one step back and fixes which RGBA colours kx::blackPixels turns into
 * set pixels.
 */
#include "tools/picture_bands.h"
#include "tools/png_read.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

kx::BwPicture blank(int width, int height) {
    kx::BwPicture p;
    p.width = width;
    p.height = height;
    p.set.assign(static_cast<std::size_t>(width * height), false);
    return p;
}

// Both coordinates must lie inside the picture: the index is not checked, and an x past the width
// would land in a later row.
void setPixel(kx::BwPicture& p, int x, int y) {
    p.set[static_cast<std::size_t>(y * p.width + x)] = true;
}

TEST(PictureBands, WhitePictureGivesZeros) {
    const auto lines = kx::bandLines(kx::bandBytes(blank(150, 32)), false);
    for (const std::string& line : lines) {
        EXPECT_EQ(line, std::string(300, '0'));
    }
    // A comma follows the last number too, so 150 zeros give 300 characters.
    std::string decimal;
    for (int i = 0; i < 150; ++i) {
        decimal += "0,";
    }
    for (const std::string& line : kx::bandLines(kx::bandBytes(blank(150, 32)), true)) {
        EXPECT_EQ(line, decimal);
    }
}

struct PixelCase {
    int x;
    int y;
    std::size_t band;
    std::size_t column;
    std::uint8_t value;
    const char* hex;
    const char* decimal;
};

TEST(PictureBands, OnePixelLandsInItsBandAndBit) {
    // Pixel 10,19 traced: 19 / 8 gives band 2 and 19 % 8 gives bit 3, hence 0x08 in column 10.
    const std::array<PixelCase, 6> cases{{
        {0, 0, 0, 0, 0x01, "01", "1"},
        {0, 7, 0, 0, 0x80, "80", "128"},
        {0, 8, 1, 0, 0x01, "01", "1"},
        {149, 31, 3, 149, 0x80, "80", "128"},
        {10, 19, 2, 10, 0x08, "08", "8"},
        {75, 4, 0, 75, 0x10, "10", "16"},
    }};
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        kx::BwPicture p = blank(150, 32);
        setPixel(p, c.x, c.y);
        const kx::BandBytes bands = kx::bandBytes(p);
        for (std::size_t b = 0; b < 4; ++b) {
            for (std::size_t x = 0; x < 150; ++x) {
                EXPECT_EQ(bands[b][x], (b == c.band && x == c.column) ? c.value : 0);
            }
        }
        const auto hex = kx::bandLines(bands, false);
        EXPECT_EQ(hex[c.band].substr(c.column * 2, 2), c.hex);
        const auto dec = kx::bandLines(bands, true);
        // Decimal numbers vary in width, so the column is reached by stepping over c.column
        // commas. Hex has two digits for each column and can be cut out directly.
        std::size_t start = 0;
        for (std::size_t i = 0; i < c.column; ++i) {
            start = dec[c.band].find(',', start) + 1;
        }
        EXPECT_EQ(dec[c.band].substr(start, dec[c.band].find(',', start) - start), c.decimal);
    }
}

TEST(PictureBands, LargerPictureCountsOnlyTheTopLeftPart) {
    kx::BwPicture p = blank(200, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (x >= 150 || y >= 32) {
                setPixel(p, x, y);
            }
        }
    }
    // The last pixel that still counts, to show that the cut falls right behind it and not before.
    setPixel(p, 149, 31);
    const kx::BandBytes bands = kx::bandBytes(p);
    for (std::size_t b = 0; b < 4; ++b) {
        for (std::size_t x = 0; x < 150; ++x) {
            EXPECT_EQ(bands[b][x], (b == 3 && x == 149) ? 0x80 : 0) << b << " " << x;
        }
    }
}

TEST(PictureBands, AreaOutsideASmallerPictureIsClear) {
    kx::BwPicture p = blank(10, 12);
    std::fill(p.set.begin(), p.set.end(), true);
    const kx::BandBytes bands = kx::bandBytes(p);
    for (std::size_t x = 0; x < 150; ++x) {
        EXPECT_EQ(bands[0][x], x < 10 ? 0xFF : 0) << x;
        EXPECT_EQ(bands[1][x], x < 10 ? 0x0F : 0) << x; // rows 8 to 11 only
        EXPECT_EQ(bands[2][x], 0) << x;
        EXPECT_EQ(bands[3][x], 0) << x;
    }
}

struct ColourCase {
    std::array<std::uint8_t, 4> rgba;
    bool set;
};

TEST(PictureBands, OnlyOpaqueBlackCountsAsSet) {
    const std::array<ColourCase, 6> cases{{
        {{0, 0, 0, 255}, true},
        {{1, 0, 0, 255}, false},
        {{0, 0, 1, 255}, false},
        {{32, 32, 32, 255}, false}, // dark grey
        {{0, 0, 0, 0}, false},      // transparent
        {{255, 255, 255, 255}, false},
    }};
    for (const ColourCase& c : cases) {
        kx::RgbaPicture rgba;
        rgba.width = 2;
        rgba.height = 1;
        // The second pixel is opaque black in each case, so a verdict on the first must not carry
        // over to it.
        rgba.rgba = {c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3], 0, 0, 0, 255};
        const kx::BwPicture bw = kx::blackPixels(rgba);
        EXPECT_EQ(bw.at(0, 0), c.set) << int(c.rgba[0]) << " " << int(c.rgba[3]);
        EXPECT_TRUE(bw.at(1, 0));
    }
}

} // namespace
