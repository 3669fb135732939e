#pragma once

// A prompter that plays a script: every question, message and file dialog a
// flow shows must be the next expected step, and gets that step's answer.
// Anything unexpected or different is a test failure and is answered with
// Cancel (or no file), so a flow never blocks on a dialog.

#include "app/prompter.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace kxtest {

using Icon = kx::Prompter::Icon;
using Buttons = kx::Prompter::Buttons;
using Answer = kx::Prompter::Answer;

// An expected message box. Fields left empty are not checked.
struct ExpectMessage {
    QString text;
    bool textIsPart = false; // the shown text need only contain `text`
    std::optional<QString> caption = std::nullopt;
    std::optional<Icon> icon = std::nullopt;
    std::optional<Buttons> buttons = std::nullopt;
    Answer answer = Answer::Ok;
};

// An expected open or save dialog. Fields left empty are not checked.
struct ExpectFile {
    std::optional<QString> title = std::nullopt;
    std::optional<QString> filter = std::nullopt;
    std::optional<QString> defaultSuffix = std::nullopt;
    std::optional<QString> folder = std::nullopt;
    std::optional<QString> answer = std::nullopt;   // none: the user cancels
    std::optional<QString> fileName = std::nullopt; // the name the dialog proposes
};

class ScriptedPrompter : public kx::Prompter {
public:
    ScriptedPrompter& expectMessage(ExpectMessage step);
    ScriptedPrompter& expectOpenFile(ExpectFile step);
    ScriptedPrompter& expectSaveFile(ExpectFile step);
    // An input box with this caption and prompt, answered with `answer`
    // (nothing: cancelled).
    ScriptedPrompter& expectInput(QString caption, QString prompt, std::optional<QString> answer);

    // One of the program's own dialogs, found by its object name; `act`
    // works its controls (and accepts or rejects it) as the user would.
    ScriptedPrompter& expectDialog(QString objectName, std::function<void(QDialog&)> act);
    // The font dialog, answered with `answer` (nothing: cancelled).
    ScriptedPrompter& expectFont(std::optional<QFont> answer);
    // A file handed to the desktop, whose path ends in `pathEnd`; `opened`
    // tells whether the system had a program for it.
    ScriptedPrompter& expectOpenUrl(QString pathEnd, bool opened);

    // The fonts the font dialog was opened on, in order.
    const QList<QFont>& offeredFonts() const { return offeredFonts_; }
    // Runs at every call, before it is answered, with the call's description:
    // for checks of what the program shows while it asks.
    std::function<void(const QString& call)> onCall;

    // Fails the test for every step the flow did not reach, then forgets them.
    void verifyAllConsumed();
    int pendingSteps() const { return static_cast<int>(steps_.size()); }
    // One line per call received, in order, for failure reports.
    const QStringList& calls() const { return calls_; }

    Answer message(const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    int execDialog(QDialog& dialog) override;
    std::optional<QFont> chooseFont(const QFont& current) override;
    bool openUrl(const QUrl& url) override;

private:
    void record(const QString& call);
    enum class Kind { Message, OpenFile, SaveFile };
    struct Step {
        Kind kind;
        ExpectMessage message;
        ExpectFile file;
    };

    std::optional<QString> fileDialog(Kind kind, const FileRequest& request);
    QString describe(const Step& step) const;

    struct Input {
        QString caption;
        QString prompt;
        std::optional<QString> answer;
    };
    std::deque<Step> steps_;
    std::deque<Input> inputs_;
    struct Dialog {
        QString objectName;
        std::function<void(QDialog&)> act;
    };
    std::deque<Dialog> dialogs_;
    std::deque<std::optional<QFont>> fonts_;
    QList<QFont> offeredFonts_;
    struct Url {
        QString pathEnd;
        bool opened;
    };
    std::deque<Url> urls_;
    QStringList calls_;
};

QString iconName(Icon icon);
QString buttonsName(Buttons buttons);

} // namespace kxtest
