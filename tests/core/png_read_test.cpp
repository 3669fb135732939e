/*
 * Tests the way from PNG bytes to pixels, and the unpacking of zlib streams. Good files are
 * compared pixel by pixel with a pattern computed by colourAt and then taken on through
 * kx::blackPixels and kx::bandBytes; a picture written by kx::lcdPng must read back as well. Bad
 * input is mostly made by patching a good fixture or a small hand-built stream, and has to be
 * refused. Where a header value is to be the reason, the IHDR check sum is computed anew, so that
 * the refusal does not come from the sum.
 */
#include "sim/lcd_image.h"
#include "test_support.h"
#include "tools/picture_bands.h"
#include "tools/png_read.h"
#include "tools/zlib_inflate.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

// The pattern every fixture picture shows (see fixtures/png/make_pictures.py).
enum class Colour { Black, Grey, White };

// Black is tested first and wins where both rules hold, as at 0,0. At 1,4 the first sum is 19,
// which leaves 8, and the second is 5, which leaves 0: the pixel is grey. The fixtures are
// compared with this, so the two must change together.
Colour colourAt(int x, int y) {
    if ((x * 7 + y * 3) % 11 == 0) {
        return Colour::Black;
    }
    if ((x + y) % 5 == 0) {
        return Colour::Grey;
    }
    return Colour::White;
}

struct FixtureCase {
    const char* file;
    bool greyBecomesWhite; // a one-bit picture cannot hold the grey
    bool blackIsClear;     // black made transparent
};

TEST(PngRead, EveryKindOfFixtureReadsThePattern) {
    const std::array<FixtureCase, 8> cases{{
        {"rgb8_dynamic.png", false, false},
        {"rgba8_fixed.png", false, false},
        {"grey8_stored.png", false, false},
        {"greyalpha8_dynamic.png", false, false},
        {"grey1_dynamic.png", true, false},
        {"palette4_fixed.png", false, false},
        {"palette8_dynamic.png", false, false},
        {"palette2_clear_black.png", false, true},
    }};
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const kx::PngReadResult got =
            kx::readPng(kx::test::readFixture(kx::test::fixturePath(std::string("png/") + c.file)));
        ASSERT_TRUE(got.ok) << got.error;
        // The size is asserted rather than expected, because the loops below read 160 x 40 pixels
        // whatever the picture holds.
        ASSERT_EQ(got.picture.width, 160u);
        ASSERT_EQ(got.picture.height, 40u);
        // Mismatches are counted and reported once; a single decoding mistake could otherwise
        // print 6400 failures.
        int wrong = 0;
        for (std::uint32_t y = 0; y < 40; ++y) {
            for (std::uint32_t x = 0; x < 160; ++x) {
                Colour want = colourAt(static_cast<int>(x), static_cast<int>(y));
                if (want == Colour::Grey && c.greyBecomesWhite) {
                    want = Colour::White;
                }
                const std::uint8_t* p = got.picture.pixel(x, y);
                // Grey and palette files must arrive as three equal channels too, so one level
                // serves for red, green and blue.
                const std::uint8_t level = want == Colour::Black  ? 0
                                           : want == Colour::Grey ? 64
                                                                  : 255;
                const std::uint8_t alpha = (want == Colour::Black && c.blackIsClear) ? 0 : 255;
                if (p[0] != level || p[1] != level || p[2] != level || p[3] != alpha) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The band bytes of the top-left 150 x 32 part follow the black pixels.
        const kx::BandBytes bands = kx::bandBytes(kx::blackPixels(got.picture));
        for (int b = 0; b < 4; ++b) {
            for (int x = 0; x < 150; ++x) {
                int want = 0;
                for (int k = 0; k < 8; ++k) {
                    // Transparent black does not count as set, so in that case the bands must be
                    // zero throughout.
                    if (!c.blackIsClear && colourAt(x, 8 * b + k) == Colour::Black) {
                        want |= 1 << k;
                    }
                }
                EXPECT_EQ(bands[static_cast<std::size_t>(b)][static_cast<std::size_t>(x)], want);
            }
        }
    }
}

TEST(PngRead, ReadsThePicturesTheDisplayWriterMakes) {
    kx::LcdImage image;
    for (int y = 0; y < kx::kLcdHeight; ++y) {
        for (int x = 0; x < kx::kLcdWidth; ++x) {
            image.pixels[static_cast<std::size_t>(y * kx::kLcdWidth + x)] =
                (x * y) % 3 == 1 ? 1 : 0;
        }
    }
    const kx::PngReadResult got = kx::readPng(kx::lcdPng(image, 2));
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.picture.width, 300u);
    EXPECT_EQ(got.picture.height, 64u);
    const kx::BwPicture bw = kx::blackPixels(got.picture);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 300; ++x) {
            // The picture is drawn at scale 2, so halving the coordinates finds the display pixel:
            // 299,63 comes from 149,31.
            EXPECT_EQ(bw.at(x, y), image.dark(x / 2, y / 2)) << x << "," << y;
        }
    }
}

// Puts as many bytes in as it takes out, so the length and the offsets behind the patch stay the
// same as long as the patch ends inside the string. A patch given as a literal ends at its first
// zero byte, so a zero cannot be written this way.
std::string replaced(std::string bytes, std::size_t at, std::string_view with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* reasonPart;
};

TEST(PngRead, RefusesWhatItCannotUseWithAReason) {
    const std::string good = kx::test::readFixture(kx::test::fixturePath("png/rgb8_dynamic.png"));
    // IHDR data starts at byte 16: width, height, depth, colour type, ...
    auto withHeader = [&](std::size_t offset, char value) {
        std::string bytes = good;
        // The offset counts within the IHDR data: 0 is the top byte of the width, 7 the lowest
        // byte of the height, 8 the depth, 9 the colour type and 12 the interlace method.
        bytes[16 + offset] = value;
        // Recompute the IHDR CRC with the reader's own check: a correct CRC
        // is what a real file with this header would have.
        std::uint32_t crc = 0xFFFFFFFFu;
        // The sum covers the four letters of the chunk type and the 13 data bytes, but not the
        // length in front of them.
        for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
            crc ^= static_cast<std::uint8_t>(bytes[i]);
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
            }
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i) {
            // The sum follows the data at 12 + 4 + 13 = 29, high byte first.
            bytes[29 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
        }
        return bytes;
    };
    // The broken CRC case patches the width and keeps the old sum, while the withHeader cases
    // carry a matching sum and must be refused for the value itself. Clearing one byte is enough
    // for a zero height, since a height of 40 leaves the upper three bytes zero.
    const std::array<BadCase, 10> cases{{
        {"not a PNG", "GIF89a and more", "no PNG"},
        {"empty", "", "no PNG"},
        {"cut short", good.substr(0, good.size() / 2), "ends"},
        {"broken CRC", replaced(good, 17, "\x7F"), "check sum"},
        {"interlaced", withHeader(12, 1), "interlaced"},
        {"16 bits", withHeader(8, 16), "16 bits"},
        {"unknown colour type", withHeader(9, 5), "colour type"},
        {"RGB with 4 bits", withHeader(8, 4), "bit depth"},
        {"too wide", withHeader(0, 0x7F), "larger"},
        {"zero height", withHeader(7, 0), "no pixels"},
    }};
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kx::PngReadResult got = kx::readPng(c.bytes);
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.error.empty());
        EXPECT_NE(got.error.find(c.reasonPart), std::string::npos) << got.error;
    }
}

struct InflateCase {
    const char* name;
    std::string stream;
    bool ok;
    std::string content;
};

TEST(ZlibInflate, BlocksAndBrokenStreams) {
    // One final stored block holding "abc", built by hand.
    const std::string stored("\x78\x01\x01\x03\x00\xFC\xFF"
                             "abc"
                             "\x02\x4D\x01\x27",
                             14);
    // Offsets for the patches: header at 0 and 1, block byte at 2, length 3 at 3 and 4, its
    // complement at 5 and 6, text at 7 to 9, Adler sum at 10 to 13. Cutting after 8 bytes leaves
    // one letter of the three.
    const std::array<InflateCase, 5> cases{{
        {"stored", stored, true, "abc"},
        {"wrong Adler", replaced(stored, 13, "\x28"), false, ""},
        {"bad header", replaced(stored, 0, "\x79"), false, ""},
        {"length check wrong", replaced(stored, 5, "\xFD"), false, ""},
        {"cut short", stored.substr(0, 8), false, ""},
    }};
    for (const InflateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        const kx::InflateResult got = kx::zlibInflate(c.stream, out, 1000);
        EXPECT_EQ(got.ok, c.ok) << got.error;
        if (c.ok) {
            EXPECT_EQ(out, c.content);
        } else {
            EXPECT_FALSE(got.error.empty());
        }
    }
}

TEST(ZlibInflate, RefusesMoreThanTheLimit) {
    // The literal is split around abc because a hex escape swallows the hex digits behind it, and
    // these letters are hex digits. The length is given because the stream holds a zero byte,
    // where a C string would end.
    const std::string stored("\x78\x01\x01\x03\x00\xFC\xFF"
                             "abc"
                             "\x02\x4D\x01\x27",
                             14);
    std::string out;
    // The limit is inclusive: three bytes fail with 2 and pass with 3. A refused call may leave
    // bytes in out, but no more than the limit.
    EXPECT_FALSE(kx::zlibInflate(stored, out, 2).ok);
    EXPECT_LE(out.size(), 2u);
    EXPECT_TRUE(kx::zlibInflate(stored, out, 3).ok);
}

TEST(PngRead, RefusesAPictureThatUnpacksPastItsSize) {
    // A dynamic stream of a picture of 160 x 40 declared as 160 x 20: the
    // data is longer than the rows, which the reader must not take.
    std::string bytes = kx::test::readFixture(kx::test::fixturePath("png/palette8_dynamic.png"));
    std::uint32_t crc = 0xFFFFFFFFu;
    // Must come before the sum is taken. Patched afterwards, the file would be refused for its
    // check sum and the test would not reach the row data.
    bytes[16 + 7] = 20;
    for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
        }
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i) {
        bytes[29 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    }
    const kx::PngReadResult got = kx::readPng(bytes);
    EXPECT_FALSE(got.ok);
    EXPECT_NE(got.error.find("more bytes"), std::string::npos) << got.error;
}

} // namespace
