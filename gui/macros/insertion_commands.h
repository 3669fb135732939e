#pragma once

#include "disasm/mnemonic_list.h"

#include <QObject>
#include <QString>
#include <vector>

class QMenu;

namespace kx {

class Workbench;

// Text put into the source at the caret: blocks (`einsetzen`), the
// instructions of the "Ein&setzen" submenus and BASIC commands.
class InsertionCommands : public QObject {
    Q_OBJECT

public:
    explicit InsertionCommands(Workbench& form);

    QMenu* addInstructionMenu(QMenu* menu, const QString& name);
    // Rebuilds both "Ein&setzen" submenus from the mnemonic list's entries.
    void rebuildInstructionMenus(const std::vector<MnemonicMenuEntry>& entries,
                                 const std::function<void(std::size_t)>& progress);

    // Inserts a block and a line break at the caret. A trailing blank
    // becomes a TAB and the caret waits behind it for the operand; otherwise
    // the caret goes to the start of the line after the block.
    void einsetzen(const QString& text);
    // A BASIC command within the line, with single blanks around it.
    void insertBasicCommand(const QString& caption);

    void applyLanguage(const QString& caption);

private:
    void afterInsertion();

    Workbench& form_;
    QMenu* menus_[2] = {nullptr, nullptr};
};

} // namespace kx
