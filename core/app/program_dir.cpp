#include "app/program_dir.h"

namespace kx {

std::filesystem::path installedDataDir() { return KX_INSTALLED_DATA_DIR; }

std::filesystem::path findProgramDir(const std::filesystem::path& executableDir,
                                     std::string_view probeFile) {
    std::error_code ec;
    if (std::filesystem::exists(executableDir / probeFile, ec)) {
        return executableDir;
    }
    const std::filesystem::path installed = installedDataDir();
    if (std::filesystem::exists(installed / probeFile, ec)) {
        return installed;
    }
    return executableDir;
}

} // namespace kx
