#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli beep [--bpm N] [--length L] NOTE OCTAVE
int runBeep(std::vector<std::string> args);

extern const char* const kBeepUsage;

} // namespace kx::cli
