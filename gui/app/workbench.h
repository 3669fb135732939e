#pragma once

#include "app/language_file.h"
#include "app/program_state.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "disasm/mnemonic_list.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace kx {

class AssemblerCommands;
class BasicCommands;
class DisasmCommands;
class DocumentCommands;
class EditingCommands;
class ImageCommands;
class InsertionCommands;
class ModelCommands;
class TColorMemo;
class TDisassembler;
class TReportForm;
class TStatusBar;
class Tloading;

// Initial folder and file name that a file dialog opens with.
struct DialogPlace {
    QString folder;
    QString fileName;
};

// What a command class may ask of the main window. The window that composes
// the program implements it; the command classes of every subsystem see only
// this, so none of them depends on the window that owns them, and a test can
// stand in for the window.
class Workbench {
public:
    virtual ~Workbench() = default;

    // The window itself: parent of the dialogs, menus and actions it owns.
    virtual QWidget& window() = 0;
    virtual TColorMemo* memo() const = 0;
    virtual TStatusBar* statusBar() const = 0;
    virtual ProgramState& state() = 0;
    virtual Prompter& prompter() = 0;
    virtual Settings& settings() = 0;
    virtual const LanguageTexts& languageTexts() const = 0;
    virtual const std::string& errorDescription(int number) const = 0;
    // Whether the chosen language is German, for the few texts the program
    // builds itself rather than reading them from the language file.
    virtual bool germanTexts() const = 0;
    virtual QAction* action(const QString& name) const = 0;

    // The other subsystems' commands and windows.
    virtual DocumentCommands& documents() = 0;
    virtual AssemblerCommands& assembler() = 0;
    virtual EditingCommands& editing() = 0;
    virtual DisasmCommands& disasm() = 0;
    virtual ModelCommands& models() = 0;
    virtual const ModelCommands& models() const = 0;
    virtual InsertionCommands& insertion() = 0;
    virtual BasicCommands& basic() = 0;
    virtual ImageCommands& images() = 0;
    virtual TDisassembler* disassembler() const = 0;
    virtual TReportForm* reportForm() const = 0;
    virtual Tloading* loadingWindow() const = 0;

    // File dialogs: where they open and what they offer.
    virtual DialogPlace& openDialogPlace() = 0;
    virtual DialogPlace& saveDialogPlace() = 0;
    virtual QString openFilter() const = 0;
    virtual QString saveFilter() const = 0;

    // Status bar and title.
    virtual void setStatusHint(const QString& text) = 0; // panel 1
    virtual void updateCaretPanel() = 0;                 // panel 0
    virtual void setDocumentSaved(bool saved) = 0;       // with panel 4
    virtual void updateTitle() = 0;
    // The title updateTitle gives the window: "Kestrelix", or the file name
    // and " - Kestrelix".
    virtual QString documentTitle() const = 0;

    // Editing modes.
    virtual bool assemblerModeChecked() const = 0;
    // Only the check marks of the two mode entries.
    virtual void setModeChecks(bool assemblerMode) = 0;
    // The editing mode as its menu entry chooses it: check marks and colours.
    virtual void chooseMode(bool assemblerMode) = 0;

    // The editor's text.
    // The plain text of the editor in its lines, as Windows-1252.
    virtual std::vector<std::string> editorLines() const = 0;
    // Replaces the editor's text by the lines.
    virtual void setEditorLines(const QStringList& lines) = 0;
    // Replaces the editor's text as one step the user can undo.
    virtual void replaceEditorText(const QStringList& lines) = 0;
    // Characters of the editor text, a line break counting as two.
    virtual int editorLength() const = 0;

    // Settings and data files.
    virtual bool speicherini() = 0;
    // Loads the mnemonic list of the current model.
    virtual void loadmnem() = 0;
    virtual bool mnemonicListRead() const = 0;
    virtual const MnemonicTable& mnemonicTable() const = 0;
    virtual QString resolveDataFile(const QString& name) const = 0;

    // Where the start-up progress bar stands when a loading phase begins.
    int LoadProgressBase = 0;
};

// BASIC mode for ".sbx", ".bas", ".prg" and ".sub", else assembler mode.
bool isBasicExtension(const QString& path);

} // namespace kx
