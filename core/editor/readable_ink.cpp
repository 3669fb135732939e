#include "editor/readable_ink.h"

#include <algorithm>
#include <cmath>

namespace kx {
namespace {

constexpr double kReadableContrast = 4.5;
// Grounds darker than this are a dark theme's; lighter ones keep every ink.
constexpr double kDarkGround = 0.2;

double channel(std::uint32_t rgb, int shift) {
    const double c = static_cast<double>((rgb >> shift) & 0xFFu) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint32_t towardsWhite(std::uint32_t rgb, double t) {
    std::uint32_t out = 0;
    for (const int shift : {16, 8, 0}) {
        const double c = static_cast<double>((rgb >> shift) & 0xFFu);
        const auto lifted = static_cast<std::uint32_t>(std::lround(c + t * (255.0 - c)));
        out |= std::min<std::uint32_t>(lifted, 255u) << shift;
    }
    return out;
}

} // namespace

double relativeLuminance(std::uint32_t rgb) {
    return 0.2126 * channel(rgb, 16) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 0);
}

double contrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t readableInk(std::uint32_t inkRgb, std::uint32_t groundRgb) {
    inkRgb &= 0xFFFFFFu;
    groundRgb &= 0xFFFFFFu;
    if (relativeLuminance(groundRgb) >= kDarkGround ||
        contrastRatio(inkRgb, groundRgb) >= kReadableContrast) {
        return inkRgb;
    }
    // A grey is the plain text colour of light paper: on dark paper its
    // mirror image is, so black keywords become white ones.
    const std::uint32_t r = (inkRgb >> 16) & 0xFFu;
    if (r == ((inkRgb >> 8) & 0xFFu) && r == (inkRgb & 0xFFu)) {
        inkRgb = 0xFFFFFFu - inkRgb;
        if (contrastRatio(inkRgb, groundRgb) >= kReadableContrast) {
            return inkRgb;
        }
    }
    // The least lift that reads: contrast grows steadily towards white.
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 20; ++step) {
        const double mid = (low + high) / 2.0;
        (contrastRatio(towardsWhite(inkRgb, mid), groundRgb) >= kReadableContrast ? high : low) =
            mid;
    }
    return towardsWhite(inkRgb, high);
}

} // namespace kx
