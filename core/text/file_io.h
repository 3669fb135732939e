#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kx {

struct FileResult {
    bool ok = false;
    std::string error;     // why it failed, for a message that also names the file
    bool tooLarge = false; // the input holds more bytes than the reader takes
};

// Reads a whole file as bytes.
FileResult readFileBytes(const std::filesystem::path& path, std::string& bytes);

// Reads a whole file, but refuses one of more than `maxBytes` bytes
// (`tooLarge`): it reads in pieces and stops one byte past the limit, so a
// device or a pipe without end is refused at once, in bounded memory.
FileResult readFileBytes(const std::filesystem::path& path, std::string& bytes,
                         std::size_t maxBytes);

// The same for an open stream, such as standard input, read to its end.
FileResult readStreamBytes(std::FILE* stream, std::string& bytes, std::size_t maxBytes);

// Writes a whole file as OutputFile does (see text/output_file.h): a regular
// file is replaced through a temporary file and a rename, so a failed write
// leaves the old file as it was; a device or FIFO is written into.
FileResult writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace kx
