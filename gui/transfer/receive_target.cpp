/*
 * Lets the user choose the file a reception is written to and keeps the document open in the
 * editor from being that file. chooseReceiveFile proposes an unused name from freshReceiveName and
 * asks again as long as isOpenDocument recognises the answer as the open document. It returns no
 * name when the user cancels or declines to overwrite an existing file. The text announcing the
 * end of a reception, with its byte count, is also worded here.
 */
#include "transfer/receive_target.h"

#include "app/text_bridge.h"
#include "app/workbench.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace kx {
namespace {

QString say(bool german, const char* germanText, const char* englishText) {
    return QString::fromUtf8(german ? germanText : englishText);
}

QString intoDocumentText(const QString& chosen, bool german) {
    return say(german,
               "%1 ist das Dokument, das im Editor ge\u00f6ffnet ist. Der Empfang w\u00fcrde es "
               "\u00fcberschreiben. Bitte einen anderen Dateinamen w\u00e4hlen.",
               "%1 is the document open in the editor. Receiving would overwrite it. Please "
               "choose another file name.")
        .arg(QDir::toNativeSeparators(chosen));
}

} // namespace

bool isOpenDocument(const QString& chosen, const std::filesystem::path& document) {
    // A text without a file has nothing on disk to overwrite.
    if (document.empty()) {
        return false;
    }
    const QFileInfo target(chosen);
    const QFileInfo open(fromPath(document));
    const QString targetPath = target.canonicalFilePath();
    const QString openPath = open.canonicalFilePath();
    // The canonical path resolves symbolic links, so two routes to one file compare equal. It is
    // empty for a missing file, so it counts only when both exist.
    if (!targetPath.isEmpty() && !openPath.isEmpty()) {
        return targetPath == openPath;
    }
    // A document deleted meanwhile: the reception would still put other
    // bytes under its name while the editor calls its text saved.
    return QDir::cleanPath(target.absoluteFilePath()) == QDir::cleanPath(open.absoluteFilePath());
}

QString freshReceiveName(const QString& folder, const std::filesystem::path& document,
                         bool german) {
    QString base = say(german, "empfangen", "received");
    QString suffix = QStringLiteral("txt");
    if (!document.empty()) {
        const QFileInfo info(fromPath(document));
        // In English "prog.bas" leads to "prog_received.bas". Only the last extension is split
        // off, so "a.b.bas" gives "a.b_received.bas".
        base = info.completeBaseName() + QLatin1Char('_') + base;
        suffix = info.suffix();
    }
    const auto nameWith = [&](const QString& stem) {
        // A document without an extension gets a name without a trailing dot.
        return suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
    };
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    // A bound keeps a folder full of such names from holding the dialog up;
    // past it the overwrite question still protects the file.
    constexpr int kTries = 999;
    for (int n = 1; n <= kTries; ++n) {
        // The first try has no number, the next ends in "_2", and the last in "_999".
        const QString name = nameWith(n == 1 ? base : base + QStringLiteral("_%1").arg(n));
        if (!QFileInfo::exists(dir.filePath(name))) {
            return name;
        }
    }
    return nameWith(base);
}

QString receptionEndedText(std::size_t count, bool german) {
    // The locale groups the digits: 1234 reads "1.234" in German and "1,234" in English.
    const QLocale locale = german ? QLocale(QLocale::German, QLocale::Germany)
                                  : QLocale(QLocale::English, QLocale::UnitedStates);
    const QString number = locale.toString(static_cast<qulonglong>(count));
    if (count == 1) {
        return say(german, "Empfang beendet: 1 Byte empfangen.",
                   "Reception ended: 1 byte received.");
    }
    return say(german, "Empfang beendet: %1 Bytes empfangen.",
               "Reception ended: %1 bytes received.")
        .arg(number);
}

std::optional<QString> chooseReceiveFile(Workbench& form) {
    const ProgramState& state = form.state();
    const bool german = form.germanTexts();
    const std::filesystem::path document = state.CurrentFile;
    DialogPlace& place = form.saveDialogPlace();
    QString folder = place.folder;
    // The folder serves once: it is copied above and cleared in the form, so the next use starts
    // without it.
    place.folder.clear();
    // Kept apart from the dialog's folder: with none given, the dialog still receives an empty
    // one, while unused names are sought beside the document.
    QString nameFolder = folder;
    if (nameFolder.isEmpty() && !document.empty()) {
        nameFolder = QFileInfo(fromPath(document)).absolutePath();
    }
    for (;;) {
        const auto chosen =
            form.prompter().saveFile({QString(),
                                      folder,
                                      freshReceiveName(nameFolder, document, german),
                                      form.saveFilter(),
                                      {}});
        if (!chosen) {
            return std::nullopt;
        }
        if (!isOpenDocument(*chosen, document)) {
            // Declining ends the whole choice instead of asking for another name.
            if (QFileInfo::exists(*chosen) &&
                form.prompter().message(
                    fromCp1252(state.Texts.AskOverwrite), fromCp1252(state.Texts.WarningCaption),
                    Prompter::Icon::Question, Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
                return std::nullopt;
            }
            return chosen;
        }
        form.prompter().message(intoDocumentText(*chosen, german),
                                fromCp1252(state.Texts.WarningCaption), Prompter::Icon::Warning,
                                Prompter::Buttons::Ok);
        // The next round opens in the folder just chosen, and the new proposal is checked against
        // the files there.
        folder = QFileInfo(QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath())).absolutePath();
        nameFolder = folder;
    }
}

} // namespace kx
