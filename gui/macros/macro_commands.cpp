/*
 * Keeps the macro library in step between its file, the tree in the macro window and the chosen
 * language, and puts macros into the program text. Opening the window loads the library once;
 * loadmakro() fills the tree and fixes `savedFile_`, the file savetree() later writes.
 * `MacroLibraryLoaded` guards the saving, and `MacroLibraryModified`, raised by the window's
 * signal, decides whether closing or a language switch saves at all. Inserting goes another way:
 * the macro and the register files become a block and start lines, their place is checked against
 * the program, and only then is the editor's text changed.
 */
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
#include <QTextBlock>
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
    // The pair goes first; replacing the single CR before it would turn each CR LF into two line
    // breaks. A, CR LF, B, CR, C comes out as three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

std::filesystem::path ideUserDataFolder() {
    return toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

MacroCommands::MacroCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    // The designer comes first because the window takes a reference to it. Both belong to the main
    // window, which deletes them with its other children.
    designer_ = new TMakrodesigner(form, &form.window());
    window_ = new TMakro(form, *designer_, &form.window());
    connect(window_, &TMakro::libraryChanged, this,
            [this] { form_.state().MacroLibraryModified = true; });
    connect(window_, &TMakro::insertRequested, this, &MacroCommands::Einsetzen1Click);
}

MacroLibraryPlace MacroCommands::libraryPlace() const {
    const ProgramState& state = form_.state();
    // Worked out afresh from the state on each call, so after a language switch it names the new
    // language's file while `savedFile_` still names the old one.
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

// A library that is loaded already is only shown again, so edits in the tree survive hiding and
// reopening the window. A failed load has shown its message itself, and the window stays away.
void MacroCommands::Makros1Click() {
    ProgramState& state = form_.state();
    if (!state.MacroLibraryLoaded) {
        const MacroLibraryPlace place = libraryPlace();
        // Without any library to read, the user's new one is made.
        const FileResult prepared = prepareMacroLibrary(place);
        if (!prepared.ok) {
            showError(text("Die Makrodatei kann nicht angelegt werden:\n%1\n%2",
                           "The macro file cannot be created:\n%1\n%2")
                          .arg(shownPath(place.file), QString::fromStdString(prepared.error)));
            return;
        }
        if (!loadmakro(macroLibraryToRead(place))) {
            return;
        }
    }
    if (!window_->isVisible()) {
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
}

// Works in three stages: the old tree goes, the file is read and parsed into `library`, and then
// either `problem` ends the load or the tree is filled. The loaded flag is set only after that.
// Lines that had to be moved or left out are a warning, not a failure, so the result is still
// true.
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
    // With the flag down before the file is touched, a load that fails cannot be followed by
    // savetree() writing the emptied tree over the user's library.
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
        // The limit stands as 8 MB in both texts, so a change of `kMaxTextBytes` must be made here
        // too.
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
    // Fixed now and not at saving time: languageChanged() runs when the state names the new
    // language already, and the old tree must still go to the old language's file.
    savedFile_ = libraryPlace().file;
    if (!library.notes.empty()) {
        QStringList lines;
        // At most `kNotesShown` notes are spelled out: 25 of them give 20 lines and "… and 5
        // more".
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
            // `note.line` is shown as it is, unlike the lines of a MacroPlacement, which count
            // from 0.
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

// An empty result also comes back when there was nothing to write because no library is loaded;
// callers treat it as success.
QString MacroCommands::savetree() {
    if (!form_.state().MacroLibraryLoaded || savedFile_.empty()) {
        return {};
    }
    // The user's folder is made on the first save (the tree was read from
    // the shipped library until then), or again when removed meanwhile.
    std::error_code ec;
    // An error here is not looked at; when the folder is still missing, the write below fails and
    // its reason is the one reported.
    std::filesystem::create_directories(savedFile_.parent_path(), ec);
    const FileResult written = writeFileAtomic(savedFile_, writeMacroLibrary(window_->library()));
    if (written.ok) {
        return {};
    }
    return text("Die Makrodatei konnte nicht gespeichert werden:\n%1\n%2\nDie bisherige Datei "
                "bleibt unver\u00e4ndert.",
                "The macro file could not be saved:\n%1\n%2\nThe file as it was is kept.")
        .arg(shownPath(savedFile_), QString::fromStdString(written.error));
}

// True lets the closing go on: nothing loaded, nothing changed, saved, or the user gave the
// changes up by answering Yes. Any other answer keeps the program open.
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

// Saving must come before loading, since loadmakro() clears the tree. Without a loaded library
// there is nothing to exchange; Makros1Click() will read the new language's file when the window
// is first wanted.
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
    // The user's own library of the new language, else the shipped one.
    loadmakro(macroLibraryToRead(libraryPlace()));
}

// Everything that can refuse the macro is settled before the first edit, so a refusal leaves text
// and undo history as they were. The editor's text is then changed in two places at most: the
// block at the caret and, when the program needs them, the start lines further up.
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
        // Just one of the three fields is filled, the one for the chosen combination: with both X
        // and Y set it is `readXY`, and the other two stay empty.
        auto read = lines(registerReadFileName(options.readX, options.readY));
        (options.readX && options.readY ? files.readXY
         : options.readX                ? files.readX
                                        : files.readY) = std::move(read);
        files.start = lines(kRegisterStartFileName);
    }
    const MacroInsertion insertion = macroInsertion(macro, options, files);
    TColorMemo* memo = form_.memo();
    std::vector<std::string> program;
    // One entry per text block, so the caret's block number is also the index of its line in
    // `program`.
    for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) {
        program.push_back(toCp1252(line).bytes);
    }
    const MacroPlacement placement = placeMacroInsertion(
        program, static_cast<std::size_t>(memo->textCursor().blockNumber()), insertion);
    if (placement.problem != MacroPlacement::Problem::None) {
        showError(placementProblem(placement));
        return;
    }
    // One step for the undo command, start lines and all.
    QTextCursor cursor(memo->document());
    // Edit blocks belong to the document, not to the cursor, so the insertion einsetzen() makes
    // through its own cursor falls into this undo step as well.
    cursor.beginEditBlock();
    form_.insertion().einsetzen(editorText(insertion.block));
    if (!placement.startLines.empty()) {
        QString start;
        for (const std::string& line : placement.startLines) {
            start += editorText(line) + QLatin1Char('\n');
        }
        // The line lies above the block just inserted, so it has not moved.
        cursor.setPosition(memo->document()
                               ->findBlockByNumber(static_cast<int>(placement.startLinesAt))
                               .position());
        cursor.insertText(start);
        // With an ORG the editor's caret is left alone: Qt moves it down with the text, so it
        // stays where einsetzen() put it relative to the block.
        if (!placement.programHasOrg) {
            // The start lines went in front of the whole text; the caret ends at its start.
            cursor.movePosition(QTextCursor::Start);
            memo->setTextCursor(cursor);
        }
    }
    cursor.endEditBlock();
    // einsetzen() refreshed these before the start lines went in; the caret's line has changed
    // since.
    if (!placement.startLines.empty()) {
        form_.updateCaretPanel();
        form_.editing().hintgen();
    }
}

QString MacroCommands::placementProblem(const MacroPlacement& placement) const {
    switch (placement.problem) {
    case MacroPlacement::Problem::CaretNotBelowOrg:
        return text("Das Makro wird nicht eingesetzt: Die Schreibmarke steht nicht unter der "
                    "ORG-Zeile des Programms (Zeile %1). Code vor ORG l\u00e4sst sich nicht "
                    "assemblieren; setzen Sie die Schreibmarke in eine Zeile darunter.",
                    "The macro is not inserted: the caret is not below the program's ORG line "
                    "(line %1). Code before ORG cannot be assembled; put the caret on a line "
                    "below it.")
            .arg(placement.line + 1);
    case MacroPlacement::Problem::SeveralOrgs:
        return text("Das Makro wird nicht eingesetzt: Das Programm hat mehr als eine ORG-Zeile "
                    "(Zeilen %1 und %2), und die Startzeilen mit den Daten der "
                    "Operationsregister geh\u00f6ren hinter genau eine. Setzen Sie sie selbst "
                    "ein oder w\u00e4hlen Sie \u201eDaten aus dem Speicher holen\u201c.",
                    "The macro is not inserted: the program has more than one ORG line (lines "
                    "%1 and %2), and the start lines with the data of the operation registers "
                    "belong behind exactly one. Insert them yourself or choose \u201cTake data "
                    "from memory\u201d.")
            .arg(placement.line + 1)
            .arg(placement.otherLine + 1);
    case MacroPlacement::Problem::OtherStartLines:
        return text("Das Makro wird nicht eingesetzt: Das Programm legt %1 schon in Zeile %2 "
                    "fest, aber nicht mit den Startzeilen, die diese Wahl der "
                    "Operationsregister braucht; ein zweites Mal lie\u00dfe es sich nicht "
                    "assemblieren.",
                    "The macro is not inserted: the program defines %1 in line %2 already, but "
                    "not with the start lines this choice of operation registers needs; a "
                    "second time it could not be assembled.")
            .arg(fromCp1252(placement.symbol))
            .arg(placement.line + 1);
    case MacroPlacement::Problem::None:
        break;
    }
    return {};
}

void MacroCommands::applyLanguage(const LanguageTexts& texts) {
    window_->applyLanguage(texts);
    designer_->applyLanguage(texts);
}

} // namespace kx
