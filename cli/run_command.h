#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli run [--model M] [--start ADDR] [--max-steps N] [--break ADDR]... [--regs]
//                   [--ram] [--mem ADDR:LEN] [--lcd FILE.png] SOURCE|BINARY
// Exit 0 when the program returned to its caller, 1 for any other stop.
int runRun(std::vector<std::string> args);

extern const char* const kRunUsage;

} // namespace kx::cli
