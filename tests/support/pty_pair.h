#pragma once

// A real pseudo-terminal pair: the program under test opens the device of
// the slave side as its serial port, the test plays the pocket computer at
// the master side.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kxtest {

class PtyPair {
public:
    PtyPair() {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
            return;
        }
        // Raw from the start: bytes the master writes before the port is
        // configured must not be echoed back or have their CR turned into LF.
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        // A child process must not keep either side open: closing the
        // master here has to hang the line up for everybody.
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (const char* name = ::ttyname(slave_)) {
            device_ = name;
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair() {
        closeMaster();
        if (slave_ >= 0) {
            ::close(slave_);
        }
    }

    // The path the port under test opens (/dev/pts/N). The test keeps the
    // slave side open too, so the line stays up while the port is reopened.
    const std::string& device() const { return device_; }
    int masterFd() const { return master_; }
    // The slave side as a terminal to hand to a child process.
    int slaveFd() const { return slave_; }

    // What has arrived at the master so far, without waiting.
    std::string readAvailable() {
        std::string got;
        if (master_ < 0) {
            return got;
        }
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Reads at the master until `count` bytes came or `timeout` passed.
    std::string readAtLeast(std::size_t count, std::chrono::milliseconds timeout) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master_, POLLIN, 0};
            ::poll(&fd, 1, 10);
            got += readAvailable();
        }
        return got;
    }

    // Writes every byte at the master, as the pocket computer sends them.
    void writeMaster(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                ADD_FAILURE() << "write at the master failed: " << std::strerror(errno);
                return;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // The cable pulled: the slave side is hung up.
    void closeMaster() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
};

// How many bytes the slave side of a pseudo-terminal takes while nobody
// reads at the master (a few ten kilobytes, depending on the system): a send
// larger than this stalls when the master stops reading.
inline std::size_t ptyCapacity() {
    PtyPair probe;
    const int fd = ::open(probe.device().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open " << probe.device();
        return 0;
    }
    const std::string block(1024, 'x');
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return total;
}

} // namespace kxtest
