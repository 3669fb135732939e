#include "macros/library_place.h"

#include "macros/macro_library.h"
#include "text/input_limits.h"

namespace kx {

MacroLibraryPlace macroLibraryPlace(const std::filesystem::path& programDir, bool besideProgram,
                                    const std::filesystem::path& userDataDir,
                                    std::string_view languageFile) {
    const std::string name = macroLibraryFileName(languageFile);
    MacroLibraryPlace place;
    place.shippedFolder = programDir / kMacroFolderName;
    place.shipped = place.shippedFolder / name;
    place.file = besideProgram ? place.shipped : userDataDir / kMacroFolderName / name;
    return place;
}

FileResult prepareMacroLibrary(const MacroLibraryPlace& place) {
    std::error_code error;
    if (std::filesystem::exists(place.file, error)) {
        return {true, {}, false};
    }
    std::filesystem::create_directories(place.file.parent_path(), error);
    if (error) {
        return {false, error.message(), false};
    }
    std::string bytes(kNewMacroLibrary);
    if (place.shipped != place.file && std::filesystem::exists(place.shipped, error)) {
        const FileResult read = readFileBytes(place.shipped, bytes, kMaxTextBytes);
        if (!read.ok) {
            return read;
        }
    }
    return writeFileAtomic(place.file, bytes);
}

std::filesystem::path registerFilePath(const MacroLibraryPlace& place, std::string_view name) {
    const std::filesystem::path own = place.file.parent_path() / name;
    std::error_code error;
    return std::filesystem::exists(own, error) ? own : place.shippedFolder / name;
}

} // namespace kx
