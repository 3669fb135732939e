#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

struct OpcodeEntry {
    std::string mnemonic; // upper case, at most 5 characters
    int length = 1;       // 1, 2 or 3 bytes: the opcode and its operand bytes
};

// The processor's 256 opcodes, indexed by opcode. Opcodes without an
// instruction carry a placeholder such as "?022?", which assembles like any
// other mnemonic. The table is the same for every model.
const std::array<OpcodeEntry, 256>& OpcodeTable();

// Opcode of a mnemonic (exact, case-sensitive match), or -1.
int lookupMnemonic(std::string_view word);

enum class JumpDirection { None, Forward, Backward };

// Whether an opcode is one of the eleven relative jumps, and which way its
// distance byte counts.
JumpDirection relativeJumpDirection(int opcode);

} // namespace kx
