#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QFileDialog;
class QMessageBox;
class QUrl;
class QWidget;

namespace kx {

// Every question, message and file dialog of a command flow goes through
// this port, so whole flows run headless in tests with scripted answers.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    struct FileRequest {
        QString title;
        QString folder;
        QString fileName;
        // Pairs of description and patterns joined by "|", as the language
        // files write them: "Assembler Dateien (*.asm)|*.asm|Alle Dateien (*.*)|*.*".
        QString filter;
        QString defaultSuffix; // added to a name typed without one (save only)
    };
    enum class FileMode { Open, Save };

    virtual ~Prompter() = default;

    // Outside text (file names, source lines, language texts) is always shown
    // as plain text.
    virtual Answer message(const QString& text, const QString& caption, Icon icon,
                           Buttons buttons) = 0;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // A one-line input box; nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
    // Shows one of the program's own modal dialogs and gives its result
    // (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog& dialog);

    // The font dialog, opened with `current`; nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& current) {
        (void)current;
        return std::nullopt;
    }

    // Hands a file or address to the desktop (browser, mail program); false
    // when the system has no program for it or could not start one.
    virtual bool openUrl(const QUrl& url);
};

// The desktop's own dialogs.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent) : parent_(parent) {}

    Answer message(const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QFont> chooseFont(const QFont& current) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;

private:
    QWidget* parent_;
};

// "Desc|*.a;*.b|All|*.*" -> Qt's "Desc (*.a *.b);;All (*)". The pattern
// "*.*" means every file, as it does on Windows; on other systems it would
// leave out the names without a dot, so it becomes "*".
QString toQtFilter(const QString& pipeFilter);

// Sets up the desktop's file dialog for a request, everything but running it.
// Only a saved name gets the default suffix: opening takes the name as it is,
// so a file without an extension can be opened.
void prepareFileDialog(QFileDialog& dialog, const Prompter::FileRequest& request,
                       Prompter::FileMode mode);

// Sets up the desktop's message box, everything but running it. The box is
// at least as wide as its caption needs, so the title bar does not cut it.
void prepareMessageBox(QMessageBox& box, const QString& text, const QString& caption,
                       Prompter::Icon icon, Prompter::Buttons buttons);

} // namespace kx
