#pragma once

#include <filesystem>
#include <string_view>

namespace kx {

// The file whose presence marks a folder as the program's data folder.
inline constexpr std::string_view kProgramProbeFile = "Deutsch.lng";

// Where the program's data files are, and what kind of copy of the program
// is running.
struct ProgramPlace {
    std::filesystem::path dataDir;
    // The data sit beside the executable (a build tree or a portable copy)
    // or nowhere (an executable copied alone): such a copy keeps the user's
    // own files (settings, macro library) beside itself when its folder is
    // writable. An installed program, whose data sit in a separate data
    // folder, is never portable.
    bool portable = false;
};

// Looks for `probeFile` beside the executable (a build tree or a portable
// copy), then in `relativeDataDir` taken from the executable's folder (an
// installed prefix, wherever it was moved or unpacked to), then in the
// absolute `installedDir`. Where none holds it, the executable's folder is
// named (a missing data file is then reported when it is needed), and the
// program counts as a portable copy: an executable copied alone, such as
// kestrelix-link on a stick, belongs to no installation whose folders it
// could spoil.
ProgramPlace locateProgram(const std::filesystem::path& executableDir, std::string_view probeFile,
                           const std::filesystem::path& relativeDataDir,
                           const std::filesystem::path& installedDir);

// The same with the folders chosen at build time.
ProgramPlace locateProgram(const std::filesystem::path& executableDir,
                           std::string_view probeFile = kProgramProbeFile);

// The folder the program's data files are read from.
std::filesystem::path findProgramDir(const std::filesystem::path& executableDir,
                                     std::string_view probeFile = kProgramProbeFile);

// Whether the user's own files are kept beside the program: only in a
// portable copy whose folder can be written. An installed program writes
// only into the user's folders, even when its own folders are writable (run
// by root, /usr/bin and /usr/share are): an update would replace or orphan
// what was written there, and other users would share it.
bool keepsUserFilesBeside(const ProgramPlace& place);

// The data folder as seen from the installed executables' folder, chosen at
// build time ("../share/kestrelix" for the usual layout).
std::filesystem::path relativeDataDir();

// The absolute installed data folder chosen at build time.
std::filesystem::path installedDataDir();

} // namespace kx
