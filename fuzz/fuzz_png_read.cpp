// Reads arbitrary bytes as a PNG picture, a zlib stream and a graphics file.
// Nothing may crash or read outside the input, and what comes out keeps the
// promises the readers make.

#include "tools/graphic_designer.h"
#include "tools/picture_bands.h"
#include "tools/png_read.h"
#include "tools/zlib_inflate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::size_t kMaxInput = std::size_t{1} << 20;
constexpr std::size_t kInflateLimit = std::size_t{1} << 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const kx::PngReadResult png = kx::readPng(bytes);
    if (png.ok) {
        const kx::RgbaPicture& picture = png.picture;
        check(picture.width >= 1 && picture.width <= kx::kMaxPngSide);
        check(picture.height >= 1 && picture.height <= kx::kMaxPngSide);
        check(picture.rgba.size() == std::size_t{picture.width} * picture.height * 4);
        const auto lines = kx::bandLines(kx::bandBytes(kx::blackPixels(picture)), false);
        for (const std::string& line : lines) {
            check(line.size() == 2 * kx::kBandColumns);
        }
    } else {
        check(!png.error.empty());
    }

    std::string out;
    const kx::InflateResult inflated = kx::zlibInflate(bytes, out, kInflateLimit);
    check(out.size() <= kInflateLimit);
    check(inflated.ok || !inflated.error.empty());

    const kx::GraphicFileResult file = kx::parseGraphicFile(bytes);
    check(file.ok ? file.line == 0 : (file.line >= 1 && file.line <= kx::kGraphicColumns));
    for (const bool decimal : {false, true}) {
        const auto parsed = kx::parseGraphicText(bytes, decimal);
        if (parsed) {
            // The text of the bytes reads back as the same bytes.
            check(kx::parseGraphicText(kx::graphicText(*parsed, decimal), decimal) == parsed);
        }
    }
    return 0;
}
