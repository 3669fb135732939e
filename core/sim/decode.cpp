/*
 * Decodes the instruction at an address into its length and display text. The opcode table
 * supplies both as a start; the first matching branch then adds the operands, or replaces what the
 * table says. The special opcodes are tested before the general two- and three-byte cases, which
 * would otherwise claim them.
 */
#include "sim/decode.h"

#include "assembler/opcode_table.h"
#include "sim/stop_reason.h"

namespace kx {
namespace {

std::string hexByte(std::uint8_t value) {
    return "&" + hexDigits(value);
}

} // namespace

DecodedInstruction decodeInstruction(std::span<const std::uint8_t, 65536> memory,
                                     std::uint16_t address,
                                     std::optional<std::uint8_t> dispatchCount) {
    // Offsets wrap at 64 KB: the byte after FFFFh is read from 0000h, so the index stays inside
    // the memory.
    auto byte = [&](int offset) { return memory[static_cast<std::uint16_t>(address + offset)]; };
    auto word = [&](int offset) {
        return static_cast<std::uint16_t>(byte(offset) << 8 | byte(offset + 1));
    };
    const std::uint8_t op = byte(0);
    const OpcodeEntry& entry = OpcodeTable()[op];
    DecodedInstruction d{address, op, static_cast<std::uint16_t>(entry.length), entry.mnemonic};

    if (op >= 0x80 && op < 0xC0) {
        d.text = "LP " + hexByte(op & 0x3F);
    } else if (op >= 0xE0) {
        d.text = "CAL " + hexAddress(static_cast<std::uint16_t>((op & 0x1F) << 8 | byte(1)));
    } else if (relativeJumpDirection(op) != JumpDirection::None) {
        // Distances count from the operand byte, not from the next instruction: at 8031h a
        // distance of 3 leads to 8035h forward and 802Fh backward.
        const auto base = static_cast<std::uint16_t>(address + 1);
        const bool forward = relativeJumpDirection(op) == JumpDirection::Forward;
        d.text +=
            " " + hexAddress(static_cast<std::uint16_t>(forward ? base + byte(1) : base - byte(1)));
    } else if (op == 0x54 || op == 0x56) { // READM, READ carry an operand byte
        d.length = 2;
        d.text += " " + hexByte(byte(1));
    } else if (op == 0x7A) { // PTJ count, address
        d.length = 4;
        d.text += " " + std::to_string(byte(1)) + ", " + hexAddress(word(2));
    } else if (op == 0x69 && dispatchCount) { // DTJ and its table
        const int count = *dispatchCount;
        // Opcode, three bytes an entry, two for the default address: two entries make 9 bytes,
        // with the default at offset 7.
        d.length = static_cast<std::uint16_t>(1 + 3 * count + 2);
        d.text += " (" + std::to_string(count) + (count == 1 ? " entry" : " entries") +
                  ", default " + hexAddress(word(1 + 3 * count)) + ")";
    } else if (entry.length == 3) {
        d.text += " " + hexAddress(word(1));
    } else if (entry.length == 2) {
        d.text += " " + hexByte(byte(1));
    }
    return d;
}

} // namespace kx
