#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace kx {

// The target of a reception into a file: each batch of received bytes is
// converted by the line-end table of `Crtyp` and written through to the
// system at once, so a crash of the program loses nothing received, and a
// write that fails (a full disk, a removed folder) ends the reception with
// the reason instead of dropping bytes.
class ReceiveFile {
public:
    ReceiveFile() = default;
    ReceiveFile(const ReceiveFile&) = delete;
    ReceiveFile& operator=(const ReceiveFile&) = delete;
    ~ReceiveFile();

    // Creates the file, or empties an existing one.
    bool open(const QString& path);
    // Writes into standard output instead.
    bool openStandardOutput();
    bool isOpen() const { return file_.isOpen(); }

    // Converts and writes the received bytes; false when the write failed.
    bool take(const std::string& received, const std::string& crtyp);
    bool close();

    QString fileName() const { return name_; }
    QString errorString() const { return error_; }
    qint64 bytesWritten() const { return written_; }

private:
    QFile file_;
    QString name_;
    QString error_;
    qint64 written_ = 0;
};

} // namespace kx
