#pragma once

#include <QString>
#include <filesystem>

namespace kx {

// Where the program's settings file is: beside the program when its folder
// is writable (a portable copy), else in the user's configuration folder.
// The IDE and kestrelix-link find the same file this way.
std::filesystem::path settingsFileLocation(const QString& programFolder);

} // namespace kx
