#include "editor/readable_ink.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kDarkGrey = 0x2D2D2D; // a dark theme's editor ground
constexpr std::uint32_t kBlack = 0x000000;

int red(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF);
}
int green(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF);
}
int blue(std::uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

TEST(ReadableInk, ContrastMeasureMatchesTheKnownEnds) {
    EXPECT_NEAR(kx::contrastRatio(kBlack, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(kx::contrastRatio(0x808080, 0x808080), 1.0, 1e-9);
    EXPECT_NEAR(kx::relativeLuminance(0x00FF00), 0.7152, 1e-4);
}

// On a light ground the rules' colours are the user's choice and stay.
TEST(ReadableInk, ALightGroundKeepsEveryInk) {
    const std::array<std::uint32_t, 5> inks{kBlack, 0x000080, 0x008000, 0xFFFF00, 0xFFFFFF};
    for (const std::uint32_t ground : {kWhite, 0xF0F0F0u, 0xC0C0C0u}) {
        for (const std::uint32_t ink : inks) {
            SCOPED_TRACE(ink);
            EXPECT_EQ(kx::readableInk(ink, ground), ink);
        }
    }
}

TEST(ReadableInk, ADarkGroundLiftsOnlyWhatDoesNotRead) {
    struct Case {
        const char* name;
        std::uint32_t ink;
        std::uint32_t ground;
    };
    const std::array<Case, 6> cases{{
        {"dark red", 0x400000, kDarkGrey},
        {"navy directive", 0x000080, kDarkGrey},
        {"green comment", 0x008000, kDarkGrey},
        {"red string", 0xFF0000, kDarkGrey},
        {"blue on black", 0x0000FF, kBlack},
        {"maroon on navy", 0x800000, 0x000040},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(kx::contrastRatio(c.ink, c.ground), 4.5);
        const std::uint32_t lifted = kx::readableInk(c.ink, c.ground);
        EXPECT_GE(kx::contrastRatio(lifted, c.ground), 4.5);
        // No more than needed: white would read too, but loses the colour.
        EXPECT_LT(kx::contrastRatio(lifted, c.ground), 5.0);
        // The hue survives: the strongest channel stays the strongest.
        const int r = red(c.ink), g = green(c.ink), b = blue(c.ink);
        if (r > g && r > b) {
            EXPECT_GT(red(lifted), green(lifted));
            EXPECT_GT(red(lifted), blue(lifted));
        } else if (g > r && g > b) {
            EXPECT_GT(green(lifted), red(lifted));
        } else if (b > r && b > g) {
            EXPECT_GT(blue(lifted), red(lifted));
            EXPECT_GT(blue(lifted), green(lifted));
        }
    }
    // Greys are mirrored: black keywords become white ones, not dim grey.
    EXPECT_EQ(kx::readableInk(kBlack, kDarkGrey), kWhite);
    EXPECT_EQ(kx::readableInk(0x404040, kDarkGrey), 0xBFBFBFu);
    const std::uint32_t midGrey = kx::readableInk(0x707070, 0x606060);
    EXPECT_GE(kx::contrastRatio(midGrey, 0x606060), 4.5);
    // Inks that read already stay as they are.
    for (const std::uint32_t ink : {0xFFFFFFu, 0xC0C0C0u, 0xFFFF00u, 0x00FF00u}) {
        SCOPED_TRACE(ink);
        EXPECT_EQ(kx::readableInk(ink, kDarkGrey), ink);
    }
}

} // namespace
