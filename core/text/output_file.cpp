#include "text/output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace kx {
namespace {

// Holds back the signals that end a run while a temporary file is made and
// registered, so an interrupt never finds a file it does not know to remove.
class InterruptsHeld {
public:
#ifdef _WIN32
    InterruptsHeld() = default;
#else
    InterruptsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&held, signal);
        }
        active_ = pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
    }
    ~InterruptsHeld() {
        if (active_) {
            pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        }
    }

private:
    sigset_t previous_{};
    bool active_ = false;
#endif
public:
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

std::string lastErrno() {
    return std::strerror(errno);
}

// The temporary file of the current write, for a signal handler: a plain
// buffer and a lock-free flag are all a handler may touch.
constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kSet = 2;
std::array<char, 4096> pendingName{};
std::atomic<int> pendingState{kFree};
static_assert(std::atomic<int>::is_always_lock_free);

bool registerPending(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (name.size() >= pendingName.size()) {
        return false;
    }
    int expected = kFree;
    if (!pendingState.compare_exchange_strong(expected, kFilling)) {
        return false;
    }
    std::memcpy(pendingName.data(), name.c_str(), name.size() + 1);
    pendingState.store(kSet);
    return true;
}

void unregisterPending() {
    pendingState.store(kFree);
}

// Short, so that a target name of 255 characters still has room for its
// temporary sibling in any folder.
std::filesystem::path temporaryName(const std::filesystem::path& folder) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".kx";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % (sizeof kLetters - 1)];
    }
    name += ".tmp";
    return folder / name;
}

// The file a path names once its symbolic links are followed; it need not
// exist. Empty when the links go round in a circle.
std::filesystem::path followLinks(std::filesystem::path path, std::string& error) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(path, ec);
        if (ec || !std::filesystem::is_symlink(status)) {
            return path;
        }
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = "too many levels of symbolic links";
    return {};
}

} // namespace

const char* pendingTemporaryFile() noexcept {
    return pendingState.load() == kSet ? pendingName.data() : nullptr;
}

OutputFile::~OutputFile() {
    discard();
}

FileResult OutputFile::open(const std::filesystem::path& path) {
    discard();
    if (path.empty()) {
        return {false, "no file name"};
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) {
        return {false, "it is a folder"};
    }
    std::string error;
    std::filesystem::path target = followLinks(path, error);
    if (target.empty()) {
        return {false, error};
    }
    const bool exists = std::filesystem::exists(status);
    // A device or a FIFO: write into it as it is.
    if (exists && !std::filesystem::is_regular_file(status)) {
        file_ = std::fopen(path.string().c_str(), "wb");
        if (!file_) {
            return {false, lastErrno()};
        }
        target_ = path;
        mode_ = Mode::Direct;
        return {true, {}};
    }
    // A link that names no path of its own (a process's open file, such as
    // /dev/stdout on a file) is written in place through the link, like a
    // file with several names.
    const bool unnamed = exists && !std::filesystem::exists(target, ec);
    target_ = unnamed ? path : target;
    if (unnamed || (exists && std::filesystem::hard_link_count(target_, ec) > 1 && !ec)) {
        file_ = std::fopen(target_.string().c_str(), "r+b");
        if (!file_) {
            return {false, lastErrno()};
        }
        mode_ = Mode::InPlace;
        return {true, {}};
    }
    keepPermissions_ = exists;
    if (exists) {
        permissions_ = std::filesystem::status(target_, ec).permissions();
    }
    const InterruptsHeld held;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporary_ = temporaryName(target_.parent_path());
        file_ = std::fopen(temporary_.string().c_str(), "wbx");
        if (!file_ && errno != EEXIST) {
            break;
        }
    }
    if (!file_) {
        const std::string reason = lastErrno();
        temporary_.clear();
        return {false, reason};
    }
    registered_ = registerPending(temporary_);
    mode_ = Mode::Replace;
    return {true, {}};
}

FileResult OutputFile::commit(std::string_view bytes) {
    if (mode_ == Mode::Closed || !file_) {
        return {false, "the file is not open"};
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    const bool flushed = std::fflush(file_) == 0;
    std::string reason = written && flushed ? std::string() : lastErrno();
    if (std::fclose(file_) != 0 && reason.empty()) {
        reason = lastErrno();
    }
    file_ = nullptr;
    if (!reason.empty()) {
        discard();
        return {false, reason};
    }
    if (mode_ == Mode::Replace) {
        return finishReplace();
    }
    if (mode_ == Mode::InPlace) {
        std::error_code ec;
        std::filesystem::resize_file(target_, bytes.size(), ec);
        mode_ = Mode::Closed;
        if (ec) {
            return {false, ec.message()};
        }
    }
    mode_ = Mode::Closed;
    return {true, {}};
}

FileResult OutputFile::finishReplace() {
    std::error_code ec;
    if (keepPermissions_) {
        std::filesystem::permissions(temporary_, permissions_,
                                     std::filesystem::perm_options::replace, ec);
        if (ec) {
            const std::string reason = ec.message();
            discard();
            return {false, reason};
        }
    }
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        const std::string reason = ec.message();
        discard();
        return {false, reason};
    }
    if (registered_) {
        unregisterPending();
        registered_ = false;
    }
    temporary_.clear();
    mode_ = Mode::Closed;
    return {true, {}};
}

void OutputFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
        temporary_.clear();
    }
    if (registered_) {
        unregisterPending();
        registered_ = false;
    }
    mode_ = Mode::Closed;
    keepPermissions_ = false;
}

} // namespace kx
