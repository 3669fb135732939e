// F7 and F8 on the main window: code lines in the editor back to assembler
// text, as a listing in the Disassembler window or as source in the editor.

#include "app/status_bar.h"
#include "assembler/report_window.h"
#include "disasm/disassembler_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace kxtest {
namespace {

const QString kCaption = QStringLiteral("Disassembler");
const QString kPrompt = QStringLiteral("Bitte gib die Startadresse ein:");

class DisasmTest : public ShellTest {
protected:
    // The window is activated before it is returned because Qt delivers a window's shortcuts, here
    // F7 and F8, only while that window is active.
    kx::TForm1& startWithCode(const QString& code) {
        kx::TForm1& window = startGerman();
        window.Memo1->setPlainText(code);
        activate();
        return window;
    }
};

TEST_F(DisasmTest, ListingFromTheStartAddress) {
    struct Case {
        QString address;
        QStringList listing;
    };
    // Both cases share the code bytes 16, 64, 0, 77. LIDP takes its operand high byte first, 64 *
    // 256 + 0 = 16384, and fills three bytes, so a start at 100 puts NOPW at 103. The second case
    // enters the address in hex: &H4000 is 16384, and the listing prints it in decimal.
    const Case cases[] = {
        {QStringLiteral("100"),
         {QStringLiteral("100\t16\tLIDP\t16384"), QStringLiteral("103\t77\tNOPW")}},
        {QStringLiteral("&H4000"),
         {QStringLiteral("16384\t16\tLIDP\t16384"), QStringLiteral("16387\t77\tNOPW")}},
    };
    kx::TForm1& window = startWithCode(QStringLiteral("16\n64\n0\n77"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The answer has to be queued before the key press, since the prompt opens while keyClick
        // is still running. Both passes use one window, so the exact comparison below also shows
        // that a new listing replaces the previous one.
        prompter.expectInput(kCaption, kPrompt, c.address);
        QTest::keyClick(window.Memo1, Qt::Key_F7);
        EXPECT_EQ(dismLines(), c.listing);
        EXPECT_EQ(window.disassembler()->DSB->panelText(1), QStringLiteral("2 Zeilen erzeugt"));
        EXPECT_TRUE(window.disassembler()->isVisible());
        EXPECT_EQ(editorText(), QStringLiteral("16\n64\n0\n77"))
            << "the listing leaves the editor alone";
    }
}

TEST_F(DisasmTest, CancelledOrEmptyAddressListsNothing) {
    kx::TForm1& window = startWithCode(QStringLiteral("55"));
    // A marker line makes "nothing listed" visible: it would vanish if the command cleared or
    // refilled the window before looking at the answer.
    window.disassembler()->setLines({QStringLiteral("kept")});
    // The empty optional stands for a cancelled prompt, the empty string for one confirmed without
    // an address.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        prompter.expectInput(kCaption, kPrompt, answer);
        QTest::keyClick(window.Memo1, Qt::Key_F7);
        EXPECT_EQ(dismLines(), QStringList{QStringLiteral("kept")});
    }
}

TEST_F(DisasmTest, IntoTheEditorCarriesCommentsAlong) {
    // Four code lines become two source lines: 0 and its operand 5 join as LII 5 and take the
    // comment of the opcode's line, while the line holding just a comment contributes nothing.
    kx::TForm1& window =
        startWithCode(QStringLiteral("0 ; set counter\n5\n; note without digits\n55"));
    QTest::keyClick(window.Memo1, Qt::Key_F8);
    EXPECT_EQ(editorText(), QStringLiteral("LII\t5\t; set counter\nRTN"));
    // One undo step brings the code back.
    window.Memo1->undo();
    EXPECT_EQ(editorText(), QStringLiteral("0 ; set counter\n5\n; note without digits\n55"));
}

TEST_F(DisasmTest, InstructionHintDescribesTheDisassembledLine) {
    kx::TForm1& window = startWithCode(QStringLiteral("2\n5\n55"));
    QTest::keyClick(window.Memo1, Qt::Key_Right); // the hint describes the code list's "2"
    QTest::keyClick(window.Memo1, Qt::Key_F8);
    // The hint check below relies on RTN being the last line, so a wrong disassembly stops the
    // test here.
    ASSERT_EQ(editorText(), QStringLiteral("LIA\t5\nRTN"));
    // The caret ends on the last line, RTN (opcode 55).
    EXPECT_TRUE(panel(1).startsWith(QStringLiteral("55: "))) << panel(1).toStdString();
}

TEST_F(DisasmTest, SelectedLinesAreOverwrittenInPlace) {
    kx::TForm1& window = startWithCode(QStringLiteral("ORG 100\n2\n5\n55\nEND"));
    QTextCursor cursor = window.Memo1->textCursor();
    cursor.setPosition(8);                           // start of "2"
    cursor.setPosition(15, QTextCursor::KeepAnchor); // start of "END": lines 1 to 3
    window.Memo1->setTextCursor(cursor);
    QTest::keyClick(window.Memo1, Qt::Key_F8);
    // Two source lines replace three code lines, and an empty line remains before END, which
    // therefore stays the fifth line. ORG and END lie outside the selection and are untouched.
    EXPECT_EQ(editorText(), QStringLiteral("ORG 100\nLIA\t5\nRTN\n\nEND"));
}

TEST_F(DisasmTest, AssembledCodeComesBackAsTheSameProgram) {
    kx::TForm1& window = startWithCode(
        QStringLiteral("ORG 16384\nSTART: LIA 5\nLIDP 300\nCAL 4660\nLP 7\nJRNZM 3\nRTN"));
    // The typed program is unsaved: F6 asks first, twice.
    prompter.expectMessage(askSaveNow(Answer::No)).expectMessage(askSaveNow(Answer::No));
    QTest::keyClick(window.Memo1, Qt::Key_F6);
    // After F6 the same window holds the assembled code, whose lines can go straight back into the
    // editor as input for F8.
    const QStringList code = dismLines();
    window.reportForm()->close();
    window.Memo1->setPlainText(code.join(u'\n'));
    QTest::keyClick(window.Memo1, Qt::Key_F8);
    // ORG produces no code, so the disassembly cannot bring it back; it is put in front again to
    // assemble at the same address. The label START is lost too, but nothing refers to it, so the
    // code must still match line by line.
    window.Memo1->setPlainText(QStringLiteral("ORG 16384\n") + editorText());
    QTest::keyClick(window.Memo1, Qt::Key_F6);
    EXPECT_EQ(dismLines(), code);
}

TEST_F(DisasmTest, WithoutAMnemonicListBothCommandsAreDisabled) {
    // The list has to be gone, and the message queued, before startGerman, because the missing
    // file is reported while the window starts.
    ASSERT_TRUE(QFile::remove(QDir(programDir()).filePath(QStringLiteral("Mnemonic.txt"))));
    ExpectMessage missing;
    missing.text = QStringLiteral("Die Mnemonicliste wurde nicht gefunden!");
    missing.textIsPart = true;
    missing.answer = Answer::Ok;
    prompter.expectMessage(missing);
    kx::TForm1& window = startGerman();
    EXPECT_FALSE(window.action(QStringLiteral("Disassemblieren1"))->isEnabled());
    EXPECT_FALSE(window.action(QStringLiteral("InsFensterdisassemblieren1"))->isEnabled());
}

} // namespace
} // namespace kxtest
