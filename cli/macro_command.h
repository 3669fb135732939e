#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli macro list|expand|check: the macro library of the desktop
// program, read with the same engine. list prints the tree, expand the
// editor text "&Einsetzen" leaves, check runs every macro in the simulator.
// Nothing is written: no library, no settings, no folder.
int runMacro(std::vector<std::string> args);

extern const char* const kMacroListUsage;
extern const char* const kMacroExpandUsage;
extern const char* const kMacroCheckUsage;

} // namespace kx::cli
