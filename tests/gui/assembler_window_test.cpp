// F6 in the main window: the code list in Dism, the report window, the error
// report with the caret jump, and the question about unsaved changes.

#include "app/status_bar.h"
#include "assembler/report_window.h"
#include "disasm/disassembler_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace kxtest {
namespace {

// Small enough to follow by hand: LIA 5 takes two bytes at 16384, RTN one byte at 16386, and TAB
// therefore starts at 16387. The expected code lists and reports below rest on these addresses.
const QStringList kProgram = {QStringLiteral("ORG 16384"), QStringLiteral("START: LIA 5"),
                              QStringLiteral("RTN"), QStringLiteral("TAB: DB 1 2")};

// The helpers ask form() for the window on each call and keep no pointer, so they also work in
// tests that start the window several times.
class AssemblerWindowTest : public ShellTest {
protected:
    void pressF6() {
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_F6);
    }
    QString reportText() { return form().reportForm()->asmreport->toPlainText(); }
    // Counts from 0, like the line numbers in the error messages, so the two can be compared
    // directly.
    int caretLine() { return form().Memo1->textCursor().blockNumber(); }
};

TEST_F(AssemblerWindowTest, F6FillsTheCodeListAndShowsTheReport) {
    kx::TForm1& window = startWithSource(kProgram);
    pressF6();

    // The code list holds one decimal byte per line; ORG and the labels add nothing to it.
    EXPECT_EQ(dismLines(), (QStringList{"2", "5", "55", "1", "2"}));
    EXPECT_TRUE(window.reportForm()->isVisible());
    // The symbols come first with their names padded to equal width, then an empty line, then one
    // line per code-making statement with address, bytes and source. ORG makes no bytes and has no
    // line.
    EXPECT_EQ(reportText(), QStringLiteral("START EQU 16384\n"
                                           "TAB   EQU 16387\n"
                                           "\n"
                                           "> 16384: 2 5 \tSTART: LIA 5\n"
                                           "C 16386: 55  \tRTN\n"
                                           "D 16387: 1 2 \tTAB: DB 1 2"));
    // A successful run leaves no message in the status bar.
    EXPECT_EQ(panel(1), QString());
    // No transfer runs: the code list can be sent.
    EXPECT_TRUE(window.reportForm()->sendButton->isEnabled());
    EXPECT_TRUE(window.reportForm()->sendButton->isDefault());
    QTest::mouseClick(window.reportForm()->closeButton, Qt::LeftButton);
    EXPECT_FALSE(window.reportForm()->isVisible());
}

TEST_F(AssemblerWindowTest, ReportShowsTheSourceWithoutItsComment) {
    startWithSource(
        {QStringLiteral("ORG 100"), QStringLiteral("  LIA 7   ; load"), QStringLiteral("RTN")});
    // The comment goes together with the blanks before it, while the indent at the start of the
    // line stays.
    pressF6();
    // No symbols: the report begins with the empty line.
    EXPECT_EQ(reportText(), QStringLiteral("\n> 100: 2 7 \t  LIA 7\nC 102: 55  \tRTN"));
}

struct ErrorCase {
    const char* name;
    QStringList source;
    QString message; // the part before the description
    int description; // language line of the description
    int line;        // caret line afterwards
};

TEST_F(AssemblerWindowTest, F6OnBadSourceReportsAndMovesTheCaretToTheFailingLine) {
    const ErrorCase cases[] = {
        {"unknown word",
         {"ORG 16384", "LIA 5", "FOO 3", "RTN"},
         "Error 5 in line 2: FOO 3",
         230,
         2},
        {"first line", {"ORG", "RTN"}, "Error 1 in line 0: ORG", 226, 0},
        {"DB above 255", {"ORG 16384", "RTN", "DB 1 300"}, "Error 2 in line 2: DB 1 300", 227, 2},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        startWithSource(c.source);
        // Moves the caret away from the failing line first. In the first-line case it would
        // otherwise already stand where the jump should take it.
        caretToEnd();
        const QString text = c.message + QStringLiteral(" - ") +
                             languageLine(QStringLiteral("Deutsch.lng"), c.description);
        // The message must be announced before F6 is pressed, because it appears while the key is
        // being handled. Its text is taken from the language file, so a reworded description does
        // not break the test.
        prompter.expectMessage(
            {text, false, QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
        pressF6();
        // Fails the case if the announced message did not appear.
        prompter.verifyAllConsumed();

        // The status bar repeats the message, so it can still be read after the box is closed.
        EXPECT_EQ(panel(1), text);
        EXPECT_EQ(caretLine(), c.line);
        // The caret goes to the start of the line and selects nothing, so typing afterwards cannot
        // overwrite the faulty line.
        EXPECT_EQ(form().Memo1->textCursor().positionInBlock(), 0);
        EXPECT_FALSE(form().Memo1->textCursor().hasSelection());
        EXPECT_FALSE(form().reportForm()->isVisible());
        // One bad line discards the whole result. In the DB case RTN is valid and comes first, yet
        // no byte reaches the code list.
        EXPECT_EQ(dismLines(), QStringList());
    }
}

TEST_F(AssemblerWindowTest, NothingToAssembleLeavesTheCaretWhereItWas) {
    // Both lines are valid but make no bytes: EQU only defines a name. This is reported as an
    // error without a line, so there is nowhere to jump.
    startWithSource({QStringLiteral("X EQU 5"), QStringLiteral("; only a comment")});
    caretToEnd();
    prompter.expectMessage({QStringLiteral("No code to generate"), true,
                            QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
    pressF6();
    EXPECT_EQ(caretLine(), 1);
    EXPECT_FALSE(form().reportForm()->isVisible());
}

TEST_F(AssemblerWindowTest, F6WithUnsavedChangesAsksFirstAndCancelStops) {
    kx::TForm1& window = startWithSource(kProgram);
    // A marker in the code list. If Cancel still let the assembler run, it would be replaced by
    // the program's bytes.
    window.disassembler()->setLines({QStringLiteral("before")});
    caretToEnd();
    // Typing is what makes the document unsaved and so brings up the question.
    type(QStringLiteral("\nRTN"));
    prompter.expectMessage(askSaveNow(Answer::Cancel));
    pressF6();

    EXPECT_EQ(dismLines(), QStringList{QStringLiteral("before")});
    EXPECT_FALSE(window.reportForm()->isVisible());
    EXPECT_FALSE(window.state().DocumentSaved);
    // Cancel leaves the file as it was, without the typed RTN.
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))),
              QByteArray("ORG 16384\r\nSTART: LIA 5\r\nRTN\r\nTAB: DB 1 2\r\n"));
}

TEST_F(AssemblerWindowTest, F6WithUnsavedChangesAnsweredNoAssemblesWithoutSaving) {
    kx::TForm1& window = startWithSource(kProgram);
    caretToEnd();
    type(QStringLiteral("\nRTN"));
    prompter.expectMessage(askSaveNow(Answer::No));
    pressF6();

    // The sixth entry, 55, comes from the RTN that was only typed. The assembler therefore works
    // on the editor text and not on the file, which stays unchanged below.
    EXPECT_EQ(dismLines(), (QStringList{"2", "5", "55", "1", "2", "55"}));
    EXPECT_TRUE(window.reportForm()->isVisible());
    EXPECT_FALSE(window.state().DocumentSaved);
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))),
              QByteArray("ORG 16384\r\nSTART: LIA 5\r\nRTN\r\nTAB: DB 1 2\r\n"));
}

TEST_F(AssemblerWindowTest, F6WithUnsavedChangesAnsweredYesSavesThenAssembles) {
    kx::TForm1& window = startGerman();
    type(QStringLiteral("ORG 200\nRTN"));
    prompter.expectMessage(askSaveNow(Answer::Yes));
    // The document has no file name yet, so answering Yes leads on to the save dialog. That is why
    // two prompts are announced, in the order in which they appear.
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("new.asm"))));
    pressF6();

    // Saving writes line ends as CR LF and closes the last line too, although the typed text has
    // no final line end.
    EXPECT_EQ(readBytes(doc(QStringLiteral("new.asm"))), QByteArray("ORG 200\r\nRTN\r\n"));
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("new.asm - Kestrelix"));
    EXPECT_EQ(dismLines(), QStringList{QStringLiteral("55")});
    EXPECT_EQ(reportText(), QStringLiteral("\n> 200: 55 \tRTN"));
}

TEST_F(AssemblerWindowTest, ErrorDescriptionFollowsTheLanguage) {
    // The settings must exist before the window starts for the English texts to be used.
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
    writeBytes(doc(QStringLiteral("bad.asm")), "ORG 16384\r\nLP 64\r\n");
    start({doc(QStringLiteral("bad.asm"))});
    // Only the description comes from the language file. The words around it stay the same as in
    // the German cases.
    const QString text = QStringLiteral("Error 9 in line 1: LP 64 - ") +
                         languageLine(QStringLiteral("English.lng"), 234);
    prompter.expectMessage(
        {text, false, QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
    pressF6();
    EXPECT_EQ(panel(1), text);
    EXPECT_EQ(caretLine(), 1);
}

TEST_F(AssemblerWindowTest, AssembleToolButtonDropDownHoldsTheFiveOutputs) {
    kx::TForm1& window = startGerman();
    auto* button = window.findChild<QToolButton*>(QStringLiteral("AssembleButton"));
    ASSERT_NE(button, nullptr);
    // These checks end the test early, since the loop below goes through the menu pointer.
    ASSERT_NE(button->menu(), nullptr);
    QStringList names;
    for (QAction* entry : button->menu()->actions()) {
        // Separators have no part in the comparison, which is about the entries and their order.
        if (!entry->isSeparator()) {
            names << entry->objectName();
        }
    }
    EXPECT_EQ(names,
              (QStringList{"BtnAssBin", "BtnAssDez", "BtnAssHex", "BtnAssBasic", "WavAudio2"}));
    // Clicking the button itself runs the same action object that the window offers for
    // assembling, so both share their enabled state and handler.
    EXPECT_EQ(button->defaultAction(), window.action(QStringLiteral("InsFensterassemblieren1")));
}

} // namespace
} // namespace kxtest
