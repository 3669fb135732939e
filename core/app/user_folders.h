#pragma once

#include <filesystem>

namespace kx {

// The per-user folders of the program, the same ones the IDE gets from its
// toolkit (configuration: ~/.config/Kestrelix on Linux; data:
// ~/.local/share/Kestrelix), found here without it so that the command-line
// tools read and write the same files as the IDE.
std::filesystem::path userConfigFolder();
std::filesystem::path userDataFolder();

// Whether the program may write into `folder` (a portable copy keeps its
// files there).
bool isWritableFolder(const std::filesystem::path& folder);

} // namespace kx
