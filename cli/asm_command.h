#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli asm [--format dec|hex|bin|basic|report] [-o FILE] [--lang FILE] SOURCE
int runAsm(std::vector<std::string> args);

extern const char* const kAsmUsage;

} // namespace kx::cli
