/*
 * Finds the data folder by testing candidate folders for a probe file, the first match winning.
 * The shorter overload and findProgramDir both end in the four-argument locateProgram, whose
 * portable flag then lets keepsUserFilesBeside decide where the user's files go.
 */
#include "app/program_dir.h"

#include "app/user_folders.h"

namespace kx {
namespace {

bool holds(const std::filesystem::path& folder, std::string_view probeFile) {
    // The error code keeps an unreadable folder from throwing. An empty folder is refused because
    // the probe would then be looked up in the current directory.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_regular_file(folder / probeFile, ec);
}

} // namespace

std::filesystem::path relativeDataDir() {
    return KX_RELATIVE_DATA_DIR;
}

std::filesystem::path installedDataDir() {
    return KX_INSTALLED_DATA_DIR;
}

ProgramPlace locateProgram(const std::filesystem::path& executableDir, std::string_view probeFile,
                           const std::filesystem::path& relativeDir,
                           const std::filesystem::path& installedDir) {
    if (holds(executableDir, probeFile)) {
        return {executableDir, true};
    }
    // An absolute path on the right of / would replace executableDir altogether.
    if (!relativeDir.empty() && relativeDir.is_relative()) {
        // "/opt/k/bin" with "../share/k" becomes "/opt/k/share/k", by text alone, without
        // resolving links.
        const std::filesystem::path beside = (executableDir / relativeDir).lexically_normal();
        if (holds(beside, probeFile)) {
            return {beside, false};
        }
    }
    if (holds(installedDir, probeFile)) {
        return {installedDir, false};
    }
    return {executableDir, true};
}

ProgramPlace locateProgram(const std::filesystem::path& executableDir, std::string_view probeFile) {
    return locateProgram(executableDir, probeFile, relativeDataDir(), installedDataDir());
}

std::filesystem::path findProgramDir(const std::filesystem::path& executableDir,
                                     std::string_view probeFile) {
    return locateProgram(executableDir, probeFile).dataDir;
}

bool keepsUserFilesBeside(const ProgramPlace& place) {
    return place.portable && isWritableFolder(place.dataDir);
}

} // namespace kx
