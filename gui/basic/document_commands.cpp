/*
 * Moves the document between the editor and its file and keeps the file name, title, saved mark
 * and editing mode in step with it. Opening goes through askToSave(), then Checkdata(), which
 * fills the editor as text, Shuttlebox image or cassette recording, then doload(), which makes the
 * file current. Saving picks the format from the file's suffix: text is encoded and written here,
 * images and recordings go through ImageCommands, which comes back to writeFile() for the disk
 * access. The shared program state holds the current file and whether it is saved.
 */
#include "basic/document_commands.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "basic/image_commands.h"
#include "basic/model_commands.h"
#include "basic/sbx_image.h"
#include "editor/color_memo.h"
#include "editor/editor_text.h"
#include "text/input_limits.h"
#include "text/lines.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>

namespace kx {
namespace {

QString messageText(const std::string& text) {
    return fromCp1252(text);
}

// Looks at the part after the last dot, without regard to case: "a.b.SBX" counts as sbx.
bool hasSuffix(const QString& path, QLatin1String suffix) {
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

// A Shuttlebox image, or a cassette recording: written as the program's
// bytes rather than as text.
bool isSbxFile(const QString& path) {
    return hasSuffix(path, QLatin1String("sbx"));
}
bool isWavFile(const QString& path) {
    return hasSuffix(path, QLatin1String("wav"));
}

} // namespace

// Does not ask when nothing is unsaved. On Cancel, Oeffnen1Click and drop leave the editor as it
// is.
bool DocumentCommands::askToSave() {
    ProgramState& state = form_.state();
    if (state.DocumentSaved) {
        return true;
    }
    const auto answer = form_.prompter().message(
        messageText(state.Texts.AskSaveNow), messageText(state.Texts.WarningCaption),
        Prompter::Icon::Warning, Prompter::Buttons::YesNoCancel);
    if (answer == Prompter::Answer::Cancel) {
        return false;
    }
    if (answer == Prompter::Answer::Yes) {
        Speichern1Click();
    }
    return true;
}

// An empty editor is not worth a question, even when it counts as changed.
void DocumentCommands::Neu1Click() {
    ProgramState& state = form_.state();
    if (!form_.memo()->document()->isEmpty() && !state.DocumentSaved) {
        const auto answer = form_.prompter().message(
            messageText(state.Texts.AskSaveNow), messageText(state.Texts.WarningCaption),
            Prompter::Icon::Warning, Prompter::Buttons::YesNoCancel);
        if (answer == Prompter::Answer::Yes) {
            Speichern1Click(); // the document stays: a second New clears it
            return;
        }
        if (answer == Prompter::Answer::Cancel) {
            return;
        }
    }
    form_.memo()->clear();
    state.CurrentFile.clear();
    form_.updateTitle();
    // Set after clear(), which itself changes the editor's text.
    form_.setDocumentSaved(true);
    form_.statusBar()->setPanelText(0, QStringLiteral("1 : 0"));
    form_.statusBar()->setPanelText(1, QString());
}

// The question about unsaved changes comes before the file dialog, because Checkdata() replaces
// the editor's text as soon as it succeeds.
void DocumentCommands::Oeffnen1Click() {
    if (!askToSave()) {
        return;
    }
    DialogPlace& place = form_.openDialogPlace();
    // No default suffix: a name is opened as it stands ("/bin/ls" is not "ls.asm").
    const auto chosen = form_.prompter().openFile(
        {QString(), place.folder, place.fileName, form_.openFilter(), {}});
    if (!chosen) {
        return;
    }
    // The next dialog starts where this one ended, even when the file
    // turned out unreadable or its reading was cancelled.
    place.folder = QFileInfo(*chosen).absolutePath();
    if (Checkdata(*chosen)) {
        doload(*chosen);
    }
}

// Of several files the first is taken. A folder, or a name that is no regular file, is ignored
// without a message.
void DocumentCommands::drop(const QStringList& files) {
    if (files.isEmpty() || !askToSave()) {
        return;
    }
    const QString& first = files.front();
    if (QFileInfo(first).isFile() && Checkdata(first)) {
        doload(first);
    }
}

// Decides by suffix first, then by content: wav goes to the cassette reader, bytes that look
// binary to the image reader, the rest is text. On failure the caller must not go on to doload(),
// which would give the old text the new file's name.
bool DocumentCommands::Checkdata(const QString& path) {
    ProgramState& state = form_.state();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        form_.prompter().message(
            QDir::toNativeSeparators(path) + QStringLiteral("\n") + file.errorString(),
            messageText(state.Texts.ErrorCaption), Prompter::Icon::Error, Prompter::Buttons::Ok);
        return false;
    }
    // A cassette recording is read whole, up to the size a recording of
    // the largest program can have.
    if (isWavFile(path)) {
        // One byte more than the limit is asked for: a file of exactly the limit passes, while a
        // larger one shows itself by the extra byte. This does not depend on the size the system
        // reports, which may be 0 for a device.
        const QByteArray recording = file.read(static_cast<qint64>(kMaxWavBytes) + 1);
        if (file.error() != QFileDevice::NoError ||
            static_cast<std::size_t>(recording.size()) > kMaxWavBytes) {
            form_.prompter().message(
                QDir::toNativeSeparators(path) + QStringLiteral("\n") +
                    (file.error() != QFileDevice::NoError
                         ? file.errorString()
                         : QStringLiteral("> %1 bytes").arg(kMaxWavBytes)),
                messageText(state.Texts.ErrorCaption), Prompter::Icon::Error,
                Prompter::Buttons::Ok);
            return false;
        }
        return form_.images().decodewav(recording);
    }
    // Never more than a source a person writes: a device or a wrong file
    // must not fill the memory.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxTextBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        form_.prompter().message(
            QDir::toNativeSeparators(path) + QStringLiteral("\n") + file.errorString(),
            messageText(state.Texts.ErrorCaption), Prompter::Icon::Error, Prompter::Buttons::Ok);
        return false;
    }
    // Gives false after its message, so that a caller can return the result directly.
    const auto tooLarge = [&](std::size_t limit) {
        form_.prompter().message(
            QDir::toNativeSeparators(path) + QStringLiteral("\n") +
                (form_.germanTexts()
                     ? QStringLiteral(
                           "Die Datei ist zu gro\u00df: sie h\u00e4lt mehr als %1 Bytes.")
                     : QStringLiteral("The file is too large: it holds more than %1 bytes."))
                    .arg(limit),
            messageText(state.Texts.ErrorCaption), Prompter::Icon::Error, Prompter::Buttons::Ok);
        return false;
    };
    if (static_cast<std::size_t>(bytes.size()) > kMaxTextBytes) {
        return tooLarge(kMaxTextBytes);
    }
    // A network path (\\server\...) is always read as text.
    const bool networkPath =
        path.startsWith(QLatin1Char('\\')) || path.mid(1, 1) == QLatin1String("\\");
    if (!networkPath &&
        looksBinary(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        // An image has its own limit, which can be applied only now that the content is known not
        // to be text.
        if (static_cast<std::size_t>(bytes.size()) > kMaxImageBytes) {
            return tooLarge(kMaxImageBytes);
        }
        // An image's tokens are read through the model's command table.
        if (!form_.models().commandTableLoaded()) {
            form_.models().reportMissingCommandFile();
            return false;
        }
        return form_.images().decodesbx(bytes);
    }
    QStringList lines;
    for (const std::string& line :
         splitLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        lines << fromCp1252(line);
    }
    form_.setEditorLines(lines);
    return true;
}

// Expects the editor to be filled already. Both dialogs start from this file next time, and the
// saved mark is set after the filling, which changed the text.
void DocumentCommands::doload(const QString& path) {
    const QFileInfo info(path);
    form_.openDialogPlace() = {info.absolutePath(), info.fileName()};
    form_.saveDialogPlace() = {info.absolutePath(), info.fileName()};
    form_.state().CurrentFile = toPath(info.absoluteFilePath());
    form_.updateTitle();
    form_.setDocumentSaved(true);
    // The notice is what the image reader had to say about this file, such as an early end. Taking
    // it also clears it, so that it does not turn up beside the next file.
    const QString notice = form_.images().takeNotice();
    form_.statusBar()->setPanelText(
        1, QString::number(form_.editorLength()) + QStringLiteral(" bytes") +
               (notice.isEmpty() ? QString() : QStringLiteral(" \u2013 ") + notice));
    form_.chooseMode(!basicMode(path));
}

// For a recording the suffix says nothing about the content, so the answer comes from the last
// recording read or saved. It therefore fits path only right after decodewav() or savewav(); other
// files go by their extension.
bool DocumentCommands::basicMode(const QString& path) const {
    // A recording holds BASIC or machine code.
    if (isWavFile(path)) {
        return form_.images().recordingHoldsBasic();
    }
    return isBasicExtension(path);
}

std::optional<QByteArray> DocumentCommands::editorFileBytes() {
    const QString text = editorPlainText(*form_.memo()->document());
    QStringList lines;
    // Splitting an empty text would give one empty line, and the file of an empty editor would
    // then hold a line break.
    if (!text.isEmpty()) {
        lines = text.split(u'\n');
    }
    std::vector<std::string> encoded;
    QString lost;
    for (const QString& line : lines) {
        Cp1252Encoding bytes = toCp1252(line);
        for (const char32_t cp : bytes.unmappable) {
            const QString character = QString::fromUcs4(&cp, 1);
            // Lists a lost character once, however often it occurs: two omegas and a lambda are
            // shown as one of each.
            if (!lost.contains(character)) {
                lost += character;
            }
        }
        encoded.push_back(std::move(bytes.bytes));
    }
    if (!lost.isEmpty()) {
        const auto answer = form_.prompter().message(
            QStringLiteral("Diese Zeichen kann eine Windows-1252-Datei nicht aufnehmen: %1\n"
                           "Sie w\u00fcrden als \"?\" gespeichert. Trotzdem speichern?")
                .arg(lost),
            messageText(form_.state().Texts.WarningCaption), Prompter::Icon::Warning,
            Prompter::Buttons::YesNo);
        if (answer != Prompter::Answer::Yes) {
            // Nothing is written then, and saveText() passes this on as not saved.
            return std::nullopt;
        }
    }
    const std::string file = joinLines(encoded);
    return QByteArray(file.data(), static_cast<qsizetype>(file.size()));
}

// QSaveFile writes beside the target and replaces it in commit(), so a failure at any of the three
// steps leaves an existing file as it was. ImageCommands saves through here too.
bool DocumentCommands::writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    form_.prompter().message(QDir::toNativeSeparators(path) + QStringLiteral("\n") +
                                 file.errorString(),
                             messageText(form_.state().Texts.ErrorCaption), Prompter::Icon::Error,
                             Prompter::Buttons::Ok);
    return false;
}

bool DocumentCommands::saveText(const QString& path) {
    const auto bytes = editorFileBytes();
    return bytes && writeFile(path, *bytes);
}

bool DocumentCommands::savesbx(const QString& path) {
    return form_.images().savesbx(path);
}

// Without a current file this becomes Save As. The suffix of the current file picks the format, so
// a program opened from a recording is saved as a recording again.
void DocumentCommands::Speichern1Click() {
    ProgramState& state = form_.state();
    if (state.CurrentFile.empty()) {
        Speichernunter1Click();
        return;
    }
    const QString path = fromPath(state.CurrentFile);
    const bool written = isWavFile(path)   ? form_.images().savewav(path)
                         : isSbxFile(path) ? savesbx(path)
                                           : saveText(path);
    if (written) {
        form_.setDocumentSaved(true);
    }
    // Comes after the save because savewav() decides what basicMode() answers for a recording.
    form_.setModeChecks(!basicMode(path));
}

// The suffix in the chosen name decides the format; asm or bas, after the current mode, is the
// default suffix given to the dialog. The current file changes only when the writing succeeded.
void DocumentCommands::Speichernunter1Click() {
    ProgramState& state = form_.state();
    DialogPlace& place = form_.saveDialogPlace();
    const QString current = fromPath(state.CurrentFile);
    const auto chosen = form_.prompter().saveFile(
        {QString(), place.folder, current.isEmpty() ? QString() : QFileInfo(current).fileName(),
         form_.saveFilter(),
         form_.assemblerModeChecked() ? QStringLiteral("asm") : QStringLiteral("bas")});
    if (!chosen) {
        return;
    }
    const QFileInfo info(*chosen);
    bool write = true;
    if (info.exists()) {
        write = form_.prompter().message(
                    messageText(state.Texts.AskOverwrite), messageText(state.Texts.WarningCaption),
                    Prompter::Icon::Warning, Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
    }
    if (write) {
        // savewav() and savesbx() set the saved mark, the current file and the title themselves
        // through writeImage(); the text branch has to do it here.
        if (isWavFile(*chosen)) {
            form_.images().savewav(*chosen);
        } else if (isSbxFile(*chosen)) {
            savesbx(*chosen);
        } else if (saveText(*chosen)) {
            form_.setDocumentSaved(true);
            state.CurrentFile = toPath(info.absoluteFilePath());
            form_.updateTitle();
        }
    }
    // The folder is remembered even when the user declined to overwrite. The mode follows the
    // current file, which is still the old one if nothing was written.
    place.folder = info.absolutePath();
    form_.openDialogPlace().fileName = QFileInfo(fromPath(state.CurrentFile)).fileName();
    form_.setModeChecks(!basicMode(fromPath(state.CurrentFile)));
}

} // namespace kx
