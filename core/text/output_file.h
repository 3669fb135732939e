#pragma once

#include "text/file_io.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace kx {

// One file being written whole. `open` gets the target ready before the
// work that makes its bytes starts, `commit` writes them, and an object that
// is destroyed (or discarded) without a commit leaves the target as it was.
//
// What a target gets:
// - a device, FIFO or socket (anything that is no regular file) is written
//   into directly, as a shell redirection would; it is never replaced;
// - a symbolic link is followed, and the file it points to is written;
// - a regular file, or a new one, is replaced through a temporary file in
//   the same folder and a rename, so a failed write leaves the old bytes;
//   the replaced file keeps its permission bits;
// - a regular file with more than one hard link is written in place, so
//   every name keeps seeing the same file. That write is not atomic: a
//   failure part-way leaves the file partly written.
class OutputFile {
public:
    enum class Mode { Closed, Replace, Direct, InPlace };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FileResult open(const std::filesystem::path& path);
    // Writes `bytes` as the whole new content; closes the file either way.
    FileResult commit(std::string_view bytes);
    // Removes the temporary file, if any; the target stays as it was.
    void discard();

    Mode mode() const { return mode_; }
    // The file that receives the bytes: the target with its links followed.
    const std::filesystem::path& target() const { return target_; }

private:
    FileResult finishReplace();

    Mode mode_ = Mode::Closed;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    bool keepPermissions_ = false;
    std::filesystem::perms permissions_ = std::filesystem::perms::none;
    bool registered_ = false;
};

// The temporary file a replacing write has open right now, or null. Safe to
// call from a signal handler, which may remove the file (unlink) before the
// program ends, so an interrupted write leaves nothing behind. Only one
// write at a time is tracked.
const char* pendingTemporaryFile() noexcept;

} // namespace kx
