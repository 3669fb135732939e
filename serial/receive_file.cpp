#include "serial/receive_file.h"

#include "transfer/line_end.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kx {

ReceiveFile::~ReceiveFile() {
    close();
}

bool ReceiveFile::open(const QString& path) {
    close();
    name_ = path;
    file_.setFileName(path);
    // Unbuffered: every batch reaches the system when it arrives.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error_ = file_.errorString();
        return false;
    }
    written_ = 0;
    return true;
}

bool ReceiveFile::openStandardOutput() {
    close();
    name_ = QStringLiteral("-");
    // Through the descriptor, not the C stream: the stream's own buffer
    // would hold a pipe's bytes back until the reception ends.
    std::fflush(stdout);
#ifdef _WIN32
    // Received bytes pass as they are, without a CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    const int descriptor = _fileno(stdout);
#else
    const int descriptor = fileno(stdout);
#endif
    if (!file_.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        error_ = file_.errorString();
        return false;
    }
    written_ = 0;
    return true;
}

bool ReceiveFile::take(const std::string& received, const std::string& crtyp) {
    if (!file_.isOpen()) {
        return false;
    }
    const std::string bytes = receiveBytes(received, crtyp);
    qint64 done = 0;
    while (done < static_cast<qint64>(bytes.size())) {
        const qint64 n = file_.write(bytes.data() + done, static_cast<qint64>(bytes.size()) - done);
        if (n <= 0) {
            error_ = file_.errorString();
            return false;
        }
        done += n;
    }
    written_ += done;
    return true;
}

bool ReceiveFile::close() {
    if (!file_.isOpen()) {
        return true;
    }
    const bool flushed = file_.flush();
    if (!flushed && error_.isEmpty()) {
        error_ = file_.errorString();
    }
    file_.close();
    return flushed;
}

} // namespace kx
