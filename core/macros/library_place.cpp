/*
 * Computes the paths of a language's macro library without touching the disk, then picks the file
 * to read or writes a new one. The choice looks at the disk afresh on every call, so it changes
 * once the user's own library exists.
 */
#include "macros/library_place.h"

#include "macros/macro_library.h"

namespace kx {

MacroLibraryPlace macroLibraryPlace(const std::filesystem::path& programDir, bool besideProgram,
                                    const std::filesystem::path& userDataDir,
                                    std::string_view languageFile) {
    const std::string name = macroLibraryFileName(languageFile);
    MacroLibraryPlace place;
    place.shippedFolder = programDir / kMacroFolderName;
    place.shipped = place.shippedFolder / name;
    const std::filesystem::path userFolder =
        besideProgram ? programDir / kPortableUserFolderName : userDataDir;
    place.file = userFolder / kMacroFolderName / name;
    return place;
}

std::filesystem::path macroLibraryToRead(const MacroLibraryPlace& place) {
    std::error_code error;
    // With neither file there, the user's path comes back although nothing exists at it;
    // prepareMacroLibrary relies on that to notice a missing library.
    if (std::filesystem::exists(place.file, error) ||
        !std::filesystem::exists(place.shipped, error)) {
        return place.file;
    }
    return place.shipped;
}

FileResult prepareMacroLibrary(const MacroLibraryPlace& place) {
    std::error_code error;
    if (std::filesystem::exists(macroLibraryToRead(place), error)) {
        return {true, {}, false};
    }
    // Folders that exist already are no error here, so only a real failure ends the call.
    std::filesystem::create_directories(place.file.parent_path(), error);
    if (error) {
        return {false, error.message(), false};
    }
    return writeFileAtomic(place.file, kNewMacroLibrary);
}

std::filesystem::path registerFilePath(const MacroLibraryPlace& place, std::string_view name) {
    const std::filesystem::path own = place.file.parent_path() / name;
    std::error_code error;
    return std::filesystem::exists(own, error) ? own : place.shippedFolder / name;
}

} // namespace kx
