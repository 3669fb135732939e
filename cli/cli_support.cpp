#include "cli_support.h"

#include "app/program_dir.h"
#include "text/file_io.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kx::cli {

std::optional<std::string> Arguments::option(std::string_view name, std::string_view shortName) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        const std::string& arg = args_[i];
        const bool matches = arg == name || (!shortName.empty() && arg == shortName);
        if (matches) {
            if (i + 1 >= args_.size()) {
                throw UsageError{"option " + arg + " needs a value"};
            }
            std::string value = args_[i + 1];
            args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                        args_.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return value;
        }
        if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
            std::string value = arg.substr(name.size() + 1);
            args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
            return value;
        }
    }
    return std::nullopt;
}

bool Arguments::flag(std::string_view name) {
    for (auto it = args_.begin(); it != args_.end(); ++it) {
        if (*it == name) {
            args_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Arguments::operands() {
    for (const auto& arg : args_) {
        if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        }
    }
    return args_;
}

std::string readInput(const std::string& name) {
    if (name == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        std::string bytes;
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            bytes.append(buffer, got);
        }
        if (std::ferror(stdin)) {
            throw FileError{"cannot read standard input"};
        }
        return bytes;
    }
    std::string bytes;
    const FileResult result = readFileBytes(name, bytes);
    if (!result.ok) {
        throw FileError{"cannot read " + name + ": " + result.error};
    }
    return bytes;
}

void writeOutput(const std::optional<std::string>& name, std::string_view bytes) {
    if (!name || *name == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            throw FileError{"cannot write standard output"};
        }
        return;
    }
    const FileResult result = writeFileAtomic(*name, bytes);
    if (!result.ok) {
        throw FileError{"cannot write " + *name + ": " + result.error};
    }
}

namespace {

std::filesystem::path executableDir() {
    std::error_code ec;
#ifdef __linux__
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return self.parent_path();
    }
#endif
    return std::filesystem::current_path(ec);
}

} // namespace

std::filesystem::path programDir(std::string_view probeFile) {
    return findProgramDir(executableDir(), probeFile);
}

} // namespace kx::cli
