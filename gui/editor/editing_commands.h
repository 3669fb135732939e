#pragma once

#include "editor/completion.h"
#include "editor/conversions.h"

#include <QFont>
#include <QObject>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace kx {

class Workbench;

// The editor's aids: undo and clipboard, word wrap, font, printing, the
// conversions at the caret, completion while typing, and the pop-up menu.
class EditingCommands : public QObject {
    Q_OBJECT

public:
    explicit EditingCommands(Workbench& form);

    // Adds the entries of the "&Bearbeiten" menu that belong to the editor.
    void addEditEntries(QMenu* menu);
    void addOptionEntries(QMenu* menu);
    QAction* printAction() const { return print_; }
    QAction* fontAction() const { return font_; }
    QMenu* popupMenu() const { return popup_; }

    // The words completion offers from, in table order: the mnemonics in
    // assembler mode, the model's completion words in BASIC mode.
    void setMnemonicCompletionWords(std::vector<std::string> mnemonics);
    void setBasicCompletionWords(std::vector<std::string> basicWords);

    void convert(CaretConversion kind);
    void Drucken1Click();
    void Schriftart1Click();
    void Zeilenumbruch1Click();
    void applyWordWrap(bool wrap);
    // Check marks and wrapping from the settings just read.
    void applySettings();
    // Shows the description of the instruction under the caret in status
    // panel 1 while "Befehlsbeschreibung" is checked.
    void hintgen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the editor a font the system has, in place of a missing one.
    void keepFontAvailable();
    void onTextChanged();
    void runCompletion();
    QAction* makeAction(const QString& name, const QString& caption, const QKeySequence& shortcut);

    Workbench& form_;
    CompletionState completion_;
    bool ownChange_ = false;
    // The key the editor last saw pressed: a release without its press (the
    // Enter that closed a file dialog) must not replace the status text.
    int pressedKey_ = 0;
    std::vector<std::string> mnemonics_;
    std::vector<std::string> basicWords_;
    QAction* undo_ = nullptr;
    QAction* undoPopup_ = nullptr;
    QAction* print_ = nullptr;
    QAction* font_ = nullptr;
    QAction* wrap_ = nullptr;
    QAction* complete_ = nullptr;
    QAction* hints_ = nullptr;
    QMenu* popup_ = nullptr;
    QMenu* convertMenu_ = nullptr;
};

// The editor's font as this system can show it. A family the system does not
// have (the default "Courier New" on most Linux systems) would be replaced by
// a proportional one, and the font dialog could not select it; it becomes the
// system's fixed-pitch font in the same size and style, so that assembler
// columns line up.
QFont availableEditorFont(const QFont& wanted);

// The platform's virtual-key code of a Qt key, as the completion rules count
// keys; 0 for keys that have none there.
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace kx
