#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace kx {

// Every question, message and file dialog of a command flow goes through
// this port, so whole flows run headless in tests with scripted answers.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel };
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

// "Desc|*.a;*.b|All|*.*" -> Qt's "Desc (*.a *.b);;All (*.*)".
QString toQtFilter(const QString& pipeFilter);

} // namespace kx
