/*
 * Reads whole files or open streams into a string, with an upper limit on their size, and hands
 * writing over to OutputFile. All reading ends in readStreamBytes; the path versions add opening,
 * closing and a first guess at the size. Failures come back as a text in the result.
 */
#include "text/file_io.h"

#include "text/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace kx {
namespace {

// Must be called straight after the failing call, before another library call can change errno.
std::string lastErrno() {
    return std::strerror(errno);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) {
            std::fclose(f);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kChunk = std::size_t{1} << 16;

} // namespace

FileResult readStreamBytes(std::FILE* stream, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    for (;;) {
        // One byte past the limit tells a file of exactly `maxBytes` bytes
        // from a larger one.
        const std::size_t room = maxBytes - std::min(maxBytes, bytes.size());
        // With a limit of 100 the first request is for 101 bytes: getting 100 ends the loop,
        // getting 101 proves the input too large.
        const std::size_t want = room >= kChunk ? kChunk : room + 1;
        const std::size_t used = bytes.size();
        bytes.resize(used + want);
        const std::size_t got = std::fread(bytes.data() + used, 1, want, stream);
        bytes.resize(used + got);
        if (bytes.size() > maxBytes) {
            bytes.clear();
            bytes.shrink_to_fit();
            FileResult result{false, "it holds more than " + std::to_string(maxBytes) + " bytes"};
            result.tooLarge = true;
            return result;
        }
        if (got < want) {
            break;
        }
    }
    // A short read means either the end or an error, and only this test tells them apart. After an
    // error `bytes` keeps what had arrived.
    if (std::ferror(stream)) {
        return {false, lastErrno()};
    }
    return {true, {}};
}

FileResult readFileBytes(const std::filesystem::path& path, std::string& bytes,
                         std::size_t maxBytes) {
    std::error_code ec;
    // On some systems a folder can be opened and fails only when read, so it is caught here. If
    // the test itself fails, fopen gives the reason.
    if (std::filesystem::is_directory(path, ec)) {
        return {false, "it is a folder"};
    }
    FilePtr file(std::fopen(path.string().c_str(), "rb"));
    if (!file) {
        return {false, lastErrno()};
    }
    // The size of a regular file is only a hint (it may change meanwhile),
    // but it saves growing the string step by step.
    const auto hint = std::filesystem::file_size(path, ec);
    if (!ec && hint <= maxBytes) {
        bytes.reserve(static_cast<std::size_t>(hint) + 1);
    }
    return readStreamBytes(file.get(), bytes, maxBytes);
}

FileResult readFileBytes(const std::filesystem::path& path, std::string& bytes) {
    // One below the largest value, so that adding 1 to a size within the limit cannot wrap to
    // zero.
    return readFileBytes(path, bytes, std::numeric_limits<std::size_t>::max() - 1);
}

FileResult writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    OutputFile file;
    if (FileResult opened = file.open(path); !opened.ok) {
        return opened;
    }
    return file.commit(bytes);
}

} // namespace kx
