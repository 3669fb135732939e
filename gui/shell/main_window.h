#pragma once

#include "app/workbench.h"
#include "editor/color_memo.h"
#include "shell/interface_language.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kx {

class DebuggerCommands;
class MacroCommands;
class TErsetzen;
class TSuchen;
class TransferCommands;

// What the program was started with.
struct StartupOptions {
    std::filesystem::path programDir;   // where the data files are
    bool portable = true;               // programDir is the executable's own folder
    std::filesystem::path settingsFile; // Kestrelix.ini
    QStringList arguments;              // command-line arguments after the program name
    Prompter* prompter = nullptr;       // none: the desktop's dialogs
    // Opens one further file given at start in a Kestrelix window of its own
    // (the program starts itself again); false when that failed. Unset, no
    // further window is opened.
    std::function<bool(const QString& file)> openInNewWindow;
    bool showLoadingWindow = true;
};

// The main window, the program's composition root: it builds the menus, tool
// bar and status bar, owns the shared state and the prompter, creates each
// subsystem's commands and wires them together.
class TForm1 : public QMainWindow, public Workbench {
    Q_OBJECT

public:
    explicit TForm1(StartupOptions options);
    ~TForm1() override;

    TColorMemo* Memo1;
    TStatusBar* SB;

    // What the command classes see of the window.
    QWidget& window() override { return *this; }
    TColorMemo* memo() const override { return Memo1; }
    TStatusBar* statusBar() const override { return SB; }
    ProgramState& state() override { return state_; }
    Prompter& prompter() override { return *prompter_; }
    Settings& settings() override { return settings_; }
    const LanguageTexts& languageTexts() const override { return languageTexts_; }
    const std::string& errorDescription(int number) const override;
    bool germanTexts() const override { return isGerman(interfaceLocale_); }
    QAction* action(const QString& name) const override;
    DocumentCommands& documents() override { return *documents_; }
    AssemblerCommands& assembler() override { return *assembler_; }
    EditingCommands& editing() override { return *editing_; }
    DisasmCommands& disasm() override { return *disasm_; }
    ModelCommands& models() override { return *models_; }
    const ModelCommands& models() const override { return *models_; }
    InsertionCommands& insertion() override { return *insertion_; }
    BasicCommands& basic() override { return *basic_; }
    ImageCommands& images() override { return *images_; }
    TDisassembler* disassembler() const override { return disassembler_; }
    TReportForm* reportForm() const override { return report_; }
    Tloading* loadingWindow() const override { return loading_; }
    DialogPlace& openDialogPlace() override { return openPlace_; }
    DialogPlace& saveDialogPlace() override { return savePlace_; }
    QString openFilter() const override { return openFilter_; }
    QString saveFilter() const override { return saveFilter_; }
    void setStatusHint(const QString& text) override;
    void updateCaretPanel() override;
    void setDocumentSaved(bool saved) override;
    void updateTitle() override;
    QString documentTitle() const override;
    bool assemblerModeChecked() const override;
    void setModeChecks(bool assemblerMode) override;
    void chooseMode(bool assemblerMode) override;
    std::vector<std::string> editorLines() const override;
    void setEditorLines(const QStringList& lines) override;
    void replaceEditorText(const QStringList& lines) override;
    int editorLength() const override;
    bool speicherini() override;
    void loadmnem() override;
    bool mnemonicListRead() const override { return mnemonicListRead_; }
    const MnemonicTable& mnemonicTable() const override { return mnemonics_; }
    QString resolveDataFile(const QString& name) const override;

    TSuchen* searchDialog() const { return suchen_; }
    TransferCommands& transfer() const { return *transfer_; }
    TErsetzen* replaceDialog() const { return ersetzen_; }
    DebuggerCommands& debugger() const { return *debugger_; }
    MacroCommands& macros() const { return *macros_; }

    // The start-up sequence; runs once, when the window is first shown.
    void startUp();
    bool startedUp() const { return startedUp_; }

    // Settings and languages.
    void loadini();
    // Loads a language file; an empty or missing name asks for one first.
    void ladespr(const QString& name);
    void applyLanguage(const LanguageTexts& texts);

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
    void openGraphicsDesigner();
    void buildTransferMenu();
    // Checks the entry of the stored WAV writer choice.
    void showWavWriterChoice();
    void enableAssemblerEntries();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut, const QString& shortcutText);
    void setCaption(const QString& actionName, const QString& caption);
    void setMenuCaption(QMenu* menu, const QString& caption);
    // A drop-down entry of the F6 button: caption and hint without "&", with
    // the short-cut of its menu twin.
    void setDropDownCaption(const QString& actionName, const QString& caption);
    bool closeSequence();

    StartupOptions options_;
    // The language of the chosen language file: Qt's own texts follow it.
    QLocale interfaceLocale_{QLocale::German, QLocale::Germany};
    QtTranslations qtTranslations_;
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
    TransferCommands* transfer_ = nullptr;
    DebuggerCommands* debugger_ = nullptr;
    MacroCommands* macros_ = nullptr;
    TSuchen* suchen_ = nullptr;
    TErsetzen* ersetzen_ = nullptr;
    QMenu* suchenMenu_ = nullptr;
    QMenu* dateiMenu_ = nullptr;
    QMenu* bearbeitenMenu_ = nullptr;
    QMenu* assemblerMenu_ = nullptr;
    QMenu* assemblierenZuMenu_ = nullptr;
    QMenu* simulatorMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* extrasMenu_ = nullptr;
    QMenu* transferMenu_ = nullptr;
    QMenu* wavWriterMenu_ = nullptr;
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
    // The start-up asked for the language file (none was stored).
    bool languageChosenAtStart_ = false;
    bool closing_ = false;
};

} // namespace kx
