#pragma once

#include <cstdint>

namespace kx {

// The colour rules were made for the white paper of a light desktop. On the
// dark ground of a dark desktop theme, black keywords and navy directives
// vanish; this turns a grey that does not read into its mirror image (black
// into white) and lifts a colour towards white, keeping its hue, until it
// reads (a contrast ratio of 4.5, the common measure for text). On a light
// ground every ink stays exactly as the rules give it: there the user's own
// choice of colours holds.
std::uint32_t readableInk(std::uint32_t inkRgb, std::uint32_t groundRgb);

// Relative luminance of a $RRGGBB colour, 0 (black) to 1 (white).
double relativeLuminance(std::uint32_t rgb);

// Contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrastRatio(std::uint32_t a, std::uint32_t b);

} // namespace kx
