// The search dialogs over the real main window, whose menu letters A, B, E
// and S the dialogs use too.

#include "editor/search_dialogs.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace kxtest {
namespace {

// Each dialog is opened by its shortcut and then driven by Alt letters. After every letter the
// tests check that no popup is active, since an open menu would mean the main window had taken the
// key.
class SearchShellTest : public ShellTest {
protected:
    // The dialog is found by object name among the children of the main window, so it must exist
    // before the shortcut is pressed. The main window is activated first because the shortcut is
    // sent to it. The wait ends only when the dialog is the active window, so later keys reach it.
    template <typename Dialog> Dialog& open(QKeySequence shortcut, const char* name) {
        auto* dialog = form().findChild<Dialog*>(QString::fromLatin1(name));
        EXPECT_NE(dialog, nullptr);
        activate();
        QTest::keySequence(&form(), shortcut);
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        return *dialog;
    }

    // A menu left open would swallow the keys of the steps that follow; with no popup open this
    // does nothing.
    static void closePopup() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }
};

TEST_F(SearchShellTest, AltLettersOfTheDialogsPressTheirButtons) {
    startWithSource({QStringLiteral("mov a"), QStringLiteral("mov b")});

    auto& replace = open<kx::TErsetzen>(QKeySequence(Qt::CTRL | Qt::Key_H), "TErsetzen");
    QTest::keyClicks(replace.ed_st, QStringLiteral("mov"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // These keys go to whatever widget Tab reached, and the check of ed_et proves that it was the
    // replacement field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ld"));
    ASSERT_EQ(replace.ed_et->text(), QStringLiteral("ld"));

    // "&Alle ersetzen", not the menu "&Assembler".
    prompter.expectMessage({QStringLiteral("Es wurden 2 Fundstellen ersetzt!"), false,
                            QStringLiteral("Ersetzen"), Icon::Information, Buttons::Ok});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    closePopup();
    EXPECT_TRUE(QTest::qWaitFor([this] { return prompter.pendingSteps() == 0; }));
    EXPECT_TRUE(editorText().startsWith(QStringLiteral("ld a\nld b")))
        << editorText().toStdString();

    // "&Suchen", not the menu "&Suchen".
    form().Memo1->moveCursor(QTextCursor::Start);
    // The replacement left no "mov" in the source, so the search needs "ld".
    replace.ed_st->setText(QStringLiteral("ld"));
    QTest::keyClick(replace.ed_st, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    closePopup();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return form().Memo1->textCursor().selectedText() == QStringLiteral("ld"); }));
    replace.hide();

    // "&Abbrechen" of the search dialog.
    auto& search = open<kx::TSuchen>(QKeySequence(Qt::CTRL | Qt::Key_F), "TSuchen");
    QTest::keyClick(search.ed_st, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    closePopup();
    EXPECT_TRUE(QTest::qWaitFor([&search] { return !search.isVisible(); }));
}

} // namespace
} // namespace kxtest
