#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

class Workbench;

// Shuttlebox images in the editor: reading one as BASIC text or a code list,
// and writing the editor's BASIC program or assembled code as one.
class ImageCommands {
public:
    explicit ImageCommands(Workbench& form) : form_(form) {}

    // Fills the editor from a binary file; false when the user cancelled
    // (the editor is then unchanged).
    bool decodesbx(const QByteArray& file);
    // Writes the editor as an image: BASIC when the first line starts with a
    // line number, else assembled machine code. True when the file was written.
    bool savesbx(const QString& path);
    bool writebasicsbx(const QString& path);
    bool writecodesbx(const QString& path);

    // What the last read image leaves to say beside its size in the status
    // bar (an image that ends early); empty when nothing. Reading it clears it.
    QString takeNotice();

private:
    bool writeImage(const QString& path, const std::string& bytes);

    Workbench& form_;
    QString notice_;
};

} // namespace kx
