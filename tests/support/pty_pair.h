#pragma once

// A pseudo-terminal pair standing in for the cable and the pocket computer:
// the program opens the device end as its serial port, the test reads and
// writes the other end.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace kxtest {

class PtyPair {
public:
    PtyPair() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0) {
            device_ = QString::fromLocal8Bit(name);
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPair() {
        closeOtherEnd();
        if (slave_ >= 0) {
            ::close(slave_);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !device_.isEmpty(); }
    // The device the program opens.
    QString device() const { return device_; }

    // What arrived at the pocket computer's end so far.
    std::string readAvailable() {
        std::string bytes;
        char buffer[4096];
        while (master_ >= 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    // Reads while the event loop runs, until `until` says the bytes so far are
    // enough or the time is up.
    template <typename Done>
    std::string readWhile(Done until, int milliseconds = 5000) {
        std::string bytes;
        QDeadlineTimer deadline(milliseconds);
        while (!until(bytes) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            bytes += readAvailable();
            QThread::usleep(200);
        }
        return bytes;
    }
    std::string readCount(std::size_t count, int milliseconds = 5000) {
        return readWhile([count](const std::string& b) { return b.size() >= count; }, milliseconds);
    }

    // The pocket computer sends.
    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size() && master_ >= 0) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (errno != EAGAIN) {
                break;
            }
        }
    }

    // The cable is pulled.
    void closeOtherEnd() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString device_;
};

} // namespace kxtest
