#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

class Workbench;

// New, open, save, save as and drop: the document in the editor and its file.
class DocumentCommands {
public:
    explicit DocumentCommands(Workbench& form) : form_(form) {}

    void Neu1Click();
    void Oeffnen1Click();
    void Speichern1Click();
    void Speichernunter1Click();
    void drop(const QStringList& files);

    // Reads a file into the editor: text, or an image through the image reader.
    // Gives whether the editor was filled.
    bool Checkdata(const QString& path);
    // Makes a file the current document after Checkdata filled the editor.
    void doload(const QString& path);

    // Asks to save unsaved changes; false when the user cancelled.
    bool askToSave();

    // The editor's text as a file's bytes (Windows-1252, CR LF after every
    // line), or nothing when the user refused to lose characters the code
    // page cannot hold.
    std::optional<QByteArray> editorFileBytes();

    // Writes a whole file atomically; a failure is reported, naming the file.
    bool writeFile(const QString& path, const QByteArray& bytes);

private:
    bool savesbx(const QString& path);
    // The editing mode a file stands for: BASIC for its BASIC kinds, and for
    // a cassette recording when it held BASIC.
    bool basicMode(const QString& path) const;
    bool saveText(const QString& path);

    Workbench& form_;
};

} // namespace kx
