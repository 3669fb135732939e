/*
 * Builds the per-user configuration and data paths from environment variables alone, and tests
 * whether a folder accepts writes. The two path functions create nothing and do not look whether
 * the result exists.
 */
#include "app/user_folders.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kx {
namespace {

constexpr const char* kAppName = "Kestrelix";

// Unset and empty variables both give an empty path. The callers append to it, so the result is
// then a relative path.
std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path home() {
#ifdef _WIN32
    return fromEnvironment("USERPROFILE");
#else
    return fromEnvironment("HOME");
#endif
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdg(const char* variable, const char* fallback) {
    const std::filesystem::path set = fromEnvironment(variable);
    return set.is_absolute() ? set : home() / fallback;
}

} // namespace

std::filesystem::path userConfigFolder() {
#if defined(_WIN32)
    return fromEnvironment("LOCALAPPDATA") / kAppName;
#elif defined(__APPLE__)
    return home() / "Library" / "Preferences" / kAppName;
#else
    return xdg("XDG_CONFIG_HOME", ".config") / kAppName;
#endif
}

std::filesystem::path userDataFolder() {
#if defined(_WIN32)
    return fromEnvironment("APPDATA") / kAppName;
#elif defined(__APPLE__)
    return home() / "Library" / "Application Support" / kAppName;
#else
    return xdg("XDG_DATA_HOME", ".local/share") / kAppName;
#endif
}

bool isWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload keeps a missing folder or a failed lookup from throwing: both give
    // false, and so does a path that names a plain file.
    if (!std::filesystem::is_directory(folder, error)) {
        return false;
    }
#ifdef _WIN32
    return _waccess(folder.c_str(), 2) == 0;
#else
    return access(folder.c_str(), W_OK) == 0;
#endif
}

} // namespace kx
