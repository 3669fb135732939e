#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kx {

struct FileResult {
    bool ok = false;
    std::string error; // why it failed, for a message that also names the file
};

// Reads a whole file as bytes.
FileResult readFileBytes(const std::filesystem::path& path, std::string& bytes);

// Writes a whole file through a temporary file in the same folder and a
// rename, so a failed write leaves the old file as it was.
FileResult writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace kx
