#pragma once

#include "app/program_dir.h"

#include <QString>
#include <filesystem>

namespace kx {

// Where the program's settings file is: beside the program in a portable
// copy whose folder is writable, else in the user's configuration folder.
// An installed program (its data in a separate data folder) always uses the
// user's folder. The IDE and kestrelix-link find the same file this way.
std::filesystem::path settingsFileLocation(const ProgramPlace& place);

// The same for the program whose executable is in `executableFolder`.
std::filesystem::path settingsFileLocation(const QString& executableFolder);

} // namespace kx
