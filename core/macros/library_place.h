#pragma once

#include "text/file_io.h"

#include <filesystem>
#include <string_view>

namespace kx {

// Where the macro library of a language lives. Beside the program in a
// portable copy whose folder is writable, else in the user's data folder, so
// an update of the program never replaces a user's own macros. An installed
// program is never a portable copy, even where its folders are writable (run
// by root): `besideProgram` is keepsUserFilesBeside() of the program's place.
struct MacroLibraryPlace {
    std::filesystem::path file;          // the library read and written
    std::filesystem::path shipped;       // the library that comes with the program (may be `file`)
    std::filesystem::path shippedFolder; // the program's own "Makros" folder
};

inline constexpr std::string_view kMacroFolderName = "Makros";

MacroLibraryPlace macroLibraryPlace(const std::filesystem::path& programDir, bool besideProgram,
                                    const std::filesystem::path& userDataDir,
                                    std::string_view languageFile);

// Makes sure the library file exists before the window reads it: creates
// its folder, then copies the shipped library, or, without one, writes the
// new library of one empty group.
FileResult prepareMacroLibrary(const MacroLibraryPlace& place);

// A register code file: the user's own copy beside the library when there
// is one, else the program's.
std::filesystem::path registerFilePath(const MacroLibraryPlace& place, std::string_view name);

} // namespace kx
