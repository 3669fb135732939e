#include "text/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace kx {
namespace {

std::string lastErrno() { return std::strerror(errno); }

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) {
            std::fclose(f);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    static std::mt19937_64 random{std::random_device{}()};
    return path.parent_path() /
           (".~" + path.filename().string() + "." + std::to_string(random() % 1000000000) + ".tmp");
}

} // namespace

FileResult readFileBytes(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return {false, "it is a folder"};
    }
    FilePtr file(std::fopen(path.string().c_str(), "rb"));
    if (!file) {
        return {false, lastErrno()};
    }
    // Read straight into the string: the size is a hint (the file may change
    // meanwhile, or be a pipe), so keep reading until the end.
    const auto hint = std::filesystem::file_size(path, ec);
    std::size_t chunk = ec ? std::size_t{1} << 16 : static_cast<std::size_t>(hint) + 1;
    bytes.clear();
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + chunk);
        const std::size_t got = std::fread(bytes.data() + used, 1, chunk, file.get());
        bytes.resize(used + got);
        if (got < chunk) {
            break;
        }
        chunk = std::max(chunk, std::size_t{1} << 16);
    }
    if (std::ferror(file.get())) {
        return {false, lastErrno()};
    }
    return {true, {}};
}

FileResult writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temporary = temporarySibling(path);
    std::error_code ec;
    {
        FilePtr file(std::fopen(temporary.string().c_str(), "wb"));
        if (!file) {
            return {false, lastErrno()};
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        const bool flushed = std::fflush(file.get()) == 0;
        if (!written || !flushed) {
            const std::string reason = lastErrno();
            file.reset();
            std::filesystem::remove(temporary, ec);
            return {false, reason};
        }
        if (std::fclose(file.release()) != 0) {
            const std::string reason = lastErrno();
            std::filesystem::remove(temporary, ec);
            return {false, reason};
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        std::filesystem::remove(temporary, ec);
        return {false, reason};
    }
    return {true, {}};
}

} // namespace kx
