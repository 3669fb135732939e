#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli size [--basic | --asm] [--model M] [--data DIR] [--lang FILE] FILE
int runSize(std::vector<std::string> args);

extern const char* const kSizeUsage;

} // namespace kx::cli
