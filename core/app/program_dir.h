#pragma once

#include <filesystem>
#include <string_view>

namespace kx {

// The folder the program's data files are read from: the executable's own
// folder when it holds `probeFile` (a build tree or a portable copy), else
// the installed data folder.
std::filesystem::path findProgramDir(const std::filesystem::path& executableDir,
                                     std::string_view probeFile);

// The installed data folder chosen at build time.
std::filesystem::path installedDataDir();

} // namespace kx
