// Reads arbitrary bytes as an Intel HEX file: nothing may crash or read
// outside the text, a refusal names a line of it, and what is read keeps
// its shape. The bytes also make segments that must come back unchanged
// from the records the writer makes of them.

#include "assembler/intel_hex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::string joined(const std::vector<std::string>& lines, std::string_view lineEnd) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

// Segments in address order, apart from each other, all below 64 KB: the
// input gives each one's distance from the last and its length.
std::vector<kx::HexSegment> segmentsOf(std::span<const std::uint8_t> input) {
    std::vector<kx::HexSegment> segments;
    std::uint32_t next = 0;
    std::size_t at = 0;
    while (at + 3 <= input.size()) {
        const std::uint32_t gap = static_cast<std::uint32_t>(input[at] << 8 | input[at + 1]);
        const std::size_t length = input[at + 2];
        at += 3;
        const std::uint32_t address = next + (segments.empty() ? gap : gap + 1);
        const std::size_t available = std::min(length, input.size() - at);
        if (available == 0 || address + available > kx::kIntelHexAddressLimit) {
            break;
        }
        segments.push_back(
            kx::HexSegment{address, std::vector<std::uint8_t>(input.begin() + at,
                                                              input.begin() + at + available)});
        at += available;
        next = address + static_cast<std::uint32_t>(available);
    }
    return segments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kx::IntelHexFile file = kx::readIntelHex(text);
    if (file.error) {
        const std::size_t lines =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        check(file.error->line >= 1 && file.error->line <= lines + 1);
        check(file.segments.empty());
    } else {
        // Ordered, apart, inside 64 KB; written again they read the same.
        for (std::size_t i = 0; i < file.segments.size(); ++i) {
            const kx::HexSegment& segment = file.segments[i];
            check(!segment.bytes.empty());
            check(segment.address + segment.bytes.size() <= kx::kIntelHexAddressLimit);
            if (i > 0) {
                const kx::HexSegment& before = file.segments[i - 1];
                check(before.address + before.bytes.size() < segment.address);
            }
        }
        const kx::IntelHexFile again =
            kx::readIntelHex(joined(kx::intelHexLines(file.segments), "\n"));
        check(!again.error && again.segments == file.segments);
    }

    const std::vector<kx::HexSegment> segments = segmentsOf(std::span(data, size));
    const std::vector<std::string> lines = kx::intelHexLines(segments);
    for (const std::string& line : lines) {
        // Upper-case digits only, and never an address record for 16 bits.
        check(line.size() >= 11 && line.front() == ':');
        check(line.find_first_not_of("0123456789ABCDEF", 1) == std::string::npos);
        check(line.substr(7, 2) != "04");
    }
    const kx::IntelHexFile back = kx::readIntelHex(joined(lines, "\r\n"));
    check(!back.error && back.segments == segments);
    return 0;
}
