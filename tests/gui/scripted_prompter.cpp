/*
 * Stands in for the user during a test: expectations are queued first, and each call from the
 * program is then answered from the front of a queue. Messages and the open and save dialogs share
 * one queue, so their order relative to each other is checked; input boxes, other dialogs, fonts
 * and URLs each have a queue of their own. A call is recorded before its expectation is looked up,
 * so the log also holds calls nobody scripted. Mismatches are reported as non-fatal GoogleTest
 * failures and the flow still gets an answer, so it runs on. verifyAllConsumed() belongs at the
 * end of a flow, since only it reports expectations that were never reached.
 */
#include "scripted_prompter.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <string>

namespace kxtest {
namespace {

// The quotes keep an empty text or a trailing blank visible in a failure.
std::string show(const QString& text) {
    return ("\"" + text + "\"").toStdString();
}

// An unset expectation skips the check, whereas a set but empty string demands an empty value: a
// folder of QString() fails if the program passes any folder. The name function turns both values
// into text for the failure.
template <typename T, typename Name>
void checkField(const char* what, const std::optional<T>& expected, const T& actual, Name name,
                const QString& call) {
    if (expected && *expected != actual) {
        ADD_FAILURE() << what << " differs in " << call.toStdString()
                      << "\n  expected: " << show(name(*expected))
                      << "\n  actual:   " << show(name(actual));
    }
}

// Lets text fields go through checkField, which needs a naming function for each type.
QString same(const QString& text) {
    return text;
}

} // namespace

// The words also go into the call text that message() records, so changing one changes what onCall
// receives.
QString iconName(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QStringLiteral("no icon");
    case Icon::Information:
        return QStringLiteral("information");
    case Icon::Warning:
        return QStringLiteral("warning");
    case Icon::Error:
        return QStringLiteral("error");
    case Icon::Question:
        return QStringLiteral("question");
    }
    return QStringLiteral("?");
}

QString buttonsName(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QStringLiteral("Ok");
    case Buttons::OkCancel:
        return QStringLiteral("Ok/Cancel");
    case Buttons::YesNo:
        return QStringLiteral("Yes/No");
    case Buttons::YesNoCancel:
        return QStringLiteral("Yes/No/Cancel");
    }
    return QStringLiteral("?");
}

// The steps of this queue must be added in the order the flow will reach them, whichever of the
// three kinds they are.
ScriptedPrompter& ScriptedPrompter::expectMessage(ExpectMessage step) {
    steps_.push_back({Kind::Message, std::move(step), {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenFile(ExpectFile step) {
    steps_.push_back({Kind::OpenFile, {}, std::move(step)});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(ExpectFile step) {
    steps_.push_back({Kind::SaveFile, {}, std::move(step)});
    return *this;
}

// Each queue is emptied once reported, so a test can call this after each round of a loop without
// leftovers failing twice. The log of calls is kept, and later failures list earlier rounds too.
void ScriptedPrompter::verifyAllConsumed() {
    for (const Step& step : steps_) {
        ADD_FAILURE() << "the flow never reached the scripted step " << describe(step).toStdString()
                      << "\n  calls seen: " << calls_.join(QStringLiteral(" | ")).toStdString();
    }
    steps_.clear();
    for (const Input& input : inputs_) {
        ADD_FAILURE() << "the flow never reached the scripted input box "
                      << input.caption.toStdString();
    }
    inputs_.clear();
    for (const Dialog& dialog : dialogs_) {
        ADD_FAILURE() << "the flow never showed the scripted dialog "
                      << dialog.objectName.toStdString();
    }
    dialogs_.clear();
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        ADD_FAILURE() << "the flow never opened the scripted font dialog";
    }
    fonts_.clear();
    for (const Url& url : urls_) {
        ADD_FAILURE() << "the flow never handed " << url.pathEnd.toStdString() << " to the desktop";
    }
    urls_.clear();
}

// Callers rely on the entry being appended here, since they quote calls_.back() in their failures.
// The hook runs before the expectation is taken from its queue.
void ScriptedPrompter::record(const QString& call) {
    calls_ << call;
    if (onCall) {
        onCall(call);
    }
}

ScriptedPrompter& ScriptedPrompter::expectFont(std::optional<QFont> answer) {
    fonts_.push_back(std::move(answer));
    return *this;
}

std::optional<QFont> ScriptedPrompter::chooseFont(const QFont& current) {
    record(QStringLiteral("chooseFont(%1)").arg(current.toString()));
    // Kept even when no font dialog was scripted.
    offeredFonts_ << current;
    if (fonts_.empty()) {
        ADD_FAILURE() << "unexpected font dialog: " << calls_.back().toStdString();
        return std::nullopt;
    }
    // Copied before pop_front(), which destroys the element that front() refers to.
    const std::optional<QFont> answer = fonts_.front();
    fonts_.pop_front();
    return answer;
}

ScriptedPrompter& ScriptedPrompter::expectOpenUrl(QString pathEnd, bool opened) {
    urls_.push_back({std::move(pathEnd), opened});
    return *this;
}

// Only the end of the local path is compared, so a test need not know the folder. A wrong URL
// still uses up the expectation and gets its scripted result.
bool ScriptedPrompter::openUrl(const QUrl& url) {
    record(QStringLiteral("openUrl(%1)").arg(url.toString()));
    if (urls_.empty()) {
        ADD_FAILURE() << "unexpected hand-over to the desktop: " << calls_.back().toStdString();
        return false;
    }
    const Url expected = urls_.front();
    urls_.pop_front();
    EXPECT_TRUE(url.isLocalFile() && url.toLocalFile().endsWith(expected.pathEnd))
        << url.toString().toStdString() << " does not end in " << expected.pathEnd.toStdString();
    return expected.opened;
}

// A title that is not checked shows as "(any)", one expected to be empty as "".
QString ScriptedPrompter::describe(const Step& step) const {
    switch (step.kind) {
    case Kind::Message:
        return QStringLiteral("message ") + QString::fromStdString(show(step.message.text));
    case Kind::OpenFile:
        return QStringLiteral("open dialog titled ") +
               QString::fromStdString(show(step.file.title.value_or(QStringLiteral("(any)"))));
    case Kind::SaveFile:
        return QStringLiteral("save dialog titled ") +
               QString::fromStdString(show(step.file.title.value_or(QStringLiteral("(any)"))));
    }
    return {};
}

Answer ScriptedPrompter::message(const QString& text, const QString& caption, Icon icon,
                                 Buttons buttons) {
    // One arg() call with all the values replaces the markers in a single pass, so a "%2" inside
    // the message text stays as it is.
    const QString call = QStringLiteral("message(\"%1\", caption \"%2\", %3, %4)")
                             .arg(text, caption, iconName(icon), buttonsName(buttons));
    record(call);
    // A step of another kind stays queued. If a save dialog is scripted next and a message comes
    // instead, the message fails here and the save dialog can still be matched afterwards.
    if (steps_.empty() || steps_.front().kind != Kind::Message) {
        ADD_FAILURE() << "unexpected " << call.toStdString() << "\n  next scripted step: "
                      << (steps_.empty() ? std::string("none")
                                         : describe(steps_.front()).toStdString());
        return Answer::Cancel;
    }
    const ExpectMessage step = steps_.front().message;
    steps_.pop_front();
    // With textIsPart, "is open" matches "stop.asm is open"; without it, the whole text must be
    // equal.
    const bool textMatches = step.textIsPart ? text.contains(step.text) : text == step.text;
    if (!textMatches) {
        ADD_FAILURE() << "message text differs in " << call.toStdString() << "\n  expected "
                      << (step.textIsPart ? "a text containing " : "") << show(step.text);
    }
    checkField("caption", step.caption, caption, same, call);
    checkField("icon", step.icon, icon, iconName, call);
    checkField("buttons", step.buttons, buttons, buttonsName, call);
    return step.answer;
}

// Serves both file dialogs; the kind decides which step is accepted and how the call is named in
// the log.
std::optional<QString> ScriptedPrompter::fileDialog(Kind kind, const FileRequest& request) {
    const QString call =
        QStringLiteral("%1(title \"%2\", folder \"%3\", name \"%4\", filter \"%5\", suffix \"%6\")")
            .arg(kind == Kind::OpenFile ? QStringLiteral("openFile") : QStringLiteral("saveFile"),
                 request.title, request.folder, request.fileName, request.filter,
                 request.defaultSuffix);
    record(call);
    if (steps_.empty() || steps_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << call.toStdString() << "\n  next scripted step: "
                      << (steps_.empty() ? std::string("none")
                                         : describe(steps_.front()).toStdString());
        return std::nullopt;
    }
    const ExpectFile step = steps_.front().file;
    steps_.pop_front();
    checkField("title", step.title, request.title, same, call);
    checkField("filter", step.filter, request.filter, same, call);
    checkField("default suffix", step.defaultSuffix, request.defaultSuffix, same, call);
    checkField("folder", step.folder, request.folder, same, call);
    checkField("file name", step.fileName, request.fileName, same, call);
    // An empty optional is the scripted way to dismiss the dialog. The unexpected call above
    // returns the same value, but with a failure.
    return step.answer;
}

ScriptedPrompter& ScriptedPrompter::expectInput(QString caption, QString prompt,
                                                std::optional<QString> answer) {
    inputs_.push_back({std::move(caption), std::move(prompt), std::move(answer)});
    return *this;
}

// The initial text is only logged, not compared.
std::optional<QString> ScriptedPrompter::inputText(const QString& caption, const QString& prompt,
                                                   const QString& initial) {
    record(QStringLiteral("inputText(%1, %2, %3)").arg(caption, prompt, initial));
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << calls_.back().toStdString();
        return std::nullopt;
    }
    const Input input = inputs_.front();
    inputs_.pop_front();
    EXPECT_EQ(caption.toStdString(), input.caption.toStdString());
    EXPECT_EQ(prompt.toStdString(), input.prompt.toStdString());
    return input.answer;
}

ScriptedPrompter& ScriptedPrompter::expectDialog(QString objectName,
                                                 std::function<void(QDialog&)> act) {
    dialogs_.push_back({std::move(objectName), std::move(act)});
    return *this;
}

// Runs the dialog without an event loop of its own: the scripted action works on the visible
// dialog and returns, and the dialog's result is then handed back. A wrong object name is
// reported, but the action still runs.
int ScriptedPrompter::execDialog(QDialog& dialog) {
    record(QStringLiteral("execDialog(%1)").arg(dialog.objectName()));
    if (dialogs_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    const Dialog expected = dialogs_.front();
    dialogs_.pop_front();
    EXPECT_EQ(dialog.objectName().toStdString(), expected.objectName.toStdString());
    // A dialog object used twice could still carry Accepted from its last run. With this, an
    // action that neither accepts nor rejects counts as a rejection.
    dialog.setResult(QDialog::Rejected);
    // The program prepares the dialog when it is shown; so does this.
    dialog.setVisible(true);
    expected.act(dialog);
    // Hides a dialog the action left open; hiding does not change the result read next.
    dialog.setVisible(false);
    return dialog.result();
}

std::optional<QString> ScriptedPrompter::openFile(const FileRequest& request) {
    return fileDialog(Kind::OpenFile, request);
}

std::optional<QString> ScriptedPrompter::saveFile(const FileRequest& request) {
    return fileDialog(Kind::SaveFile, request);
}

} // namespace kxtest
