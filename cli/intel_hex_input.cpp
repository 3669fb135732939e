/*
 * Recognises Intel HEX text, turns it into segments and flattens these into one block.
 * intelHexSegments throws rather than return an empty list, which intelHexCode relies on when it
 * takes the first and last segment.
 */
#include "intel_hex_input.h"

#include "basic/sbx_image.h"
#include "cli_support.h"

#include <algorithm>

namespace kx::cli {

bool isIntelHex(std::string_view bytes) {
    return !looksBinary(bytes) && looksLikeIntelHex(bytes);
}

std::vector<HexSegment> intelHexSegments(const std::string& name, std::string_view text) {
    IntelHexFile file = readIntelHex(text);
    if (file.error) {
        throw InputError{inputName(name) + ": " + file.error->message()};
    }
    if (file.segments.empty()) {
        throw InputError{inputName(name) + " holds no data records: there is no code in it"};
    }
    return std::move(file.segments);
}

// The segments must be in ascending order without overlaps, since the size comes from the first
// start and the last end alone. Four bytes at 100 and two at 110 give 12 bytes from 100 to 111, of
// which 6 are reported as gaps.
IntelHexCode intelHexCode(const std::string& name, const std::vector<HexSegment>& segments) {
    const std::uint32_t start = segments.front().address;
    const std::uint32_t end =
        segments.back().address + static_cast<std::uint32_t>(segments.back().bytes.size());
    IntelHexCode code{start, std::vector<std::uint8_t>(end - start, 0)};
    std::size_t held = 0;
    for (const HexSegment& segment : segments) {
        std::copy(segment.bytes.begin(), segment.bytes.end(),
                  code.bytes.begin() + (segment.address - start));
        held += segment.bytes.size();
    }
    if (held != code.bytes.size()) {
        printMessage("kestrelix-cli: " + inputName(name) +
                     " has gaps between its records: " + std::to_string(code.bytes.size() - held) +
                     " of the " + std::to_string(code.bytes.size()) + " bytes from " +
                     std::to_string(start) + " to " + std::to_string(end - 1) +
                     " are not in it and are written as zero bytes");
    }
    return code;
}

} // namespace kx::cli
