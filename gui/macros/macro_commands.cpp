#include "macros/macro_commands.h"

#include "app/language_file.h"
#include "app/loading_window.h"
#include "app/program_dir.h"
#include "app/text_bridge.h"
#include "app/user_folders.h"
#include "app/workbench.h"
#include "editor/color_memo.h"
#include "editor/editing_commands.h"
#include "macros/insertion_commands.h"
#include "macros/macro_designer.h"
#include "macros/macro_insertion.h"
#include "macros/macro_tree.h"
#include "macros/macro_window.h"

#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QTextCursor>

namespace kx {
namespace {

// Notes on a file with many misplaced lines name this many and count the rest.
constexpr std::size_t kNotesShown = 20;

QString shownPath(const std::filesystem::path& file) {
    return QDir::toNativeSeparators(fromPath(file));
}

// The editor counts one character per line break.
QString editorText(std::string_view bytes) {
    QString text = fromCp1252(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

std::filesystem::path ideUserDataFolder() {
    return toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

MacroCommands::MacroCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    designer_ = new TMakrodesigner(form, &form.window());
    window_ = new TMakro(form, *designer_, &form.window());
    connect(window_, &TMakro::libraryChanged, this,
            [this] { form_.state().MacroLibraryModified = true; });
    connect(window_, &TMakro::insertRequested, this, &MacroCommands::Einsetzen1Click);
}

MacroLibraryPlace MacroCommands::libraryPlace() const {
    const ProgramState& state = form_.state();
    return macroLibraryPlace(state.ProgramDir,
                             keepsUserFilesBeside({state.ProgramDir, state.PortableCopy}),
                             ideUserDataFolder(), cp1252ToUtf8(state.LanguageFile));
}

QString MacroCommands::text(const char* german, const char* english) const {
    return QString::fromUtf8(form_.germanTexts() ? german : english);
}

void MacroCommands::showError(const QString& message) {
    form_.prompter().message(message, fromCp1252(form_.state().Texts.ErrorCaption),
                             Prompter::Icon::Error, Prompter::Buttons::Ok);
}

void MacroCommands::Makros1Click() {
    ProgramState& state = form_.state();
    if (!state.MacroLibraryLoaded) {
        const MacroLibraryPlace place = libraryPlace();
        // The folder is made and, on first use, the shipped library copied.
        const FileResult prepared = prepareMacroLibrary(place);
        if (!prepared.ok) {
            showError(text("Die Makrodatei kann nicht angelegt werden:\n%1\n%2",
                           "The macro file cannot be created:\n%1\n%2")
                          .arg(shownPath(place.file), QString::fromStdString(prepared.error)));
            return;
        }
        if (!loadmakro(place.file)) {
            return;
        }
    }
    if (!window_->isVisible()) {
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
}

bool MacroCommands::loadmakro(const std::filesystem::path& file) {
    ProgramState& state = form_.state();
    Tloading* loading = form_.loadingWindow();
    if (loading) {
        loading->move(loading->screen()->geometry().center() - loading->rect().center());
        loading->show();
        loading->step(0, QStringLiteral("Loading macros..."));
    }
    const auto progress = [loading](int percent) {
        if (loading) {
            loading->step(percent);
        }
    };
    window_->clearTree();
    state.MacroLibraryLoaded = false;

    std::string bytes;
    std::error_code ec;
    QString problem;
    const bool exists = std::filesystem::exists(file, ec);
    const FileResult read =
        exists ? readFileBytes(file, bytes, kMaxTextBytes) : FileResult{false, {}, false};
    LibraryReadResult library;
    if (!exists) {
        problem = fromCp1252(state.Texts.MacroFileMissing);
    } else if (!read.ok) {
        problem =
            text("Die Makrodatei kann nicht gelesen werden:\n%1\n%2",
                 "The macro file cannot be read:\n%1\n%2")
                .arg(shownPath(file), read.tooLarge ? text("Sie ist gr\u00f6\u00dfer als 8 MB.",
                                                           "It is larger than 8 MB.")
                                                    : QString::fromStdString(read.error));
    } else {
        library = readMacroLibrary(bytes);
        if (library.notText) {
            problem = text("Die Makrodatei ist keine Textdatei (sie enth\u00e4lt NUL-Bytes); sie "
                           "wird weder geladen noch \u00fcberschrieben:\n%1",
                           "The macro file is no text file (it holds NUL bytes); it is neither "
                           "loaded nor written over:\n%1")
                          .arg(shownPath(file));
        }
    }
    if (!problem.isEmpty()) {
        if (loading) {
            loading->close();
        }
        // Nothing was read: the window would offer an empty tree whose
        // edits could never be saved.
        window_->hide();
        showError(problem);
        return false;
    }
    window_->treeupdate(library.library, progress);
    if (loading) {
        loading->step(100);
        loading->close();
    }
    state.MacroLibraryLoaded = true;
    loadedFile_ = file;
    if (!library.notes.empty()) {
        QStringList lines;
        for (std::size_t i = 0; i < library.notes.size() && i < kNotesShown; ++i) {
            const LibraryLineNote& note = library.notes[i];
            const char* german = "";
            const char* english = "";
            switch (note.kind) {
            case LibraryLineNote::Kind::DepthJump:
                german = "Zeile %1: mehr als eine Ebene tiefer als die Zeile davor; unter den "
                         "tiefsten offenen Eintrag gestellt";
                english = "line %1: more than one level deeper than the line before; placed "
                          "under the deepest open entry";
                break;
            case LibraryLineNote::Kind::TooDeep:
                german = "Zeile %1: tiefer als acht Ebenen; auf die achte Ebene gestellt";
                english = "line %1: deeper than eight levels; placed on the eighth";
                break;
            case LibraryLineNote::Kind::Blank:
                german = "Zeile %1: ohne Namen; ausgelassen";
                english = "line %1: no name; left out";
                break;
            }
            lines << text(german, english).arg(note.line);
        }
        if (library.notes.size() > kNotesShown) {
            lines << text("\u2026 und %1 weitere", "\u2026 and %1 more")
                         .arg(library.notes.size() - kNotesShown);
        }
        form_.prompter().message(
            text("In der Makrodatei\n%1\nstehen Zeilen, die nicht so eingeordnet werden "
                 "konnten, wie die Datei sagt. Beim Speichern wird die Datei so geschrieben, "
                 "wie der Baum sie jetzt zeigt.\n\n%2",
                 "The macro file\n%1\nholds lines that could not be placed as the file says. "
                 "Saving writes the file as the tree now shows it.\n\n%2")
                .arg(shownPath(file), lines.join(QLatin1Char('\n'))),
            fromCp1252(state.Texts.WarningCaption), Prompter::Icon::Warning, Prompter::Buttons::Ok);
    }
    return true;
}

QString MacroCommands::savetree() {
    if (!form_.state().MacroLibraryLoaded || loadedFile_.empty()) {
        return {};
    }
    // A folder removed while the program ran is made again.
    std::error_code ec;
    std::filesystem::create_directories(loadedFile_.parent_path(), ec);
    const FileResult written = writeFileAtomic(loadedFile_, writeMacroLibrary(window_->library()));
    if (written.ok) {
        return {};
    }
    return text("Die Makrodatei konnte nicht gespeichert werden:\n%1\n%2\nDie bisherige Datei "
                "bleibt unver\u00e4ndert.",
                "The macro file could not be saved:\n%1\n%2\nThe file as it was is kept.")
        .arg(shownPath(loadedFile_), QString::fromStdString(written.error));
}

bool MacroCommands::saveAtClose() {
    const ProgramState& state = form_.state();
    if (!state.MacroLibraryLoaded || !state.MacroLibraryModified) {
        return true;
    }
    const QString problem = savetree();
    if (problem.isEmpty()) {
        return true;
    }
    // Closing now would lose the changes to the library.
    return form_.prompter().message(problem + QLatin1Char('\n') +
                                        text("Trotzdem beenden?", "Close anyway?"),
                                    fromCp1252(state.Texts.WarningCaption), Prompter::Icon::Warning,
                                    Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
}

void MacroCommands::languageChanged() {
    ProgramState& state = form_.state();
    if (!state.MacroLibraryLoaded) {
        return;
    }
    if (state.MacroLibraryModified) {
        const QString problem = savetree();
        if (!problem.isEmpty()) {
            // The tree keeps the old library, so that its changes can still
            // be saved at the end.
            showError(problem + QLatin1Char('\n') +
                      text("Die Makros der neuen Sprache werden nicht geladen.",
                           "The macros of the new language are not loaded."));
            return;
        }
    }
    state.MacroLibraryLoaded = false;
    const MacroLibraryPlace place = libraryPlace();
    std::error_code ec;
    // A user's first library of this language is copied from the shipped one.
    if (place.file != place.shipped && !std::filesystem::exists(place.file, ec) &&
        std::filesystem::exists(place.shipped, ec)) {
        prepareMacroLibrary(place);
    }
    loadmakro(place.file);
}

void MacroCommands::Einsetzen1Click() {
    const MacroRecord& macro = window_->currentMacro();
    if (macro.codeA[0].empty() && macro.codeA[1].empty()) {
        return;
    }
    const InsertionOptions options = window_->options();
    const MacroLibraryPlace place = libraryPlace();
    // A register file that is not there is left out without a word.
    const auto lines = [&place](std::string_view name) {
        return readLines(fromPath(registerFilePath(place, name)));
    };
    RegisterFiles files;
    if (options.readX || options.readY) {
        auto read = lines(registerReadFileName(options.readX, options.readY));
        (options.readX && options.readY ? files.readXY
         : options.readX                ? files.readX
                                        : files.readY) = std::move(read);
        files.start = lines(kRegisterStartFileName);
    }
    const MacroInsertion insertion = macroInsertion(macro, options, files);
    TColorMemo* memo = form_.memo();
    // One step for the undo command, start lines and all.
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    form_.insertion().einsetzen(editorText(insertion.block));
    if (!insertion.startLines.empty()) {
        // The start lines go in front of the whole text; the caret ends at its start.
        QString front;
        for (const std::string& line : insertion.startLines) {
            front += editorText(line) + QLatin1Char('\n');
        }
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(front);
        cursor.movePosition(QTextCursor::Start);
        memo->setTextCursor(cursor);
    }
    cursor.endEditBlock();
    if (!insertion.startLines.empty()) {
        form_.updateCaretPanel();
        form_.editing().hintgen();
    }
}

void MacroCommands::applyLanguage(const LanguageTexts& texts) {
    window_->applyLanguage(texts);
    designer_->applyLanguage(texts);
}

} // namespace kx
