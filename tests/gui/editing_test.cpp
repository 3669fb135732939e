// The editor's aids on the main window: completion while typing, the
// conversions at the caret, word wrap and the undo entries.

#include "app/text_bridge.h"
#include "editor/editing_commands.h"
#include "shell_fixture.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace kxtest {
namespace {

class EditingTest : public ShellTest {
protected:
    // Short word lists of its own make the offers predictable: for "l" the first match is LIA,
    // ahead of LIB and LIDP. The completion entry is set with setChecked rather than triggered, so
    // it ends up on whatever its state was before.
    kx::TForm1& startWithWords() {
        kx::TForm1& window = startGerman();
        window.editing().setMnemonicCompletionWords({"LIA", "LIB", "LIDP", "RTN"});
        window.editing().setBasicCompletionWords({"PRINT", "POKE"});
        window.action(QStringLiteral("Autovervollstndigen1"))->setChecked(true);
        activate();
        return window;
    }
    QString selected() const { return window().Memo1->textCursor().selectedText(); }
    // The fixture's form() is not const; the cast lets const helpers such as selected() use it.
    const kx::TForm1& window() const { return const_cast<EditingTest*>(this)->form(); }
};

TEST_F(EditingTest, CompletionOffersTheRestSelectedInTheTypedCase) {
    struct Case {
        bool basicMode;
        QString typed;
        QString text;
        QString offered;
    };
    // A mnemonic's rest follows the typed case: "l" gives "lia" and "L" gives "LIA". In the BASIC
    // case the rest keeps the capitals of the word list, so "pok" becomes "pokE". With no matching
    // word, as for "x", the text stays as typed.
    const Case cases[] = {
        {false, QStringLiteral("l"), QStringLiteral("lia"), QStringLiteral("ia")},
        {false, QStringLiteral("L"), QStringLiteral("LIA"), QStringLiteral("IA")},
        {false, QStringLiteral("r"), QStringLiteral("rtn"), QStringLiteral("tn")},
        {true, QStringLiteral("pok"), QStringLiteral("pokE"), QStringLiteral("E")},
        {false, QStringLiteral("x"), QStringLiteral("x"), QString()},
    };
    kx::TForm1& window = startWithWords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        window.Memo1->clear();
        // The mode has to be set before typing, as it decides which of the two word lists is
        // searched.
        window.setModeChecks(!c.basicMode);
        type(c.typed);
        EXPECT_EQ(editorText(), c.text);
        EXPECT_EQ(selected(), c.offered);
        // The caret stays behind what was typed.
        EXPECT_EQ(window.Memo1->textCursor().position(), c.typed.size());
    }
}

TEST_F(EditingTest, TypingOverAnOfferSkipsOnceThenOffersAgain) {
    kx::TForm1& window = startWithWords();
    type(QStringLiteral("l"));
    ASSERT_EQ(selected(), QStringLiteral("ia"));
    type(QStringLiteral("i")); // replaces the offer: nothing new
    EXPECT_EQ(editorText(), QStringLiteral("li"));
    EXPECT_FALSE(window.Memo1->textCursor().hasSelection());
    // With "lid" typed, LIDP is the one word left that fits, and its last letter is offered.
    type(QStringLiteral("d")); // offers again
    EXPECT_EQ(editorText(), QStringLiteral("lidp"));
    EXPECT_EQ(selected(), QStringLiteral("p"));
}

TEST_F(EditingTest, NoCompletionBeforeOtherCharactersOrWhenSwitchedOff) {
    kx::TForm1& window = startWithWords();
    window.Memo1->setPlainText(QStringLiteral(",x"));
    QTextCursor cursor = window.Memo1->textCursor();
    cursor.setPosition(0);
    window.Memo1->setTextCursor(cursor);
    type(QStringLiteral("l")); // a comma follows the caret
    EXPECT_EQ(editorText(), QStringLiteral("l,x"));

    // Clearing removes the comma, so the switched-off entry is the sole reason that nothing is
    // offered this time.
    window.Memo1->clear();
    window.action(QStringLiteral("Autovervollstndigen1"))->setChecked(false);
    type(QStringLiteral("l"));
    EXPECT_EQ(editorText(), QStringLiteral("l"));
}

TEST_F(EditingTest, ConversionsAtTheCaret) {
    struct Case {
        QString text;
        int caret;
        int shiftKey;
        QString result;
    };
    // The caret may stand at either end of a number: positions 8 and 4 both convert 1234 to &4D2
    // (4 * 256 + 13 * 16 + 2). Shift+F6 splits a value into its bytes, low byte first: 4660 is 18
    // * 256 + 52 and becomes "52 18". The last case shows that the conversion also works beyond
    // the first line.
    const Case cases[] = {
        {QStringLiteral("LIA 1234"), 8, Qt::Key_F2, QStringLiteral("LIA &4D2")},
        {QStringLiteral("LIA 1234"), 4, Qt::Key_F2, QStringLiteral("LIA &4D2")},
        {QStringLiteral("&4d2"), 4, Qt::Key_F3, QStringLiteral("1234")},
        {QStringLiteral("A"), 0, Qt::Key_F4, QStringLiteral("65")},
        {QStringLiteral("65"), 2, Qt::Key_F5, QStringLiteral("A")},
        {QStringLiteral("65535"), 5, Qt::Key_F6, QStringLiteral("255 255")},
        {QStringLiteral("x\n4660"), 6, Qt::Key_F6, QStringLiteral("x\n52 18")},
    };
    kx::TForm1& window = startGerman();
    activate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        window.Memo1->setPlainText(c.text);
        QTextCursor cursor = window.Memo1->textCursor();
        cursor.setPosition(c.caret);
        window.Memo1->setTextCursor(cursor);
        // Shift matters here, because the bare function keys have other commands; F6 alone, for
        // instance, assembles.
        QTest::keyClick(window.Memo1, static_cast<Qt::Key>(c.shiftKey), Qt::ShiftModifier);
        EXPECT_EQ(editorText(), c.result);
    }
}

TEST_F(EditingTest, ByteConversionOfNoNumberShowsTheConversionError) {
    kx::TForm1& window = startGerman();
    activate();
    // Eleven nines exceed the range of a 32-bit integer, so the digits do not convert. The error
    // has to quote them, and the editor text must stay unchanged.
    window.Memo1->setPlainText(QStringLiteral("99999999999"));
    ExpectMessage error;
    error.text = QStringLiteral("99999999999");
    error.textIsPart = true;
    error.caption = kError;
    error.icon = Icon::Error;
    error.answer = Answer::Ok;
    prompter.expectMessage(error);
    QTest::keyClick(window.Memo1, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(editorText(), QStringLiteral("99999999999"));
}

TEST_F(EditingTest, WordWrapTogglesTheHorizontalScrollBar) {
    kx::TForm1& window = startGerman();
    QAction* wrap = window.action(QStringLiteral("Zeilenumbruch1"));
    // Trigger toggles the entry, so the expectations below hold only if wrapping starts switched
    // off.
    ASSERT_FALSE(wrap->isChecked());
    wrap->trigger();
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(window.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Lines wrapped at the widget's width need no horizontal scrolling, so the bar is hidden;
    // without wrapping it returns when a line is too long.
    EXPECT_EQ(window.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(window.settings().wordWrap);
    wrap->trigger();
    EXPECT_EQ(window.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(window.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(EditingTest, UndoEntriesFollowTheEditor) {
    kx::TForm1& window = startGerman();
    QAction* undo = window.action(QStringLiteral("Rckgngig1"));
    // Starting the window must leave nothing to undo.
    EXPECT_FALSE(undo->isEnabled());
    activate();
    type(QStringLiteral("RTN"));
    EXPECT_TRUE(undo->isEnabled());
    // Qt merges letters typed in a row into one undo step, so a single undo removes all of RTN.
    undo->trigger();
    EXPECT_EQ(editorText(), QString());
}

TEST_F(EditingTest, InstructionDescriptionFollowsTheCaret) {
    kx::TForm1& window = startGerman();
    activate();
    // The table is indexed by opcode: entry 2 belongs to LIA and entry 55 to RTN. The text is
    // stored as Windows-1252 and has to be converted before it is compared with the panel.
    const QString lia = QString::fromStdString(window.mnemonicTable()[2].description);
    type(QStringLiteral("  lia"));
    EXPECT_EQ(panel(1), QStringLiteral("2: ") + kx::fromCp1252(window.mnemonicTable()[2].description));
    EXPECT_FALSE(lia.isEmpty());
    // The hint follows the word at the caret, not the first one on the line. A mnemonic is shown
    // with its opcode ("2: "), a number with its mnemonic ("RTN: ").
    type(QStringLiteral(" 55"));
    EXPECT_EQ(panel(1), QStringLiteral("RTN: ") + kx::fromCp1252(window.mnemonicTable()[55].description));

    QAction* hints = window.action(QStringLiteral("Hintgen1"));
    hints->trigger(); // off: the panel is cleared and stays so
    EXPECT_EQ(panel(1), QString());
    // Typing and moving the caret would both refresh the hint if it were on, so each is tried
    // before the panel is checked again.
    type(QStringLiteral(" "));
    QTest::keyClick(window.Memo1, Qt::Key_Left);
    EXPECT_EQ(panel(1), QString());
    EXPECT_FALSE(window.settings().instructionHints);
}

} // namespace
} // namespace kxtest
