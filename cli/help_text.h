#pragma once

#include <string>
#include <string_view>

namespace kx::cli {

// The whole help of the tool: every command and the common rules.
std::string overallHelp(std::string_view version);

// The help of one command ("asm", "disasm", "sbx", "sbx encode",
// "sbx decode", "renum", "size", "highlight", "wav", "wav encode", "wav decode",
// "wav tap", "run", "macro", "macro list", "macro expand", "macro check"):
// its usage, its options and the common rules. Empty for an unknown name.
std::string commandHelp(std::string_view command);

// The usage lines of a command, shown under a usage error.
std::string commandUsage(std::string_view command);

} // namespace kx::cli
