#pragma once

#include "app/language_file.h"
#include "app/program_state.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "disasm/mnemonic_list.h"
#include "editor/color_memo.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <filesystem>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kx {

class AssemblerCommands;
class BasicCommands;
class ImageCommands;
class InsertionCommands;
class ModelCommands;
class DisasmCommands;
class DocumentCommands;
class EditingCommands;
class TDisassembler;
class TErsetzen;
class TReportForm;
class TSuchen;

class TStatusBar;
class Tloading;

// What the program was started with.
struct StartupOptions {
    std::filesystem::path programDir;   // where the data files are
    std::filesystem::path settingsFile; // Kestrelix.ini
    QStringList arguments;              // command-line arguments after the program name
    Prompter* prompter = nullptr;       // none: the desktop's dialogs
    bool showLoadingWindow = true;
};

// Initial folder and file name that a file dialog opens with.
struct DialogPlace {
    QString folder;
    QString fileName;
};

// The main window: it builds the menus, tool bar and status bar, owns the
// shared state and the prompter, and wires each subsystem's commands.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(StartupOptions options);
    ~TForm1() override;

    TColorMemo* Memo1;
    TStatusBar* SB;

    ProgramState& state() { return state_; }
    Prompter& prompter() { return *prompter_; }
    Settings& settings() { return settings_; }
    const LanguageTexts& languageTexts() const { return languageTexts_; }
    const std::string& errorDescription(int number) const;
    TDisassembler* disassembler() const { return disassembler_; }
    TReportForm* reportForm() const { return report_; }
    TSuchen* searchDialog() const { return suchen_; }
    TErsetzen* replaceDialog() const { return ersetzen_; }
    DocumentCommands& documents() { return *documents_; }
    AssemblerCommands& assembler() { return *assembler_; }
    EditingCommands& editing() { return *editing_; }
    DisasmCommands& disasm() { return *disasm_; }
    ModelCommands& models() { return *models_; }
    const ModelCommands& models() const { return *models_; }
    InsertionCommands& insertion() { return *insertion_; }
    BasicCommands& basic() { return *basic_; }
    ImageCommands& images() { return *images_; }
    Tloading* loadingWindow() const { return loading_; }
    QAction* action(const QString& name) const;

    DialogPlace& openDialogPlace() { return openPlace_; }
    DialogPlace& saveDialogPlace() { return savePlace_; }
    QString openFilter() const { return openFilter_; }
    QString saveFilter() const { return saveFilter_; }

    // The start-up sequence; runs once, when the window is first shown.
    void startUp();
    bool startedUp() const { return startedUp_; }

    // Status bar helpers.
    void setStatusHint(const QString& text); // panel 1
    void updateCaretPanel();                 // panel 0
    void setDocumentSaved(bool saved);       // with panel 4
    void updateTitle();
    bool assemblerModeChecked() const;
    // Only the check marks of the two mode entries.
    void setModeChecks(bool assemblerMode);
    // The editing mode as its menu entry chooses it: check marks and colours.
    void chooseMode(bool assemblerMode);
    // BASIC mode for ".sbx", ".bas", ".prg" and ".sub", else assembler mode.
    static bool isBasicExtension(const QString& path);

    // The plain text of the editor in its lines, as Windows-1252.
    std::vector<std::string> editorLines() const;
    // Replaces the editor's text by the lines.
    void setEditorLines(const QStringList& lines);
    // Replaces the editor's text as one step the user can undo.
    void replaceEditorText(const QStringList& lines);
    // Characters of the editor text, a line break counting as two.
    int editorLength() const;

    // Settings and languages.
    void loadini();
    bool speicherini();
    // Loads a language file; an empty or missing name asks for one first.
    void ladespr(const QString& name);
    void applyLanguage(const LanguageTexts& texts);
    // Loads the mnemonic list of the current model: the keywords of the
    // editor's first colour rule and the words completion offers.
    void loadmnem();
    // Whether the mnemonic list was loaded (or looked for) once already;
    // start-up loads it after the settings chose the model.
    bool mnemonicListRead() const { return mnemonicListRead_; }
    const MnemonicTable& mnemonicTable() const { return mnemonics_; }
    QString resolveDataFile(const QString& name) const;

    // Where the start-up progress bar stands when a loading phase begins.
    int LoadProgressBase = 0;

    // Commands of the shell.
    void Sprache1Click();
    void Hilfe1Click();
    void Info1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildEditor();
    void buildMenus();
    void buildToolBar();
    void buildExtrasMenu();
    void enableAssemblerEntries();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut, const QString& shortcutText);
    void setCaption(const QString& actionName, const QString& caption);
    void setMenuCaption(QMenu* menu, const QString& caption);
    bool closeSequence();

    StartupOptions options_;
    ProgramState state_;
    Settings settings_;
    LanguageTexts languageTexts_;
    MnemonicTable mnemonics_;
    std::array<std::string, LanguageTexts::kErrorDescriptionCount> errorDescriptions_{};
    std::unique_ptr<Prompter> ownPrompter_;
    Prompter* prompter_ = nullptr;
    std::unique_ptr<DocumentCommands> documents_;
    std::unique_ptr<AssemblerCommands> assembler_;
    EditingCommands* editing_ = nullptr;
    std::unique_ptr<DisasmCommands> disasm_;
    ModelCommands* models_ = nullptr;
    InsertionCommands* insertion_ = nullptr;
    BasicCommands* basic_ = nullptr;
    std::unique_ptr<ImageCommands> images_;
    Tloading* loading_ = nullptr;
    TDisassembler* disassembler_ = nullptr;
    TReportForm* report_ = nullptr;
    TSuchen* suchen_ = nullptr;
    TErsetzen* ersetzen_ = nullptr;
    QMenu* suchenMenu_ = nullptr;
    QMenu* dateiMenu_ = nullptr;
    QMenu* bearbeitenMenu_ = nullptr;
    QMenu* assemblerMenu_ = nullptr;
    QMenu* assemblierenZuMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* extrasMenu_ = nullptr;
    QMenu* assembleDropDown_ = nullptr;
    QString openFilter_;
    QString saveFilter_;
    QString languageFilter_;
    DialogPlace openPlace_;
    DialogPlace savePlace_;
    DialogPlace languagePlace_;
    bool startedUp_ = false;
    bool mnemonicListFound_ = false;
    bool mnemonicListRead_ = false;
    bool closing_ = false;
};

} // namespace kx
