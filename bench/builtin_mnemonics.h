#pragma once

// The named mnemonics of the built-in opcode table: the keyword list the
// editor benchmarks colour, as a loaded mnemonic list would give it.

#include "assembler/opcode_table.h"

#include <string>
#include <vector>

namespace kx::bench {

inline std::vector<std::string> builtInMnemonics() {
    std::vector<std::string> mnemonics;
    for (const auto& entry : kx::OpcodeTable()) {
        if (!entry.mnemonic.starts_with("?")) {
            mnemonics.push_back(entry.mnemonic);
        }
    }
    return mnemonics;
}

} // namespace kx::bench
