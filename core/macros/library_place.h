#pragma once

#include "text/file_io.h"

#include <filesystem>
#include <string_view>

namespace kx {

// Where the macro library of a language lives. The library the program
// ships is only ever read: an update replaces it, and in a build tree it is
// the one under version control. The user's own library is the one written;
// it sits beside the program in a portable copy whose folder is writable
// (in a folder of its own, apart from the shipped files), else in the
// user's data folder. An installed program is never a portable copy, even
// where its folders are writable (run by root): `besideProgram` is
// keepsUserFilesBeside() of the program's place.
struct MacroLibraryPlace {
    std::filesystem::path file;          // the user's own library: every write goes here
    std::filesystem::path shipped;       // the library that comes with the program, never written
    std::filesystem::path shippedFolder; // the program's own "Makros" folder
};

inline constexpr std::string_view kMacroFolderName = "Makros";
// The folder of a portable copy that holds the user's own files beside it.
inline constexpr std::string_view kPortableUserFolderName = "Benutzer";

MacroLibraryPlace macroLibraryPlace(const std::filesystem::path& programDir, bool besideProgram,
                                    const std::filesystem::path& userDataDir,
                                    std::string_view languageFile);

// The library to read: the user's own once it exists, else the shipped one
// (which the first save then copies, with its changes, to the user's place).
std::filesystem::path macroLibraryToRead(const MacroLibraryPlace& place);

// Makes sure there is a library to read before the window reads it. When
// neither the user's own nor a shipped one exists, creates the user's
// folder and writes the new library of one empty group there. A shipped
// library is left as it is and read in place.
FileResult prepareMacroLibrary(const MacroLibraryPlace& place);

// A register code file: the user's own copy beside the library when there
// is one, else the program's.
std::filesystem::path registerFilePath(const MacroLibraryPlace& place, std::string_view name);

} // namespace kx
