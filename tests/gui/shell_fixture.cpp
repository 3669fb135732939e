/*
 * Runs the real main window in a temporary directory laid out like an installed program, and gives
 * the tests ready-made expectations for its dialogs. SetUp fills the directory, a test then writes
 * settings or a source file, and start builds the window from those paths. Dialogs go to the
 * shared prompter, whose expectations must be queued before the action that raises them. The
 * helpers that type or read back use the current window, so they need a start first. TearDown
 * checks that every expected dialog came and then destroys the window.
 */
#include "shell_fixture.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "disasm/disassembler_window.h"
#include "editor/editor_text.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace kxtest {

ExpectMessage askSaveNow(Answer answer) {
    return {kAskSaveNow, false, kWarning, Icon::Warning, Buttons::YesNoCancel, answer};
}

ExpectMessage askOverwrite(Answer answer) {
    return {kAskOverwrite, false, kWarning, Icon::Warning, Buttons::YesNo, answer};
}

ExpectFile openDialog(std::optional<QString> answer) {
    return {.title = QString(),
            .filter = kOpenFilter,
            .defaultSuffix = QString(),
            .answer = std::move(answer)};
}

ExpectFile saveDialog(std::optional<QString> answer) {
    return {.title = QString(),
            .filter = kSaveFilter,
            .defaultSuffix = QStringLiteral("asm"),
            .answer = std::move(answer)};
}

// Takes only a part of the message and sets the second field to true, where the expectations that
// give the whole text have false.
ExpectMessage errorNaming(const QString& part) {
    return {part, true, kError, Icon::Error, Buttons::Ok, Answer::Ok};
}

// Reads the file from the data directory and not the copy in the program directory. Only the line
// ends are removed; the bytes are handed on undecoded.
kx::LanguageTexts languageFile(const QString& fileName) {
    std::vector<std::string> lines;
    for (QByteArray line : readBytes(QStringLiteral(KX_DATA_DIR "/") + fileName).split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines.push_back(line.toStdString());
    }
    return kx::readLanguageTexts(lines);
}

// Lines count from 1, so 225 reads index 224. A number outside the file records a failure and
// returns an empty string, which lets the test go on. The bytes are decoded from Windows-1252.
QString languageLine(const QString& fileName, int n) {
    const QByteArray bytes = readBytes(QStringLiteral(KX_DATA_DIR "/") + fileName);
    const QList<QByteArray> lines = bytes.split('\n');
    if (n < 1 || n > lines.size()) {
        ADD_FAILURE() << fileName.toStdString() << " has no line " << n;
        return {};
    }
    QByteArray line = lines[n - 1];
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return kx::fromCp1252(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

// The failure is recorded here, so an unreadable file fails the test even where the empty result
// happens to match. The file is opened without text mode, which keeps CR LF visible to the
// callers.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// Opening for writing empties an existing file, so old contents never remain behind shorter new
// ones. An incomplete write counts as a failure too.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
}

void ShellTest::SetUp() {
    // The pointer may still rest where an earlier test left it, over the place
    // of a tool button, whose hint would then appear in the new window.
    QCursor::setPos(QPoint(-10000, -10000));
    ASSERT_TRUE(temp_.isValid());
    const QDir root(temp_.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("program")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("docs")));
    programDir_ = root.filePath(QStringLiteral("program"));
    docsDir_ = root.filePath(QStringLiteral("docs"));
    // The language files, the mnemonic lists and every model's command and
    // completion files, as an installed program has them.
    const QDir data(QStringLiteral(KX_DATA_DIR));
    QStringList names = data.entryList({QStringLiteral("Befehle*.txt"), QStringLiteral("Abk*.txt"),
                                        QStringLiteral("Mnemonic*.txt")},
                                       QDir::Files);
    names << QStringLiteral("Deutsch.lng") << QStringLiteral("English.lng");
    for (const QString& name : names) {
        // Copies let a test change or delete files without touching the data directory.
        // QFile::copy does not overwrite, which is enough here because the directory is new.
        ASSERT_TRUE(QFile::copy(data.filePath(name), QDir(programDir_).filePath(name)));
    }
}

// The window was given the address of the prompter, so it is destroyed here, while the prompter
// and the temporary directory still exist.
void ShellTest::TearDown() {
    prompter.verifyAllConsumed();
    window_.reset();
}

QString ShellTest::settingsPath() const {
    return QDir(programDir_).filePath(QStringLiteral("Kestrelix.ini"));
}

QString ShellTest::doc(const QString& name) const {
    return QDir(docsDir_).filePath(name);
}

// Replaces the whole file and ends every line, the last one included, with CR LF. Characters
// outside Latin-1 cannot be stored this way.
void ShellTest::writeSettings(const QStringList& lines) {
    writeBytes(settingsPath(),
               (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

void ShellTest::writeGermanSettings() {
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=Deutsch.lng")});
}

// Settings must be written before this call. A second call builds the new window before the old
// one is destroyed, and references to the old one are invalid from then on. The returned reference
// lasts until the next start or TearDown.
kx::TForm1& ShellTest::start(const QStringList& arguments) {
    kx::StartupOptions options;
    options.programDir = kx::toPath(programDir_);
    options.settingsFile = kx::toPath(settingsPath());
    options.arguments = arguments;
    options.prompter = &prompter;
    options.showLoadingWindow = showLoadingWindow_;
    window_ = std::make_unique<kx::TForm1>(std::move(options));
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
}

kx::TForm1& ShellTest::startGerman(const QStringList& arguments) {
    writeGermanSettings();
    return start(arguments);
}

// The source is opened as the only start argument, so no file dialog is involved. The lines "mov
// a" and "mov b" are stored as "mov a\r\nmov b\r\n".
kx::TForm1& ShellTest::startWithSource(const QStringList& lines, const QString& name) {
    writeBytes(doc(name), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return startGerman({doc(name)});
}

void ShellTest::activate() {
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

// Line feeds become presses of Return, so the editor handles them as it would for a user: "a\nb"
// types a, Return, b. A trailing line feed leaves an empty last piece and so ends with Return.
void ShellTest::type(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(window_->Memo1, Qt::Key_Return);
        }
        QTest::keyClicks(window_->Memo1, lines[i]);
    }
}

// The character travels as the text of the event, with no key code of its own. This also works for
// characters outside Latin-1, which keyClicks cannot pass on.
void ShellTest::typeCharacter(const QString& character) {
    QTest::sendKeyEvent(QTest::Click, window_->Memo1, Qt::Key_unknown, character, Qt::NoModifier);
}

void ShellTest::caretToEnd() {
    QTest::keyClick(window_->Memo1, Qt::Key_End, Qt::ControlModifier);
}

QString ShellTest::panel(int n) const {
    return window_->SB->panelText(n);
}

QString ShellTest::editorText() const {
    return kx::editorPlainText(*window_->Memo1->document());
}

QStringList ShellTest::dismLines() const {
    return window_->disassembler()->lines();
}

} // namespace kxtest
