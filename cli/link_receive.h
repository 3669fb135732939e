#pragma once

#include <string>
#include <vector>

namespace kx::cli {

extern const char* const kReceiveUsage;

// kestrelix-link receive: what the pocket computer sends, into a file or
// standard output.
int runReceive(std::vector<std::string> args);

} // namespace kx::cli
