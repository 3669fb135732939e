#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli renum --start N --step S [-o FILE] FILE
int runRenum(std::vector<std::string> args);

extern const char* const kRenumUsage;

} // namespace kx::cli
