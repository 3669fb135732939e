/*
 * Drives the find and replace dialogs through real key presses, clicks and direct calls, and
 * checks the editor's text, selection, scroll position and undo history afterwards. A fixture
 * builds one editor and both dialogs on a scripted prompter, so each message box has to be
 * scripted before the action that brings it up. Boxes that are unexpected fail at once, and boxes
 * that never come fail at the end of the test. A second fixture adds a shown window with a menu
 * bar for the tests on shortcuts, focus and tab order.
 */
#include "app/language_file.h"
#include "app/message_texts.h"
#include "editor/search_dialogs.h"
#include "qt_printers.h"
#include "scripted_prompter.h"
#include "text/lines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace kx {
namespace {

using kxtest::Answer;
using kxtest::Buttons;
using kxtest::ExpectMessage;
using kxtest::Icon;

// The pointer the program forces on every window, if any.
std::optional<Qt::CursorShape> overridePointer() {
    // Qt returns a null pointer while no override cursor is set. That becomes nullopt here, so
    // "normal pointer" can be compared like any other value.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

// The scripted prompter, noting the forced pointer whenever a box comes up.
class PointerWatchingPrompter : public kxtest::ScriptedPrompter {
public:
    Answer message(const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override {
        // Noted before the base class answers, so the value is the pointer the user would see
        // while the box is open.
        pointersAtMessages.push_back(overridePointer());
        return ScriptedPrompter::message(text, caption, icon, buttons);
    }
    // One entry for each box, in order. It is not cleared by itself, so a test that loops has to
    // empty it before each round.
    std::vector<std::optional<Qt::CursorShape>> pointersAtMessages;
};

// A stand-in for the main window: the editor both dialogs work on, the
// dialogs themselves, and a prompter that must see exactly the scripted boxes.
class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() {
        // The editor is a child of the window but sits in no layout, so both need a size of their
        // own.
        window.resize(640, 400);
        memo->resize(640, 400);
    }

    // Runs after each test body, so a scripted box that never came up fails the test even if the
    // body checks nothing about it.
    void TearDown() override { prompter.verifyAllConsumed(); }

    // setPlainText() also clears the undo history and drops the selection. The undo tests rely on
    // this: after it, the only step to undo is the one the dialog makes.
    void setText(const QString& text) { memo->setPlainText(text); }

    // Editor positions as the user sees them: a line break is one character.
    void select(int start, int length) {
        // The first setPosition() places the anchor and the second moves only the caret, so the
        // caret ends up behind the selected text. A length of 0 just places the caret.
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    int selectionStart() const { return memo->textCursor().selectionStart(); }
    QString selectedText() const {
        // Qt gives the line breaks of a selection as paragraph separators. They are turned into
        // "\n" so that expected texts can be written like the editor's plain text.
        return memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }

    // The user replaces the field's text by typing.
    static void typeInto(QLineEdit* field, const QString& text) {
        // The field is emptied with Backspace instead of being typed over, because an empty text
        // sends no keys and would leave the old content standing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    void expectMessage(const QString& text, const QString& caption) {
        prompter.expectMessage(
            ExpectMessage{text, false, caption, Icon::Information, Buttons::Ok, Answer::Ok});
    }

    static void setOptions(SearchDialogBase& dialog, bool caseSensitive, bool wholeWord,
                           bool upwards) {
        // All three options are set on each call, so nothing carries over from an earlier case.
        // The direction is chosen by checking the wanted radio button, which unchecks the other
        // one of its group.
        dialog.cb_gk->setChecked(caseSensitive);
        dialog.cb_wort->setChecked(wholeWord);
        (upwards ? dialog.rb_auf : dialog.rb_ab)->setChecked(true);
    }

    // The order of these members matters. The dialogs take references to the editor, the prompter
    // and the texts as well as a pointer to the window, so they must be declared after them.
    // Destruction runs in reverse, so the dialogs go first and the window, which owns the editor,
    // goes last.
    QWidget window;
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    PointerWatchingPrompter prompter;
    MessageTexts texts = MessageTexts::defaults();
    TSuchen search{*memo, prompter, texts, &window};
    TErsetzen replace{*memo, prompter, texts, &window};
};

class SearchDialogTest : public DialogFixture {};
class ReplaceDialogTest : public DialogFixture {};
class LabelSearchTest : public DialogFixture {};

// Both dialogs side by side, for the behaviour they share.
struct DialogCase {
    const char* name;
    SearchDialogBase* dialog;
    QPushButton* cancel;
    // The buttons that are disabled while the search field is empty. The first one is the dialog's
    // default button and starts a find, which several tests use through front().
    std::vector<QPushButton*> needText;
};

std::array<DialogCase, 2> bothDialogs(TSuchen& search, TErsetzen& replace) {
    // The entries point into the fixture's own dialogs, so options, texts and visibility changed
    // through a case stay changed for the rest of the test.
    return {DialogCase{"TSuchen", &search, search.Button2, {search.Button1}},
            DialogCase{"TErsetzen",
                       &replace,
                       replace.Button4,
                       {replace.Button1, replace.Button2, replace.Button3}}};
}

TEST_F(SearchDialogTest, StartsNonModalWithItsDefaults) {
    for (const DialogCase& c : bothDialogs(search, replace)) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dialog->objectName(), QString::fromLatin1(c.name));
        EXPECT_FALSE(c.dialog->isModal());
        EXPECT_FALSE(c.dialog->cb_gk->isChecked());
        EXPECT_FALSE(c.dialog->cb_wort->isChecked());
        EXPECT_TRUE(c.dialog->rb_ab->isChecked());
        EXPECT_FALSE(c.dialog->rb_auf->isChecked());
        EXPECT_TRUE(c.needText.front()->isDefault());
    }
}

TEST_F(SearchDialogTest, ButtonsWaitForASearchText) {
    setText(QStringLiteral("LD A"));
    for (const DialogCase& c : bothDialogs(search, replace)) {
        SCOPED_TRACE(c.name);
        c.dialog->show();
        for (QPushButton* button : c.needText) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        }
        // Enter on the empty field runs nothing: no message may come up.
        QTest::keyClick(c.dialog->ed_st, Qt::Key_Return);
        // One letter is enough to enable the buttons, and the Backspace below must disable them
        // again. The check therefore has to follow each change of the text, not just the first.
        QTest::keyClicks(c.dialog->ed_st, QStringLiteral("L"));
        for (QPushButton* button : c.needText) {
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        }
        EXPECT_TRUE(c.cancel->isEnabled());
        QTest::keyClick(c.dialog->ed_st, Qt::Key_Backspace);
        for (QPushButton* button : c.needText) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        }
        EXPECT_TRUE(c.cancel->isEnabled());
    }
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("LD A"));
}

TEST_F(SearchDialogTest, FindSelectsTheMatchOrReportsNone) {
    struct Case {
        const char* note;
        QString text;
        int selStart;
        int selLength;
        QString field;
        bool caseSensitive;
        bool wholeWord;
        bool upwards;
        std::optional<int> matchStart; // none: "Keine Fundstelle!"
        QString matchText;
    };
    // "LDI B" and its line break fill positions 0 to 5, so the second line's LD is at 6 and the
    // text ends at 12. That gives the 12 used as the caret for the upward search and the 6
    // expected as the match.
    const QString ldi = QStringLiteral("LDI B\nLD A,1");
    // Two groups of rows pin down edge cases of whole word. With "xLD" the match is refused from
    // caret 0 but accepted from caret 1, so the letter before the caret does not count. Going
    // upwards from the selected LD at 6, the LD inside LDI at 0 is accepted too. For "^p", the row
    // "xa\nby" expects a match of three characters at 1, as a line break counts as one.
    const Case cases[] = {
        {"whole word passes over LDI", ldi, 0, 0, "LD", false, true, false, 6, "LD"},
        {"upwards from the end, whole word", ldi, 12, 0, "LD", false, true, true, 6, "LD"},
        {"upwards again also finds the one in LDI", ldi, 6, 2, "LD", false, true, true, 0, "LD"},
        {"caret in front of xLD", "xLD", 0, 0, "LD", false, true, false, std::nullopt, ""},
        {"caret between x and LD", "xLD", 1, 0, "LD", false, true, false, 1, "LD"},
        {"a^pb over a line break", "xa\nby", 0, 0, "a^pb", false, false, false, 1, "a\nb"},
        {"a^pb finds A and B", "xA\nBy", 0, 0, "a^pb", false, false, false, 1, "A\nB"},
        {"a^pb case-sensitive", "xA\nBy", 0, 0, "a^pb", true, false, false, std::nullopt, ""},
        {"case-sensitive passes over ld", "ld\nLD", 0, 0, "LD", true, false, false, 3, "LD"},
        {"third line behind two breaks", "A\nB\nLD", 0, 0, "ld", false, false, false, 4, "LD"},
        {"again from behind the selection", "LD LD", 0, 2, "LD", false, false, false, 3, "LD"},
        {"nothing behind the caret", "LD A\nNOP", 1, 0, "LD", false, false, false, std::nullopt,
         ""},
    };
    search.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        setText(c.text);
        select(c.selStart, c.selLength);
        typeInto(search.ed_st, c.field);
        setOptions(search, c.caseSensitive, c.wholeWord, c.upwards);
        // The box opens inside the click below and the prompter answers it right there, so the
        // expectation has to be in place first.
        if (!c.matchStart) {
            expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Suchen"));
        }
        QTest::mouseClick(search.Button1, Qt::LeftButton);
        if (c.matchStart) {
            EXPECT_EQ(selectionStart(), *c.matchStart);
            EXPECT_EQ(selectedText(), c.matchText);
        } else {
            // A failed search leaves caret and selection as they were, so the user does not lose
            // the place.
            EXPECT_EQ(selectionStart(), c.selStart);
            EXPECT_EQ(selectedText().size(), c.selLength);
        }
        EXPECT_EQ(memo->toPlainText(), c.text);
    }
}

TEST_F(SearchDialogTest, NotFoundCarriesTheDialogsCaptionAndTheReplaceFoundFlag) {
    setText(QStringLiteral("LD A"));
    replace.show();
    typeInto(replace.ed_st, QStringLiteral("LD"));
    QTest::mouseClick(replace.Button1, Qt::LeftButton);
    EXPECT_TRUE(replace.found());
    EXPECT_EQ(selectedText(), QStringLiteral("LD"));

    // The first find left LD selected at 0 to 2. The second starts behind it, where only " A"
    // remains, so it reports nothing, clears found() and keeps the old selection.
    expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Ersetzen"));
    QTest::mouseClick(replace.Button1, Qt::LeftButton);
    EXPECT_FALSE(replace.found());
    EXPECT_EQ(selectedText(), QStringLiteral("LD"));

    search.show();
    typeInto(search.ed_st, QStringLiteral("LD"));
    expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Suchen"));
    QTest::keyClick(search.ed_st, Qt::Key_Return); // Enter runs the default button
    EXPECT_EQ(selectedText(), QStringLiteral("LD"));
}

TEST_F(SearchDialogTest, F3RepeatsFromBehindTheCurrentMatch) {
    setText(QStringLiteral("LD A\nLD B\nNOP\nLD C"));
    search.show();
    typeInto(search.ed_st, QStringLiteral("LD"));
    QTest::mouseClick(search.Button1, Qt::LeftButton);
    EXPECT_EQ(selectionStart(), 0);
    // Escape only hides the dialog. Its search text and options stay, which is what lets
    // findNext() work below without showing it again.
    QTest::keyClick(search.ed_st, Qt::Key_Escape);
    EXPECT_FALSE(search.isVisible());

    // The first two lines take five characters each with their breaks and "NOP" takes four, so the
    // three matches are at 0, 5 and 14. Each call starts behind the current selection and so moves
    // on by one match.
    for (const int expected : {5, 14}) {
        search.findNext();
        EXPECT_EQ(selectionStart(), expected);
        EXPECT_EQ(selectedText(), QStringLiteral("LD"));
    }
    expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Suchen"));
    search.findNext();
    EXPECT_EQ(selectionStart(), 14);
    EXPECT_EQ(selectedText(), QStringLiteral("LD"));
    EXPECT_FALSE(search.isVisible());
}

TEST_F(SearchDialogTest, F3WithoutASearchTextShowsTheDialog) {
    setText(QStringLiteral("LD A"));
    // With an empty field there is nothing to repeat, so the dialog opens instead. No box is
    // scripted, so a "not found" message here would fail the test.
    search.findNext();
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(search.ed_st->text(), QString());
}

TEST_F(SearchDialogTest, ShowingTakesTheEditorsSelectionAsSearchText) {
    setText(QStringLiteral("LD A,1\nJP LOOP"));
    const QRect screen = window.screen()->availableGeometry();
    for (const DialogCase& c : bothDialogs(search, replace)) {
        SCOPED_TRACE(c.name);
        // In "LD A,1\nJP LOOP" the three characters from 3 are "A,1". The four from 5 are "1", the
        // line break and "JP", which the field shows as "1^pJP".
        select(3, 3);
        c.dialog->show();
        EXPECT_EQ(c.dialog->ed_st->text(), QStringLiteral("A,1"));
        // The text taken over is also selected, so typing replaces it at once.
        EXPECT_EQ(c.dialog->ed_st->selectedText(), QStringLiteral("A,1"));
        EXPECT_EQ(c.dialog->focusWidget(), c.dialog->ed_st);
        // The dialog is centred on the usable screen area, not on the main window. The two pixels
        // allow for the rounding of the two centre points.
        EXPECT_LE((c.dialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
        c.dialog->hide();

        // Over a line break: the field holds its escape, and finds the same text.
        select(5, 4);
        c.dialog->show();
        EXPECT_EQ(c.dialog->ed_st->text(), QStringLiteral("1^pJP"));
        // Drops the selection and puts the caret at the start. Otherwise the find would begin
        // behind the very text it has to find again.
        select(0, 0);
        QTest::mouseClick(c.needText.front(), Qt::LeftButton);
        EXPECT_EQ(selectionStart(), 5);
        EXPECT_EQ(selectedText(), QStringLiteral("1\nJP"));
        c.dialog->hide();

        // Without a selection the field keeps its text.
        select(2, 0);
        c.dialog->show();
        EXPECT_EQ(c.dialog->ed_st->text(), QStringLiteral("1^pJP"));
        c.dialog->hide();
    }
}

TEST_F(SearchDialogTest, EveryActivationSelectsTheSearchText) {
    window.show();
    // Showing and activating windows goes through the window system and takes effect later, so
    // each step waits for its result before the next one relies on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    search.show();
    typeInto(search.ed_st, QStringLiteral("LOOP"));
    search.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &search; }));
    // End removes the selection in the field and the focus moves to a check box. Both are undone
    // on purpose, so the checks at the end can pass only if activation itself selects the text and
    // moves the focus.
    QTest::keyClick(search.ed_st, Qt::Key_End);
    search.cb_gk->setFocus();
    ASSERT_EQ(search.ed_st->selectedText(), QString());

    // The main window takes the activation, then the dialog gets it back.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }));
    // The dialog is still visible at this point, so showDialog() must bring it to the front again
    // and not merely show it.
    search.showDialog();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &search; }));
    EXPECT_EQ(search.ed_st->selectedText(), QStringLiteral("LOOP"));
    EXPECT_TRUE(search.ed_st->hasFocus());
}

// The dialogs over a window whose menu bar has the main window's titles, so
// that several of the dialogs' "&" letters are also menu letters.
class DialogKeysTest : public DialogFixture {
protected:
    DialogKeysTest() {
        auto* bar = new QMenuBar(&window);
        // A, B, E and S are letters of both these menus and the dialogs' controls, while D belongs
        // to the menu bar alone. The tests below need both kinds.
        for (const char* title : {"&Datei", "&Bearbeiten", "&Suchen", "&Assembler", "&Extras"}) {
            bar->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("entry"));
        }
        window.show();
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~DialogKeysTest() override {
        // A menu left open by a test would receive the key presses of the tests after it. It is
        // closed here, while the window it belongs to still exists.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // Shows the dialog as the active window, with the focus in its search field.
    void activate(SearchDialogBase& dialog) {
        // From the main window, as the user opens the dialogs.
        window.activateWindow();
        // A failing ASSERT leaves only this helper, not the test that called it. The failure is
        // still recorded, but the test goes on with the wrong window active.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }));
        dialog.showDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        ASSERT_TRUE(dialog.ed_st->hasFocus());
    }
};

TEST_F(DialogKeysTest, AltLettersWorkTheDialogNotTheMenus) {
    setText(QStringLiteral("LD A\nLD B"));
    struct Case {
        const char* note;
        SearchDialogBase* dialog;
        Qt::Key key;
        std::function<bool()> done; // what the letter does in the dialog
        const char* message;        // the box it brings up, if any
    };
    // Both return a function that looks at the widget later, when it is called after the key
    // press, and not while the table is built.
    const auto hidden = [](QWidget* w) { return [w] { return !w->isVisible(); }; };
    const auto focused = [](QWidget* w) { return [w] { return w->hasFocus(); }; };
    const Case cases[] = {
        {"TSuchen: &Abbrechen", &search, Qt::Key_A, hidden(&search), nullptr},
        {"TSuchen: A&ufw\u00e4rts", &search, Qt::Key_U,
         [this] { return search.rb_auf->isChecked(); }, nullptr},
        {"TErsetzen: Abb&rechen", &replace, Qt::Key_R, hidden(&replace), nullptr},
        {"TErsetzen: &Suchen", &replace, Qt::Key_S,
         [this] { return selectedText() == QStringLiteral("LD"); }, nullptr},
        {"TErsetzen: &Alle ersetzen", &replace, Qt::Key_A,
         [this] { return memo->toPlainText() == QStringLiteral("X A\nX B"); },
         "Es wurden 2 Fundstellen ersetzt!"},
        {"TErsetzen: &Gro\u00df-/Kleinschreibung", &replace, Qt::Key_G,
         [this] { return replace.cb_gk->isChecked(); }, nullptr},
        {"TErsetzen: Suchen &nach", &replace, Qt::Key_N, focused(replace.ed_st), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        setText(QStringLiteral("LD A\nLD B"));
        // Done before the dialog is shown, because showing it takes over the editor's selection as
        // search text. It also makes the find and the replacement start from the beginning.
        select(0, 0);
        activate(*c.dialog);
        // Lower case on purpose: the text has "LD", so the expected results also show that the
        // search ignores case with the options set below.
        typeInto(c.dialog->ed_st, QStringLiteral("ld"));
        typeInto(replace.ed_et, QStringLiteral("X"));
        // Starts with case sensitivity off and the direction downwards, so that Alt+G and Alt+U
        // have something to change.
        setOptions(*c.dialog, false, false, false);
        // The search field already has the focus after activate(), so Alt+N could not be seen to
        // do anything. Moving the focus away first makes its effect visible.
        if (c.key == Qt::Key_N) {
            c.dialog->cb_wort->setFocus();
        }
        if (c.message) {
            expectMessage(QString::fromUtf8(c.message), QStringLiteral("Ersetzen"));
        }
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        // A, S and other letters also belong to menus. An open popup here would mean the menu bar
        // took the key instead of the dialog.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor(c.done));
        EXPECT_EQ(c.dialog->ed_st->text(), QStringLiteral("ld")); // nothing typed
        // Checked in each round, so a missing box is reported under its own case and its step is
        // not left over for the next one.
        prompter.verifyAllConsumed();
        c.dialog->hide();
    }
}

TEST_F(DialogKeysTest, ALetterUsedTwiceMovesTheFocusBetweenItsOwners) {
    // "Ganzes &Wort" and "&Weitersuchen"; "&Ersetzen durch:" and "&Ersetzen".
    struct Case {
        SearchDialogBase* dialog;
        Qt::Key key;
        QWidget* first;
        QWidget* second;
    };
    const Case cases[] = {
        {&search, Qt::Key_W, search.cb_wort, search.Button1},
        {&replace, Qt::Key_E, replace.ed_et, replace.Button2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        activate(*c.dialog);
        // The second owner of each letter is a button that is disabled while the search field is
        // empty, so a text is needed for it to take its turn.
        typeInto(c.dialog->ed_st, QStringLiteral("LD"));
        // Three presses show the full cycle: from the first owner to the second and back again. A
        // version that stopped at the second would fail on the last round.
        for (QWidget* expected : {c.first, c.second, c.first}) {
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), expected);
        }
        EXPECT_FALSE(c.dialog->cb_wort->isChecked()); // focused, not pressed
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        c.dialog->hide();
    }
}

TEST_F(DialogKeysTest, OtherLettersStillOpenTheMenus) {
    activate(replace);
    QTest::keyClick(replace.ed_st, Qt::Key_D, Qt::AltModifier);
    const QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Checks that the popup hangs on the main window's menu bar, not merely that some popup opened
    // while the dialog was active.
    EXPECT_EQ(popup->parentWidget()->window(), &window);
}

TEST_F(DialogKeysTest, DisabledButtonsKeepTheirLetters) {
    // Nothing to search for: "&Suchen" is disabled, and Alt+S does nothing.
    activate(replace);
    ASSERT_FALSE(replace.Button1->isEnabled());
    // "S" is also the letter of the "&Suchen" menu. The disabled button still has to keep the key,
    // or the menu would open over the dialog.
    QTest::keyClick(replace.ed_st, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(replace.ed_st->hasFocus());
    EXPECT_EQ(replace.ed_st->text(), QString());
}

TEST_F(DialogKeysTest, TabGoesFromTheFieldsToTheOptionsToTheButtons) {
    struct Case {
        SearchDialogBase* dialog;
        bool upwards;
        std::vector<QWidget*> order; // from the search field on
    };
    // Of the two direction buttons only the checked one is listed, because Tab enters the group
    // there and leaves it on the next press. The third case differs from the second just in that
    // stop.
    const Case cases[] = {
        {&search,
         false,
         {search.ed_st, search.cb_gk, search.cb_wort, search.rb_ab, search.Button1,
          search.Button2}},
        {&replace,
         false,
         {replace.ed_st, replace.ed_et, replace.cb_gk, replace.cb_wort, replace.rb_ab,
          replace.Button1, replace.Button2, replace.Button3, replace.Button4}},
        // The direction group is entered at the chosen direction.
        {&replace,
         true,
         {replace.ed_st, replace.ed_et, replace.cb_gk, replace.cb_wort, replace.rb_auf,
          replace.Button1, replace.Button2, replace.Button3, replace.Button4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString() + (c.upwards ? " upwards" : ""));
        setOptions(*c.dialog, false, false, c.upwards);
        activate(*c.dialog);
        // Tab skips disabled buttons, so the expected order holds only once the search field has
        // text.
        typeInto(c.dialog->ed_st, QStringLiteral("LD")); // the buttons take part
        QStringList visited{QApplication::focusWidget()->objectName()};
        // The start is noted before the loop, and there is one press for each entry of the order.
        // For the search dialog that makes six presses and seven names, the last being the search
        // field again.
        for (std::size_t i = 1; i <= c.order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QStringList expected;
        for (const QWidget* w : c.order) {
            expected.append(w->objectName());
        }
        expected.append(expected.front()); // and round again
        EXPECT_EQ(visited, expected);
        c.dialog->hide();
    }
}

TEST_F(DialogKeysTest, TextTabReplacementFillsBothFields) {
    activate(replace);
    QTest::keyClicks(replace.ed_st, QStringLiteral("mov"));
    // The second text goes to whatever widget has the focus after Tab, so it lands in the
    // replacement field only if the tab order is right.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ld"));
    EXPECT_EQ(replace.ed_st->text(), QStringLiteral("mov"));
    EXPECT_EQ(replace.ed_et->text(), QStringLiteral("ld"));
}

TEST_F(SearchDialogTest, EscapeAndCancelHide) {
    for (const DialogCase& c : bothDialogs(search, replace)) {
        SCOPED_TRACE(c.name);
        c.dialog->show();
        QTest::keyClick(c.dialog->ed_st, Qt::Key_Escape);
        EXPECT_FALSE(c.dialog->isVisible());
        c.dialog->show();
        QTest::mouseClick(c.cancel, Qt::LeftButton);
        EXPECT_FALSE(c.dialog->isVisible());
    }
}

TEST_F(ReplaceDialogTest, ReplaceAllCases) {
    struct Case {
        const char* note;
        QString text;
        int selStart;
        int selLength;
        QString field;
        QString replacement;
        bool caseSensitive;
        bool wholeWord;
        QString result;
        int count; // 0: "Keine Fundstelle!"
    };
    // The replaced text must not be searched again: with LD replaced by LDI, "LDI C" becomes "LDII
    // C" and the count stays at 3. In "LD\nLD\nLD" a selection of 2 from position 3 covers the
    // middle line alone, while a length of 5 reaches to the end and gives two matches. With no
    // selection the whole text is searched, even from caret 1.
    const Case cases[] = {
        {"mov by ld in every case", "mov a\nMOV b\nMov c", 0, 0, "mov", "ld", false, false,
         "ld a\nld b\nld c", 3},
        {"case-sensitive", "mov a\nMOV b\nMov c", 0, 0, "mov", "ld", true, false,
         "ld a\nMOV b\nMov c", 1},
        {"empty replacement removes", "LD A\nLD B", 0, 0, "LD ", "", false, false, "A\nB", 2},
        {"LD by LDI does not loop", "LD A\nLD B\nLDI C", 0, 0, "LD", "LDI", false, false,
         "LDI A\nLDI B\nLDII C", 3},
        {"only inside the selection", "LD\nLD\nLD", 3, 2, "LD", "X", false, false, "LD\nX\nLD", 1},
        {"a selection over lines", "LD\nLD\nLD", 3, 5, "LD", "X", false, false, "LD\nX\nX", 2},
        {"without a selection the whole text", "LD\nLD\nLD", 1, 0, "ld", "X", false, false,
         "X\nX\nX", 3},
        {"whole words", "LD LDI\nXLD (LD)", 0, 0, "LD", "X", false, true, "X LDI\nXLD (X)", 2},
        {"joins lines", "A\nB\nC", 0, 0, "^p", ", ", false, false, "A, B, C", 2},
        {"splits lines", "A B", 0, 0, " ", "^p", false, false, "A\nB", 1},
        {"nothing found", "LD A", 0, 0, "MOV", "LD", false, false, "LD A", 0},
    };
    // Shown once before the loop, because showing takes over the editor's selection. The
    // selections made for the cases must limit the range and not fill the search field.
    replace.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        setText(c.text);
        select(c.selStart, c.selLength);
        typeInto(replace.ed_st, c.field);
        typeInto(replace.ed_et, c.replacement);
        setOptions(replace, c.caseSensitive, c.wholeWord, false);
        if (c.count > 0) {
            // The message uses the plural for a single match as well, so the count is the only
            // part that changes.
            expectMessage(QStringLiteral("Es wurden %1 Fundstellen ersetzt!").arg(c.count),
                          QStringLiteral("Ersetzen"));
        } else {
            expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Ersetzen"));
        }
        QTest::mouseClick(replace.Button3, Qt::LeftButton);
        EXPECT_EQ(memo->toPlainText(), c.result);
        if (c.count > 0) {
            // The caret goes back to where the selection started.
            EXPECT_EQ(memo->textCursor().position(), c.selStart);
            EXPECT_FALSE(memo->textCursor().hasSelection());
        } else {
            // The searched range, here the whole text, stays selected.
            EXPECT_EQ(selectedText(), c.text);
        }
    }
}

TEST_F(ReplaceDialogTest, ReplaceAllIsUndoneByOneCtrlZ) {
    const QString text = QStringLiteral("mov a\nMOV b\nnop\nMov c");
    setText(text);
    typeInto(replace.ed_st, QStringLiteral("mov"));
    // The replacement adds a line for each match, so the undo has to bring back the line structure
    // as well as the letters.
    typeInto(replace.ed_et, QStringLiteral("ld^p"));
    expectMessage(QStringLiteral("Es wurden 3 Fundstellen ersetzt!"), QStringLiteral("Ersetzen"));
    replace.replaceAll();
    ASSERT_EQ(memo->toPlainText(), QStringLiteral("ld\n a\nld\n b\nnop\nld\n c"));

    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), text);
    // setText() left an empty history, so nothing may remain after one undo. A replacement stored
    // as one step per match would still have steps left here.
    EXPECT_FALSE(memo->document()->isUndoAvailable());
}

// What the user looks at in the editor.
struct View {
    int anchor = 0;
    int position = 0;
    int scroll = 0;
    // Lets EXPECT_EQ compare all three values at once, so a difference in any of them fails.
    bool operator==(const View&) const = default;
};

// GoogleTest finds this function through the type's namespace and uses it in failure messages.
// Without it a View would be printed as raw bytes.
void PrintTo(const View& view, std::ostream* out) {
    *out << "{anchor " << view.anchor << ", caret " << view.position << ", scroll " << view.scroll
         << "}";
}

TEST_F(ReplaceDialogTest, UndoingReplaceAllKeepsTheView) {
    // Scrolled to line 100 with the selection from line 110 on: undo and redo
    // must not take the user to the last replaced line at the end of the text.
    QString text;
    // The text needs far more than 100 lines beyond the visible ones, or the scroll bar could not
    // be set to 100 below.
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("mov a,%1\n").arg(i);
    }
    struct Case {
        const char* note;
        QString field;
        QString replacement;
        int selectedLines; // from line 110 on; 0: the caret alone
    };
    // The replacements keep, add, join or shorten lines, so positions before the view shift in
    // different ways. Joining all lines leaves a single one, so the old scroll position cannot
    // simply be kept across the replacement.
    const Case cases[] = {
        {"same length", "mov", "ldi", 0},        {"a line per match", "mov", "ld^p", 0},
        {"all lines joined", "^p", " ", 0},      {"occurrences removed", "mov ", "", 0},
        {"inside a selection", "mov", "ld", 20},
    };
    // The scroll bar gets its real range only when the editor has been laid out, so the window
    // must be on screen.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto view = [this] {
        return View{memo->textCursor().anchor(), memo->textCursor().position(),
                    memo->verticalScrollBar()->value()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        setText(text);
        const int line110 = memo->document()->findBlockByNumber(110).position();
        const int end = memo->document()->findBlockByNumber(110 + c.selectedLines).position();
        select(line110 + 2, c.selectedLines == 0 ? 0 : end - line110 - 2);
        // Set after the selection, because setting the text cursor may scroll the editor to make
        // the caret visible.
        memo->verticalScrollBar()->setValue(100);
        QApplication::processEvents();
        const View before = view();
        ASSERT_EQ(before.scroll, 100);

        typeInto(replace.ed_st, c.field);
        typeInto(replace.ed_et, c.replacement);
        // The number of matches differs from case to case, so only the end of the message is
        // compared.
        prompter.expectMessage(ExpectMessage{QStringLiteral("Fundstellen ersetzt!"), true,
                                             QStringLiteral("Ersetzen")});
        replace.replaceAll();
        QApplication::processEvents();
        const QString replaced = memo->toPlainText();
        const View after = view();
        ASSERT_NE(replaced, text);

        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(memo->toPlainText(), text);
        EXPECT_EQ(view(), before);

        // Redo has to restore the view as it was right after the replacement, which may differ
        // from the view before it. That is why both were noted.
        memo->redo();
        QApplication::processEvents();
        EXPECT_EQ(memo->toPlainText(), replaced);
        EXPECT_EQ(view(), after);
        // Still one step each way.
        memo->undo();
        QApplication::processEvents();
        EXPECT_EQ(memo->toPlainText(), text);
        EXPECT_EQ(view(), before);
    }
}

TEST_F(ReplaceDialogTest, ReplaceAllShowsTheWaitPointerWhileItWorks) {
    std::vector<std::optional<Qt::CursorShape>> whileChanging;
    QObject::connect(memo->document(), &QTextDocument::contentsChange, &window,
                     [&whileChanging] { whileChanging.push_back(overridePointer()); });
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "found" : "not found");
        const QString field = found ? QStringLiteral("mov") : QStringLiteral("xyz");
        setText(QStringLiteral("mov a\nmov b"));
        typeInto(replace.ed_st, field);
        typeInto(replace.ed_et, QStringLiteral("ld"));
        // setText() changes the document as well and so adds entries with the normal pointer.
        // Clearing comes after it, so that only the changes made by replaceAll() are judged.
        whileChanging.clear();
        prompter.pointersAtMessages.clear();
        expectMessage(found ? QStringLiteral("Es wurden 2 Fundstellen ersetzt!")
                            : QStringLiteral("Keine Fundstelle!"),
                      QStringLiteral("Ersetzen"));
        replace.replaceAll();
        if (found) {
            // Without this check the loop below would pass if no change had been seen at all.
            ASSERT_FALSE(whileChanging.empty());
            for (const auto& pointer : whileChanging) {
                EXPECT_EQ(pointer, std::optional(Qt::WaitCursor));
            }
        }
        // The message and everything after it see the normal pointer again.
        ASSERT_EQ(prompter.pointersAtMessages.size(), 1u);
        // The wait pointer must be gone before the box opens, and in the "not found" round as
        // well, where the text is not changed.
        EXPECT_EQ(prompter.pointersAtMessages.front(), std::nullopt);
        EXPECT_EQ(overridePointer(), std::nullopt);
    }
}

TEST_F(ReplaceDialogTest, ReplacementKeepsCharactersOutsideTheCodePage) {
    // The engine sees them as "?"; the editor gets the characters typed.
    struct Case {
        bool all;
        QString text;
        QString result;
    };
    // The replacement holds a character outside the code page next to a real "?". The result must
    // tell them apart: the first comes back as typed and the second stays a question mark.
    const Case cases[] = {
        {true, "LD A\nLD B", "\u4e2d? A\n\u4e2d? B"},
        {false, "LD A\nLD B", "\u4e2d? A\nLD B"},
    };
    replace.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all ? "replace all" : "replace");
        setText(c.text);
        select(0, 0);
        typeInto(replace.ed_st, QStringLiteral("LD"));
        replace.ed_et->setText(QStringLiteral("\u4e2d?")); // no key types it here
        if (c.all) {
            expectMessage(QStringLiteral("Es wurden 2 Fundstellen ersetzt!"),
                          QStringLiteral("Ersetzen"));
        }
        QTest::mouseClick(c.all ? replace.Button3 : replace.Button2, Qt::LeftButton);
        EXPECT_EQ(memo->toPlainText(), c.result);
    }
}

TEST_F(ReplaceDialogTest, ReplaceAllKeepsCharactersOutsideTheCodePage) {
    // The snapshot reads them as "?", but the rewritten range gets them back.
    replace.show();
    // The last line has a character that takes two positions in a QString. With LD growing to ADD,
    // it moves from 9 to 11 because two matches come before it, so the kept characters must follow
    // the shift.
    const QString text = QStringLiteral("LD \u20ac\u4e2d\nLD \U0001F600 LD");
    setText(text);
    typeInto(replace.ed_st, QStringLiteral("LD"));
    typeInto(replace.ed_et, QStringLiteral("ADD"));
    expectMessage(QStringLiteral("Es wurden 3 Fundstellen ersetzt!"), QStringLiteral("Ersetzen"));
    QTest::mouseClick(replace.Button3, Qt::LeftButton);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ADD \u20ac\u4e2d\nADD \U0001F600 ADD"));
}

TEST_F(ReplaceDialogTest, ReplaceWalksThroughTheOccurrences) {
    replace.show();
    setText(QStringLiteral("LD A\nld B\nXLD"));
    typeInto(replace.ed_st, QStringLiteral("ld"));
    typeInto(replace.ed_et, QStringLiteral("LDI"));
    replace.cb_wort->setChecked(true);
    struct Step {
        QString text;
        int selStart; // the inserted LDI stays selected
    };
    // With its break, "LDI A" takes six characters after the first replacement, so the second
    // match is at 6. The inserted text stays selected, and the next click goes on behind it.
    const Step steps[] = {{"LDI A\nld B\nXLD", 0}, {"LDI A\nLDI B\nXLD", 6}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.selStart);
        QTest::mouseClick(replace.Button2, Qt::LeftButton);
        EXPECT_EQ(memo->toPlainText(), step.text);
        EXPECT_EQ(selectionStart(), step.selStart);
        EXPECT_EQ(selectedText(), QStringLiteral("LDI"));
        EXPECT_TRUE(replace.found());
    }
    expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Ersetzen"));
    // Only "XLD" is left, and it is no whole word. The click reports this, clears found() and
    // leaves the text alone.
    QTest::mouseClick(replace.Button2, Qt::LeftButton);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("LDI A\nLDI B\nXLD"));
    EXPECT_FALSE(replace.found());
}

TEST_F(ReplaceDialogTest, ReplaceTakesTheOccurrenceTheFindSelected) {
    replace.show();
    setText(QStringLiteral("LD 1\nLD 2\nLD 3"));
    typeInto(replace.ed_st, QStringLiteral("LD"));
    typeInto(replace.ed_et, QStringLiteral("X"));
    QTest::mouseClick(replace.Button1, Qt::LeftButton);
    // The second find moves from 0 to 5. Replace must then take this selected match; searching on
    // from behind it would change the LD at 10 instead.
    QTest::mouseClick(replace.Button1, Qt::LeftButton);
    ASSERT_EQ(selectionStart(), 5);
    QTest::mouseClick(replace.Button2, Qt::LeftButton);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("LD 1\nX 2\nLD 3"));
    EXPECT_EQ(selectionStart(), 5);
    EXPECT_EQ(selectedText(), QStringLiteral("X"));
}

TEST_F(ReplaceDialogTest, ReplacementEscapesOfEachButton) {
    // "&Ersetzen" knows only the lower-case escapes; "&Alle ersetzen" both.
    struct Case {
        const char* note;
        bool all;
        QString replacement;
        QString result;
    };
    replace.show();
    // The space in "A B" is replaced, so what stands between A and B is exactly what the button
    // made of the escape. Where an escape is not known, its characters are inserted as they are.
    const Case cases[] = {
        {"replace, lower case", false, "^p^t", "A\n\tB"},
        {"replace, upper case stays", false, "^P^T", "A^P^TB"},
        {"replace all, upper case", true, "^P^T", "A\n\tB"},
        {"replace all, CR escape", true, "^a", "A\nB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        setText(QStringLiteral("A B"));
        select(0, 0);
        typeInto(replace.ed_st, QStringLiteral(" "));
        typeInto(replace.ed_et, c.replacement);
        if (c.all) {
            expectMessage(QStringLiteral("Es wurden 1 Fundstellen ersetzt!"),
                          QStringLiteral("Ersetzen"));
        }
        QTest::mouseClick(c.all ? replace.Button3 : replace.Button2, Qt::LeftButton);
        EXPECT_EQ(memo->toPlainText(), c.result);
    }
}

TEST_F(LabelSearchTest, FindsTheDefiningLineOfTheLabelAtTheCaret) {
    // Line 2 starts at 21; "XLOOP:" on line 1 is no whole word.
    const QString text = QStringLiteral("  JP LOOP\nXLOOP: NOP\nloop: DEC A\n  JP NZ,LOOP");
    struct Case {
        const char* note;
        int caret;
        std::optional<QString> field;  // none: nothing happens
        std::optional<int> matchStart; // none: "Keine Fundstelle!"
    };
    // The word around the caret runs back to the nearest blank, and a colon is added to search for
    // the definition. At 43 the caret is inside the last LOOP, but the comma does not end the
    // word, so "NZ,LOOP:" is searched and not found. At 5 and 0 there is no word in front of the
    // caret.
    const Case cases[] = {
        {"caret inside LOOP", 7, "LOOP:", 21},
        {"caret at the end of the line", 9, "LOOP:", 21},
        {"caret right after the first letter", 6, "LOOP:", 21},
        {"a comma is part of the word", 43, "NZ,LOOP:", std::nullopt},
        {"caret just after the blank", 5, std::nullopt, std::nullopt},
        {"caret at the start of the text", 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        setText(text);
        select(c.caret, 0);
        // Options the label search must set aside.
        search.ed_st->setText(QStringLiteral("old"));
        // The opposite of what the label search needs. Searching upwards or with case would miss
        // "loop:", and without whole word the "LOOP:" inside "XLOOP:" at 11 would be found first.
        setOptions(search, true, false, true);
        if (c.field && !c.matchStart) {
            expectMessage(QStringLiteral("Keine Fundstelle!"), QStringLiteral("Suchen"));
        }
        search.labelSearch();
        EXPECT_FALSE(search.isVisible());
        // Without a word the command ends before it touches the search text or the caret.
        if (!c.field) {
            EXPECT_EQ(search.ed_st->text(), QStringLiteral("old"));
            EXPECT_EQ(memo->textCursor().position(), c.caret);
            continue;
        }
        EXPECT_EQ(search.ed_st->text(), *c.field);
        EXPECT_FALSE(search.cb_gk->isChecked());
        EXPECT_TRUE(search.cb_wort->isChecked());
        EXPECT_TRUE(search.rb_ab->isChecked());
        if (c.matchStart) {
            EXPECT_EQ(selectionStart(), *c.matchStart);
            EXPECT_EQ(selectedText(), QStringLiteral("loop:"));
        } else {
            EXPECT_EQ(memo->textCursor().position(), 0); // the search began at the start
            EXPECT_FALSE(memo->textCursor().hasSelection());
        }
    }
}

LanguageTexts englishTexts() {
    QFile file(QStringLiteral(KX_DATA_DIR "/English.lng"));
    // EXPECT and not ASSERT, because this function returns a value. If the file cannot be opened,
    // the texts are read from empty data and the complete() check in the test stops it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return readLanguageTexts(splitLines(file.readAll().toStdString()));
}

TEST_F(SearchDialogTest, LanguageSwitchRenamesBothDialogs) {
    struct Case {
        QWidget* dialog;
        const char* widget; // empty: the dialog's caption
        QString german;
        QString english;
    };
    const Case cases[] = {
        {&replace, "", "Ersetzen", "Replace"},
        {&replace, "searchLabel", "Suchen &nach:", "Fi&nd what:"},
        {&replace, "replaceLabel", "&Ersetzen durch:", "Re&place with:"},
        {&replace, "cb_gk", "&Gro\u00df-/Kleinschreibung", "Match &case"},
        {&replace, "cb_wort", "Ganzes &Wort", "&Whole word"},
        {&replace, "directionGroup", "Suchrichtung", "Direction"},
        {&replace, "rb_auf", "Aufw\u00e4rts", "&Up"},
        {&replace, "rb_ab", "A&bw\u00e4rts", "&Down"},
        {&replace, "Button1", "&Suchen", "&Find"},
        {&replace, "Button2", "&Ersetzen", "&Replace"},
        {&replace, "Button3", "&Alle ersetzen", "Replace &all"},
        {&replace, "Button4", "Abb&rechen", "Cance&l"},
        {&search, "", "Suchen", "Find"},
        {&search, "searchLabel", "Suchen &nach:", "Fi&nd what:"},
        {&search, "cb_gk", "&Gro\u00df-/Kleinschreibung", "Match &case"},
        {&search, "cb_wort", "Ganzes &Wort", "&Whole word"},
        {&search, "directionGroup", "Suchrichtung", "Direction"},
        {&search, "rb_auf", "A&ufw\u00e4rts", "&Up"},
        {&search, "rb_ab", "A&bw\u00e4rts", "&Down"},
        {&search, "Button1", "&Weitersuchen", "&Find next"},
        {&search, "Button2", "&Abbrechen", "Cance&l"},
    };
    // Looks the widget up by object name as a button, a label and then a group box. An unknown
    // name gives a text that matches neither language, so a renamed widget fails the comparison
    // instead of being skipped.
    const auto shown = [](const Case& c) {
        if (*c.widget == '\0') {
            return c.dialog->windowTitle();
        }
        const QString name = QString::fromLatin1(c.widget);
        if (const auto* button = c.dialog->findChild<QAbstractButton*>(name)) {
            return button->text();
        }
        if (const auto* label = c.dialog->findChild<QLabel*>(name)) {
            return label->text();
        }
        if (const auto* group = c.dialog->findChild<QGroupBox*>(name)) {
            return group->title();
        }
        return QStringLiteral("(no widget %1)").arg(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString() + " " + c.widget);
        EXPECT_EQ(shown(c), c.german);
    }

    const LanguageTexts english = englishTexts();
    // Incomplete texts are ignored by applyLanguage(), so without this check a bad data file would
    // show up only as many wrong captions.
    ASSERT_TRUE(english.complete());
    search.applyLanguage(english);
    replace.applyLanguage(english);
    // The dialogs were built with a reference to these texts. Changing the object in place is
    // therefore enough for the next box to speak the new language.
    texts.apply(english); // as the main window does with its message texts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString() + " " + c.widget);
        EXPECT_EQ(shown(c), c.english);
    }

    // The messages follow the switch without building the dialogs again.
    setText(QStringLiteral("mov a"));
    typeInto(search.ed_st, QStringLiteral("ld"));
    expectMessage(QStringLiteral("Not found!"), QStringLiteral("Find"));
    search.find();
    typeInto(replace.ed_st, QStringLiteral("mov"));
    typeInto(replace.ed_et, QStringLiteral("ld"));
    select(0, 0);
    expectMessage(QStringLiteral("Replaced 1 occurrences!"), QStringLiteral("Replace"));
    replace.replaceAll();

    // An incomplete file changes nothing.
    LanguageTexts partial = english;
    // Cut short, the texts no longer count as complete. The dialog must then keep its English
    // captions and not take over the part that is there.
    partial.texts.resize(100);
    search.applyLanguage(LanguageTexts{});
    replace.applyLanguage(partial);
    EXPECT_EQ(search.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(replace.windowTitle(), QStringLiteral("Replace"));
}

} // namespace
} // namespace kx
