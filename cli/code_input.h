#pragma once

// Reading a code input for a command: the file, what it is (the one rule of
// text/code_input.h) and its contents decoded, each kind held to its own
// limit. Every refusal names the input, and the line where there is one.

#include "assembler/intel_hex.h"
#include "text/code_input.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

struct CodeFile {
    CodeInputKind kind = CodeInputKind::Binary;
    std::string bytes;                // Binary and Image: the file as it is
    CodeList list;                    // CodeList: the values and their comments
    std::vector<HexSegment> segments; // IntelHex: the runs of bytes at their addresses

    std::span<const std::uint8_t> binary() const {
        return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    }
};

// Reads `name` (standard input for "-") as code the way `reading` (from the
// options) says. Text is taken up to kMaxTextBytes, a binary or an image up
// to kMaxImageBytes, the code a list or Intel HEX decodes to up to
// kMaxCodeBytes. InputError for an input that is empty or holds no code
// ("NAME is empty: `nothing`"), one too large, and a code list with a line
// that is no byte value (`otherwise` ends that message: what reads the
// file instead).
CodeFile readCodeFile(const std::string& name, CodeInputReading reading, std::string_view nothing,
                      std::string_view otherwise);

} // namespace kx::cli
