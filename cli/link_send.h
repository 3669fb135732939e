#pragma once

#include <string>
#include <vector>

namespace kx::cli {

extern const char* const kSendUsage;

// kestrelix-link send: a file or standard input to the pocket computer.
int runSend(std::vector<std::string> args);

} // namespace kx::cli
