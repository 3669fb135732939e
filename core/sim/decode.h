#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kx {

// One instruction as the simulator executes it. Lengths follow execution,
// not the assembler's table: READM and READ take their operand byte, PTJ
// carries a count and an address (4 bytes), and DTJ is followed by its
// table of `count` value/address entries and a default address.
struct DecodedInstruction {
    std::uint16_t address = 0;
    std::uint8_t opcode = 0;
    std::uint16_t length = 1;
    std::string text; // "LIDP &2800", "JRNZM &8034", "DTJ (2 entries, default &8050)"
};

// Decodes the instruction at `address`. `dispatchCount` is the number of
// DTJ entries (the hidden register H, set by the PTJ before it); none when
// it is not known, which shows a DTJ as one byte.
DecodedInstruction decodeInstruction(std::span<const std::uint8_t, 65536> memory,
                                     std::uint16_t address,
                                     std::optional<std::uint8_t> dispatchCount = std::nullopt);

// Whether the sources leave an opcode's behaviour unknown or disputed, so
// the simulator stops rather than run it.
bool isUnsureOpcode(std::uint8_t opcode);

} // namespace kx
