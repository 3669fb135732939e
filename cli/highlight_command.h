#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli highlight [--basic] [--html] FILE
int runHighlight(std::vector<std::string> args);

extern const char* const kHighlightUsage;

} // namespace kx::cli
