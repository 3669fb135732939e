#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// kestrelix-cli disasm [--listing [--start ADDR]] [--code-list | --binary] [--model M]
//     [--data DIR] [-o FILE] FILE
int runDisasm(std::vector<std::string> args);

extern const char* const kDisasmUsage;

} // namespace kx::cli
