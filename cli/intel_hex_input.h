#pragma once

// Intel HEX files as the commands read them: recognised by their content,
// every refusal naming the input and the line.

#include "assembler/intel_hex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// Whether an input is read as Intel HEX: text whose first line that is not
// blank starts with ':'.
bool isIntelHex(std::string_view bytes);

// The segments of an Intel HEX input. A refused record, or a file without
// data: InputError naming the input and the line.
std::vector<HexSegment> intelHexSegments(const std::string& name, std::string_view text);

// An Intel HEX input as one run of code from its first address, for the
// outputs that hold one start and one length (an image, a tape file). Gaps
// between the records become zero bytes, and standard error says how many.
struct IntelHexCode {
    std::uint32_t start = 0;
    std::vector<std::uint8_t> bytes;
};
IntelHexCode intelHexCode(const std::string& name, const std::vector<HexSegment>& segments);

} // namespace kx::cli
