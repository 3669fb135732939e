/*
 * Puts text into the source at the editor's caret, from a menu choice or from a caller that passes
 * the block itself. The submenus made by addInstructionMenu() are held in `menus_`, and
 * rebuildInstructionMenus() and applyLanguage() work on those that exist. An instruction picked
 * there ends in einsetzen(), a BASIC command in insertBasicCommand(); both edit through a copy of
 * the editor's cursor, which has to be set back before afterInsertion() refreshes what depends on
 * the caret.
 */
#include "macros/insertion_commands.h"

#include "app/text_bridge.h"
#include "app/workbench.h"
#include "basic/command_table.h"
#include "editor/color_memo.h"
#include "editor/editing_commands.h"

#include <QAction>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>

namespace kx {

InsertionCommands::InsertionCommands(Workbench& form) : QObject(&form.window()), form_(form) {}

QMenu* InsertionCommands::addInstructionMenu(QMenu* menu, const QString& name) {
    QMenu* insert = menu->addMenu(QStringLiteral("Ein&setzen"));
    insert->setObjectName(name);
    // The first call fills slot 0, later ones slot 1; a third menu would push the second out of
    // rebuilds and language switches.
    menus_[menus_[0] ? 1 : 0] = insert;
    return insert;
}

void InsertionCommands::rebuildInstructionMenus(const std::vector<MnemonicMenuEntry>& entries,
                                                const std::function<void(std::size_t)>& progress) {
    for (QMenu* menu : menus_) {
        if (menu) {
            menu->clear();
        }
    }
    for (const MnemonicMenuEntry& entry : entries) {
        const QString caption = fromCp1252(entry.caption);
        const QString insertion = fromCp1252(entry.insertion);
        const QString hint = fromCp1252(entry.hint);
        for (QMenu* menu : menus_) {
            if (!menu) {
                continue;
            }
            if (entry.separatorBefore) {
                menu->addSeparator();
            }
            auto* action = new QAction(caption, menu);
            action->setObjectName(QStringLiteral("Mnemonic") + QString::number(entry.index));
            action->setStatusTip(hint);
            // The text is captured by value because `insertion` is gone when the user picks the
            // action.
            connect(action, &QAction::triggered, this, [this, insertion] { einsetzen(insertion); });
            menu->addAction(action);
        }
        if (progress) {
            progress(entry.index);
        }
    }
}

void InsertionCommands::einsetzen(const QString& text) {
    QString block = text;
    const bool operandFollows = block.endsWith(QLatin1Char(' '));
    if (operandFollows) {
        block.chop(1);
        block += QLatin1Char('\t');
    }
    QTextCursor cursor = form_.memo()->textCursor();
    // Dropping the selection keeps the selected text, which insertText() would otherwise replace.
    cursor.clearSelection();
    const int start = cursor.position();
    cursor.insertText(block + QLatin1Char('\n'));
    // The line break is in the text already, so the caret goes in front of it: "LDA " inserted at
    // 10 becomes "LDA" and a TAB, and the caret stands at 14, not 15.
    cursor.setPosition(operandFollows ? start + static_cast<int>(block.size()) : cursor.position());
    form_.memo()->setTextCursor(cursor);
    afterInsertion();
}

void InsertionCommands::insertBasicCommand(const QString& caption) {
    QTextCursor cursor = form_.memo()->textCursor();
    const QString line = cursor.block().text();
    const int at = cursor.positionInBlock();
    // A line break, like the start and the end of the text, is no blank.
    const auto charAt = [&line](int i) -> std::optional<char> {
        if (i < 0 || i >= line.size()) {
            return std::nullopt;
        }
        // 'x' stands for any character but a blank, a TAB included, so basicInsertion() sees no
        // more than blank, other or nothing.
        return line.at(i) == QLatin1Char(' ') ? ' ' : 'x';
    };
    const std::string text = basicInsertion(toCp1252(caption).bytes, charAt(at - 1), charAt(at));
    cursor.insertText(fromCp1252(text));
    form_.memo()->setTextCursor(cursor);
    afterInsertion();
}

void InsertionCommands::afterInsertion() {
    form_.updateCaretPanel();
    form_.editing().hintgen();
}

void InsertionCommands::applyLanguage(const QString& caption) {
    for (QMenu* menu : menus_) {
        if (menu) {
            menu->setTitle(caption);
            menu->menuAction()->setStatusTip(withoutAmpersands(caption));
        }
    }
}

} // namespace kx
