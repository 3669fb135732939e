// Models, images, insertion, hints, renumbering, size and the line limit in
// the IDE, driven through menus, keys and the scripted prompter.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "basic/basic_commands.h"
#include "basic/model_commands.h"
#include "basic/pcsel_dialog.h"
#include "editor/color_memo.h"
#include "shell/main_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <functional>

namespace kxtest {
namespace {

// "FF 30 00" -> bytes
QByteArray hex(const char* text) {
    // Two digits make one byte, so "FE 60" gives the bytes 254 and 96.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Token codes of the shipped tables (byte after 0xFE on the PC-1360, the
// token itself on the PC-1350).
constexpr const char* kBasicHeader1360 = "FF 30 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF";
// Differs from the PC-1360 header only in the second byte, 2F instead of 30. That is the value
// ModelCode() returns for the PC-1350, and it lets an image name its own model.
constexpr const char* kBasicHeader1350 = "FF 2F 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF";

// The full text of the message, shared by the tests that remove a command table. It is expected
// both when a model is chosen and when a later command needs the table.
const ExpectMessage kMissingTable{kCommandFileMissing, false,       kError,
                                  Icon::Error,         Buttons::Ok, Answer::Ok};

// Drives the window through its named actions and reads the results from the editor, the status
// panels and the written files. Questions are scripted before the action is triggered, since the
// action returns only after its dialogs have been answered.
class BasicModelTest : public ShellTest {
protected:
    kx::ModelCommands& models() { return form().models(); }
    // EXPECT_NE only records a failure and goes on, so a misspelt name appears in the log before
    // the null pointer is returned.
    QAction* act(const char* name) {
        QAction* found = form().action(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Model entries are recognized by the PC at the start of their object names. Each model has
    // one entry in the menu bar and a twin in the pop-up, so a chosen PC-1350 gives PC13501 and
    // PC13502. Sorting makes the result independent of the order in which the actions were
    // created.
    QStringList checkedModelEntries() {
        QStringList names;
        for (QAction* entry : form().findChildren<QAction*>()) {
            if (entry->objectName().startsWith(QStringLiteral("PC")) && entry->isChecked()) {
                names << entry->objectName();
            }
        }
        names.sort();
        return names;
    }
    QMenu* menu(const char* name) { return form().findChild<QMenu*>(QString::fromLatin1(name)); }
    // Looks only among the menu's own entries. The menu has to be named because the menu bar and
    // the pop-up use the same entry names, such as Basic222 in both BASIC1 and BASIC2.
    QAction* entryIn(const char* menuName, const QString& entryName) {
        QMenu* m = menu(menuName);
        EXPECT_NE(m, nullptr) << menuName;
        for (QAction* a : m->actions()) {
            if (a->objectName() == entryName) {
                return a;
            }
        }
        ADD_FAILURE() << "no entry " << entryName.toStdString() << " in " << menuName;
        return nullptr;
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
    // runs on after a failure. A table that is already loaded stays loaded; the removal shows at
    // the next attempt to read the file.
    void removeProgramFile(const char* name) {
        ASSERT_TRUE(QFile::remove(QDir(programDir()).filePath(QString::fromLatin1(name)))) << name;
    }
    // Line and column count from 0: setCaret(0, 3) in "10 A$" puts the caret before the A. The
    // column must lie within the line, because moving right past its end continues in the next
    // line.
    void setCaret(int line, int column) {
        QTextCursor cursor(form().Memo1->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        form().Memo1->setTextCursor(cursor);
    }
    void basicMode() { act("BASICModus1")->trigger(); }
    // The file dialog comes first; `then` scripts the questions after it.
    void saveAs(const QString& file, const std::function<void()>& then = {}) {
        // The dialog proposes the kind of the editor's mode.
        ExpectFile dialog = saveDialog(file);
        dialog.defaultSuffix = act("AssemblerModus1")->isChecked() ? QStringLiteral("asm")
                                                                   : QStringLiteral("bas");
        prompter.expectSaveFile(dialog);
        if (then) {
            then();
        }
        act("Speichernunter1")->trigger();
    }
    // `then` scripts what is asked after the file dialog. A question that comes before it, such as
    // the one about unsaved text, has to be scripted by the caller before this call.
    void openFile(const QString& file, const std::function<void()>& then = {}) {
        prompter.expectOpenFile(openDialog(file));
        if (then) {
            then();
        }
        act("Oeffnen1")->trigger();
    }
};

TEST_F(BasicModelTest, StoredModelIsSelectedAtStartUpWithItsMenusAndKeywords) {
    // The settings must exist before start(), which takes the model from them; no model is chosen
    // by hand in this test.
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=Deutsch.lng"),
                   QStringLiteral("Modell=1350")});
    start();
    EXPECT_EQ(panel(3), QStringLiteral("PC-1350"));
    EXPECT_EQ(checkedModelEntries(),
              (QStringList{QStringLiteral("PC13501"), QStringLiteral("PC13502")}));
    EXPECT_EQ(models().ModelCode(), 0x2F);
    // The "&BASIC" submenus of the menu bar and of the pop-up hold the table's commands.
    for (const char* name : {"BASIC1", "BASIC2"}) {
        SCOPED_TRACE(name);
        // Entry names end in the decimal token code: 222 is DE, the byte that stands for PRINT in
        // the PC-1350 images below.
        QAction* print = entryIn(name, QStringLiteral("Basic222"));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->text(), QStringLiteral("PRINT"));
        EXPECT_EQ(menu(name)->actions().size(),
                  static_cast<qsizetype>(kx::commandMenuEntries(models().tables()).size()));
    }
    const auto& keywords = form().Memo1->rules().Items[kx::kRuleBasic].Keywords;
    EXPECT_NE(std::find(keywords.begin(), keywords.end(), "GOSUB"), keywords.end());
}

TEST_F(BasicModelTest, StartUpReadsTheStoredModelsMnemonicListOnce) {
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=Deutsch.lng"),
                   QStringLiteral("Modell=E500")});
    // The PC-E500 has a mnemonic list of its own, so removing this file is enough to make the
    // start complain.
    removeProgramFile("Mnemonic500.txt");
    // One message, not one from the model's choice and one from the list's load.
    prompter.expectMessage(
        {QStringLiteral(
             "Die Mnemonicliste wurde nicht gefunden! Der Disassembler ist nicht verf\u00fcgbar!"),
         false, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    start();
    prompter.verifyAllConsumed();
    EXPECT_EQ(panel(3), QStringLiteral("PC-E500"));
    EXPECT_FALSE(act("Disassemblieren1")->isEnabled());
}

TEST_F(BasicModelTest, ModelMenuStatusPanelAndMnemonicReloadRule) {
    startGerman();
    EXPECT_EQ(panel(3), QStringLiteral("PC-1360"));
    EXPECT_EQ(checkedModelEntries(),
              (QStringList{QStringLiteral("PC13601"), QStringLiteral("PC13602")}));

    // Without Mnemonic.txt a reload would complain: switching among the
    // SC61860 models must not reload it.
    removeProgramFile("Mnemonic.txt");
    // No message is scripted for this switch or the next one, although the list file is gone: both
    // models use the list that is already loaded.
    act("PC14031")->trigger();
    EXPECT_EQ(panel(3), QStringLiteral("PC-1403"));
    EXPECT_EQ(models().tables().commands2[128], "EOF") << "the PC-1403 reads its second table";
    act("PC13602")->trigger(); // the status bar's pop-up twin
    EXPECT_EQ(panel(3), QStringLiteral("PC-1360"));
    EXPECT_EQ(checkedModelEntries(),
              (QStringList{QStringLiteral("PC13601"), QStringLiteral("PC13602")}));

    // To and from the PC-E500 the list changes: its own list loads, then the
    // missing Mnemonic.txt is reported on the way back.
    act("PCE5001")->trigger();
    EXPECT_EQ(panel(3), QStringLiteral("PC-E500"));
    EXPECT_EQ(form().mnemonicTable()[0].mnemonic, "NOP");
    prompter.expectMessage(
        {QStringLiteral(
             "Die Mnemonicliste wurde nicht gefunden! Der Disassembler ist nicht verf\u00fcgbar!"),
         false, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    act("PC13501")->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(panel(3), QStringLiteral("PC-1350"));
    // The failed reload also takes away the list of the PC-E500, which would be wrong for this
    // model.
    EXPECT_FALSE(act("Disassemblieren1")->isEnabled());

    // A right click on the model panel opens the model pop-up.
    QMenu* popup = models().ModelMenu();
    int x = 0;
    // The widths of panels 0 to 2 add up to the left edge of panel 3, which shows the model; ten
    // pixels more land inside it.
    for (int i = 0; i < 3; ++i) {
        x += form().SB->panelWidth(i);
    }
    QTest::mouseClick(form().SB, Qt::RightButton, Qt::NoModifier,
                      QPoint(x + 10, form().SB->height() / 2));
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    EXPECT_EQ(popup->actions().size(), 10) << "nine models and a separator";
}

TEST_F(BasicModelTest, MissingCommandFileClearsThePanelAndKeepsTheMenus) {
    startGerman();
    // Counted while the PC-1360 is loaded, to compare with the menu after the failed switch.
    const qsizetype entries = menu("BASIC1")->actions().size();
    removeProgramFile("Befehle1421.txt");
    prompter.expectMessage(kMissingTable);
    act("PC14211")->trigger();
    prompter.verifyAllConsumed();
    // The switch is half done on purpose of the display: CurrentModel already names the 1421, but
    // the empty panel and the missing check marks show that no table backs it.
    EXPECT_EQ(panel(3), QString());
    EXPECT_TRUE(checkedModelEntries().isEmpty());
    EXPECT_EQ(form().state().CurrentModel, "1421");
    EXPECT_FALSE(models().commandTableLoaded());
    EXPECT_EQ(menu("BASIC1")->actions().size(), entries);

    // BASIC size and the line limit have nothing to measure with: each says so.
    basicMode();
    type(QStringLiteral("10 PRINT A"));
    prompter.expectMessage(kMissingTable);
    act("Programmgreberechnen1")->trigger();
    prompter.verifyAllConsumed();
    // Switching the limit on does not need the table. The message is scripted only after this line
    // because it comes with the next typed character, when a line has to be measured.
    act("Zeilenbeschrnkung1")->trigger();
    prompter.expectMessage(kMissingTable);
    type(QStringLiteral("B"));
    prompter.verifyAllConsumed();
    type(QStringLiteral("CDE")); // only once
}

TEST_F(BasicModelTest, ImageOfAnotherModelSwitchesTheModelBeforeDecoding) {
    startGerman();
    const QString file = doc(QStringLiteral("game.sbx"));
    // PC-1350 tokens are single bytes, so PRINT A is DE 41 0D with length 3. The target of GOTO is
    // stored as the digits 31 30. The PC-1360 writes FE 60 for PRINT and a binary target, so its
    // table could not decode this body.
    writeBytes(file, hex(kBasicHeader1350) + hex("00 0A 03 DE 41 0D 00 14 04 C6 31 30 0D FF"));
    openFile(file);
    EXPECT_EQ(panel(3), QStringLiteral("PC-1350"));
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT A\n20 GOTO 10"));
    EXPECT_EQ(form().windowTitle(), QStringLiteral("game.sbx - Kestrelix"));
    // Opening a BASIC image leaves assembler mode without a separate command.
    EXPECT_FALSE(form().assemblerModeChecked());
    EXPECT_TRUE(form().state().DocumentSaved);
}

TEST_F(BasicModelTest, ImageOfAModelWithoutCommandFileLeavesTheEditorAlone) {
    startWithSource({QStringLiteral("KEEP")});
    removeProgramFile("Befehle1350.txt");
    const QString file = doc(QStringLiteral("game.sbx"));
    // The header asks for the PC-1350, whose table is gone. As the model is switched before
    // decoding, the failure comes before the editor's text or the current file is touched.
    writeBytes(file, hex(kBasicHeader1350) + hex("00 0A 03 DE 41 0D FF"));
    openFile(file, [&] { prompter.expectMessage(kMissingTable); });
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), QStringLiteral("KEEP"));
    EXPECT_TRUE(form().state().CurrentFile.native().ends_with("prog.asm"));
}

TEST_F(BasicModelTest, HeaderlessFileAsBasicAsksForTheModel) {
    startGerman();
    const QString file = doc(QStringLiteral("raw.bin"));
    // The body starts at once with line number 10; there is no header to tell the kind of the file
    // or the model, so both have to be asked for.
    writeBytes(file, hex("00 0A 03 DE 41 0D FF"));
    const ExpectMessage basicQuestion{
        QStringLiteral("BASIC?"), false,          QStringLiteral("Kestrelix"),
        Icon::Question,           Buttons::YesNo, Answer::Yes};
    // Cancelled: the editor keeps its text.
    type(QStringLiteral("KEEP"));
    // The typed KEEP is unsaved, so the question about saving comes ahead of the file dialog and
    // must be scripted before openFile().
    prompter.expectMessage(askSaveNow(Answer::No));
    // The function runs while the dialog is open and has to end with a click on one of its buttons
    // to close it.
    prompter.expectDialog(QStringLiteral("Tpcsel"), [](QDialog& dialog) {
        auto& pcsel = static_cast<kx::Tpcsel&>(dialog);
        EXPECT_TRUE(pcsel.button("1360")->isChecked()) << "the current model is checked";
        pcsel.cancelButton()->click();
    });
    openFile(file, [&] { prompter.expectMessage(basicQuestion); });
    prompter.verifyAllConsumed();
    // Cancelling the last question undoes nothing because nothing was changed yet: text and model
    // are still the old ones, although No was answered to saving.
    EXPECT_EQ(editorText(), QStringLiteral("KEEP"));
    EXPECT_EQ(panel(3), QStringLiteral("PC-1360"));

    // Chosen: the file is read as a body of that model's tokens.
    prompter.expectMessage(askSaveNow(Answer::No));
    prompter.expectDialog(QStringLiteral("Tpcsel"), [](QDialog& dialog) {
        auto& pcsel = static_cast<kx::Tpcsel&>(dialog);
        QTest::mouseClick(pcsel.button("1350"), Qt::LeftButton);
        pcsel.okButton()->click();
    });
    openFile(file, [&] { prompter.expectMessage(basicQuestion); });
    EXPECT_EQ(panel(3), QStringLiteral("PC-1350"));
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT A"));
}

TEST_F(BasicModelTest, MachineCodeImageBecomesACodeListAndCanBeDisassembled) {
    startGerman();
    const QString file = doc(QStringLiteral("code.sbx"));
    // The 16-byte header ends with 0F. Its length field 03 and its address 00 40 have the low byte
    // first, which gives three bytes at 4000 hex, or 16384. The code itself is 02 05 37.
    writeBytes(file, hex("FF 30 00 00 10 03 00 00 00 40 00 00 00 00 00 0F 02 05 37"));
    const ExpectMessage disassemble{QStringLiteral("Bin\u00e4re Shuttlebox-Daten disassemblieren?"),
                                    false,
                                    QStringLiteral("Shuttlebox"),
                                    Icon::Question,
                                    Buttons::YesNo,
                                    Answer::No};
    openFile(file, [&] { prompter.expectMessage(disassemble); });
    prompter.verifyAllConsumed();
    // Without disassembling, each code byte becomes one decimal line: 37 hex is shown as 55.
    EXPECT_EQ(editorText(), QStringLiteral("2\n5\n55"));

    ExpectMessage yes = disassemble;
    yes.answer = Answer::Yes;
    openFile(file, [&] { prompter.expectMessage(yes); });
    const QStringList lines = editorText().split(u'\n');
    // Stops the test if there are fewer than three lines, since the indexed reads below would run
    // past the end of the list.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("ORG\t16384"));
    EXPECT_EQ(lines[1], QStringLiteral("LIA\t5"));
    EXPECT_EQ(lines[2], QStringLiteral("RTN"));
    EXPECT_EQ(lines.size(), 3) << "no empty lines are left at the end";
}

TEST_F(BasicModelTest, HeaderlessMachineCodeAsksForAStartAddressUntilItIsValid) {
    startGerman();
    const QString file = doc(QStringLiteral("raw.bin"));
    // Three bytes without a header carry no address, so ORG cannot be written until the user
    // supplies one.
    writeBytes(file, hex("00 FF 12"));
    // Each rejected input brings the same question again: abc is not a number, 70000 is above
    // 65535, the highest 16-bit address, and 16384 is taken.
    prompter.expectInput(QStringLiteral("Kestrelix"),
                         QStringLiteral("Bitte gib die Startadresse ein:"), QStringLiteral("abc"));
    prompter.expectInput(QStringLiteral("Kestrelix"),
                         QStringLiteral("Bitte gib die Startadresse ein:"),
                         QStringLiteral("70000"));
    prompter.expectInput(QStringLiteral("Kestrelix"),
                         QStringLiteral("Bitte gib die Startadresse ein:"),
                         QStringLiteral("16384"));
    openFile(file, [&] {
        prompter.expectMessage({QStringLiteral("BASIC?"), false, QStringLiteral("Kestrelix"),
                                Icon::Question, Buttons::YesNo, Answer::No});
        prompter.expectMessage({QStringLiteral("Bin\u00e4re Shuttlebox-Daten disassemblieren?"),
                                false, QStringLiteral("Shuttlebox"), Icon::Question, Buttons::YesNo,
                                Answer::Yes});
    });
    prompter.verifyAllConsumed();
    EXPECT_TRUE(editorText().startsWith(QStringLiteral("ORG\t16384\n")))
        << editorText().toStdString();
}

TEST_F(BasicModelTest, SavingBasicAsAnImageWritesTheTokenizedProgram) {
    startGerman();
    basicMode();
    // The text goes in as keystrokes, and basicMode() before it decides which suffix the save
    // dialog proposes.
    type(QStringLiteral("10 PRINT A\n20 GOTO 10"));
    saveAs(doc(QStringLiteral("prog.sbx")));
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.sbx"))),
              hex(kBasicHeader1360) + hex("00 0A 04 FE 60 41 0D 00 14 06 FE 2B 1F 00 0A 0D FF"));
    EXPECT_TRUE(form().state().DocumentSaved);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("prog.sbx - Kestrelix"));

    // Reading it back gives the text, and saving again the same bytes.
    openFile(doc(QStringLiteral("prog.sbx")));
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT A\n20 GOTO 10"));
    // Typing and erasing one character leaves the text as it was but passes it through an edit.
    // The save that follows must then encode the editor's text to the same bytes again.
    type(QStringLiteral("X"));
    QTest::keyClick(form().Memo1, Qt::Key_Backspace);
    act("Speichern1")->trigger();
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.sbx"))),
              hex(kBasicHeader1360) + hex("00 0A 04 FE 60 41 0D 00 14 06 FE 2B 1F 00 0A 0D FF"));
}

TEST_F(BasicModelTest, ALineTheImageCannotHoldIsNamedAndNothingIsWritten) {
    startGerman();
    // An image stores the line number in two bytes, which end at 65535, so 70000 does not fit. The
    // editor is still in assembler mode here, yet the numbered lines are treated as BASIC and not
    // assembled.
    type(QStringLiteral("10 PRINT A\n70000 PRINT B"));
    saveAs(doc(QStringLiteral("bad.sbx")), [&] {
        prompter.expectMessage(
            {QStringLiteral("Zeile 2"), true, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    });
    prompter.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("bad.sbx"))));
    EXPECT_FALSE(form().state().DocumentSaved);
    // The chosen name is not taken over when saving fails, so the document stays unnamed and
    // unsaved.
    EXPECT_TRUE(form().state().CurrentFile.empty());
}

TEST_F(BasicModelTest, SavingSourceAsAnImageAssemblesAfterTheWarning) {
    startGerman();
    // ORG sets the address and gives no code. LIA 5 assembles to 02 05 and RTN to 37, together
    // three bytes.
    type(QStringLiteral("ORG 16384\nLIA 5\nRTN"));
    const ExpectMessage losesComments{
        QStringLiteral("Bei dieser Speicherart gehen alle Kommentare"),
        true,
        QStringLiteral("Shuttlebox"),
        Icon::Warning,
        Buttons::YesNo,
        Answer::No};
    // Answering No ends the save after the file name was chosen: no file appears and the text
    // still counts as unsaved.
    saveAs(doc(QStringLiteral("code.sbx")), [&] { prompter.expectMessage(losesComments); });
    prompter.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("code.sbx"))));
    EXPECT_FALSE(form().state().DocumentSaved);

    ExpectMessage yes = losesComments;
    yes.answer = Answer::Yes;
    saveAs(doc(QStringLiteral("code.sbx")), [&] { prompter.expectMessage(yes); });
    prompter.verifyAllConsumed();
    EXPECT_EQ(readBytes(doc(QStringLiteral("code.sbx"))),
              hex("FF 30 00 00 10 03 00 00 00 40 00 00 00 00 00 0F 02 05 37"));
    EXPECT_TRUE(form().state().DocumentSaved);
    // Saving also fills the code window, with the same decimal list that opening such an image
    // gives.
    EXPECT_EQ(dismLines(),
              (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("55")}));
}

TEST_F(BasicModelTest, HintsFollowTheCaretInBothModes) {
    startGerman();
    type(QStringLiteral("LIA 5"));
    setCaret(0, 2);
    // Moves the caret from column 2 to column 3, still at the word LIA. setCaret() alone sends no
    // key, and the hint is worked out on a key or a click.
    QTest::keyClick(form().Memo1, Qt::Key_Right); // a key runs the hint
    EXPECT_TRUE(panel(1).startsWith(QStringLiteral("2: "))) << panel(1).toStdString();

    basicMode();
    caretToEnd();
    type(QStringLiteral("\n10 PRINT 43"));
    EXPECT_EQ(panel(1), QStringLiteral("43: GOTO")) << "a token number under the caret";
    setCaret(1, 6);
    // The click goes to the place where the caret already stands, inside PRINT, so it runs the
    // hint by mouse without moving to another word. 96 is 60 hex, the byte after FE in the PC-1360
    // images.
    QTest::mouseClick(form().Memo1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form().Memo1->cursorRect().center());
    QApplication::processEvents();
    EXPECT_EQ(panel(1), QStringLiteral("96: PRINT"));
}

TEST_F(BasicModelTest, InsertingInstructionsAndBasicCommands) {
    startGerman();
    // The object name carries the opcode in decimal: 2 is LIA and 55 is RTN, the same codes as in
    // the machine code image above.
    QAction* lia = entryIn("Einsetzen1", QStringLiteral("Mnemonic2"));
    ASSERT_NE(lia, nullptr);
    EXPECT_EQ(lia->text(), QStringLiteral("LIA n"));
    EXPECT_TRUE(lia->statusTip().startsWith(QStringLiteral("2: ")));
    lia->trigger();
    EXPECT_EQ(editorText(), QStringLiteral("LIA\t\n"));
    // L, I, A and the TAB make four characters. The n of the menu text is a mark for the operand
    // and is not inserted, so the value can be typed at once.
    EXPECT_EQ(form().Memo1->textCursor().position(), 4) << "the caret waits after the TAB";
    type(QStringLiteral("5"));
    // The inserted instruction already ended its line, so the key moves to the empty line below,
    // where RTN goes. RTN takes no operand, which is why the caret can move on by itself.
    QTest::keyClick(form().Memo1, Qt::Key_Down);
    entryIn("Einsetzen2", QStringLiteral("Mnemonic55"))->trigger();
    EXPECT_EQ(editorText(), QStringLiteral("LIA\t5\nRTN\n"));
    EXPECT_EQ(form().Memo1->textCursor().blockNumber(), 2) << "the caret goes to the next line";
    // LP and CAL have one entry each; their numbered forms stay out.
    EXPECT_EQ(entryIn("Einsetzen1", QStringLiteral("Mnemonic128"))->text(), QStringLiteral("LP "));
    EXPECT_EQ(entryIn("Einsetzen1", QStringLiteral("Mnemonic224"))->text(),
              QStringLiteral("CAL n"));
    EXPECT_EQ(menu("Einsetzen1")->findChild<QAction*>(QStringLiteral("Mnemonic129")), nullptr);
    EXPECT_EQ(menu("Einsetzen1")->findChild<QAction*>(QStringLiteral("Mnemonic225")), nullptr);

    form().Memo1->clear();
    type(QStringLiteral("10 A$"));
    // Column 3 lies between the space and A$. Inserting PRINT with a space after it adds six
    // characters, so the caret ends at 3 + 6 = 9.
    setCaret(0, 3);
    entryIn("BASIC2", QStringLiteral("Basic96"))->trigger();
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT A$"));
    EXPECT_EQ(form().Memo1->textCursor().position(), 9);
}

TEST_F(BasicModelTest, RenumberAsksStartAndStepAndReportsMissingTargets) {
    startGerman();
    type(QStringLiteral("10 PRINT \"A\"\n20 GOTO 10\n30 GOSUB 999"));
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Neue Startzeile"),
                         QStringLiteral("100"));
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Schrittweite"),
                         QStringLiteral("10"));
    // The message gives the old and the new number of the line, 30 and 120. The jump to 999 has no
    // line to follow and keeps its number, while GOTO 10 becomes GOTO 100.
    prompter.expectMessage(
        {QStringLiteral("In Zeile 30 -> 120 versucht das Programm zu 999 zu springen!"), false,
         kWarning, Icon::Warning, Buttons::Ok, Answer::Ok});
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_F12);
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), QStringLiteral("100 PRINT \"A\"\n110 GOTO 100\n120 GOSUB 999\n"));
    form().Memo1->undo();
    // The line break at the end was not typed, yet it is still there after the undo; only the
    // numbers go back.
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT \"A\"\n20 GOTO 10\n30 GOSUB 999\n"))
        << "one undo step takes the renumbering back";

    // Cancelling the start changes nothing; a cancelled step takes the start.
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Neue Startzeile"),
                         std::nullopt);
    act("BasicRENUM1")->trigger();
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT \"A\"\n20 GOTO 10\n30 GOSUB 999\n"));
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Neue Startzeile"),
                         QStringLiteral("5"));
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Schrittweite"),
                         std::nullopt);
    // With start 5 and no step given, the step is 5 too, so the lines become 5, 10 and 15. The
    // missing target 999 is reported again.
    prompter.expectMessage(
        {QStringLiteral("999"), true, kWarning, Icon::Warning, Buttons::Ok, Answer::Ok});
    act("BasicRENUM1")->trigger();
    EXPECT_EQ(editorText(), QStringLiteral("5 PRINT \"A\"\n10 GOTO 5\n15 GOSUB 999\n"));

    // A refused start is explained and changes nothing.
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Neue Startzeile"),
                         QStringLiteral("0"));
    // The start is checked only after both values were asked for, so the question for the step has
    // to be scripted even though 0 will be refused.
    prompter.expectInput(QStringLiteral("BASIC Renum"), QStringLiteral("Schrittweite"),
                         QStringLiteral("10"));
    prompter.expectMessage({QStringLiteral("Startzeile"), true, QStringLiteral("BASIC Renum"),
                            Icon::Warning, Buttons::Ok, Answer::Ok});
    act("BasicRENUM1")->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), QStringLiteral("5 PRINT \"A\"\n10 GOTO 5\n15 GOSUB 999\n"));
}

TEST_F(BasicModelTest, ProgramSizeInBothModes) {
    startGerman();
    type(QStringLiteral("ORG 100\nLIA 5\nRTN"));
    // LIA 5 takes two bytes and RTN one; ORG adds nothing to the size.
    prompter.expectMessage({QStringLiteral("3 bytes"), false, QStringLiteral("Kestrelix"),
                            Icon::Information, Buttons::Ok, Answer::Ok});
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_F12, Qt::ControlModifier);
    prompter.verifyAllConsumed();

    form().Memo1->clear();
    basicMode();
    type(QStringLiteral("10 PRINT A\n"));
    // One byte more than the line's record, which takes seven in an image: 00 0A 04 FE 60 41 0D.
    prompter.expectMessage({QStringLiteral("8 bytes"), false, QStringLiteral("Kestrelix"),
                            Icon::Information, Buttons::Ok, Answer::Ok});
    act("Programmgreberechnen1")->trigger();
}

TEST_F(BasicModelTest, LineLimitBeepsOnlyInBasicModeWhenSwitchedOn) {
    startGerman();
    // Attached before the first key, since a signal spy counts only what is emitted after it was
    // created.
    QSignalSpy beeps(&form().basic(), &kx::BasicCommands::beeped);
    // Seven characters before the X row make 87 in all. The same long line serves every step, so
    // only the switch and the mode decide whether it beeps.
    const QString longLine = QStringLiteral("10 A$=\"") + QString(80, u'X');
    type(longLine);
    EXPECT_EQ(beeps.count(), 0) << "the limit is off";
    act("Zeilenbeschrnkung1")->trigger();
    EXPECT_TRUE(form().settings().lineLimit);
    EXPECT_NE(readBytes(settingsPath()).indexOf("Zeilenbeschr=1"), -1)
        << "the switch is stored at once";
    type(QStringLiteral("Y"));
    EXPECT_EQ(beeps.count(), 0) << "assembler mode never beeps";
    basicMode();
    type(QStringLiteral("YZ"));
    // Y and Z were typed one after the other, and each gives its own beep.
    EXPECT_EQ(beeps.count(), 2) << "every keystroke on the long line";
    type(QStringLiteral("\n20 END"));
    EXPECT_EQ(beeps.count(), 2) << "a short line is within the limit";
}

TEST_F(BasicModelTest, ExtrasMenuEnablesTheAssemblerEntriesOnlyWithText) {
    startGerman();
    // popup() returns at once, unlike exec(), and lets the menu prepare its entries as it is
    // shown. The entries are brought up to date there, so the menu must be opened again after the
    // text has changed.
    menu("Extras1")->popup(QPoint(0, 0));
    menu("Extras1")->hide();
    EXPECT_FALSE(act("InsFensterassemblieren1")->isEnabled());
    EXPECT_FALSE(act("Disassemblieren1")->isEnabled());
    type(QStringLiteral("NOP"));
    menu("Extras1")->popup(QPoint(0, 0));
    menu("Extras1")->hide();
    EXPECT_TRUE(act("InsFensterassemblieren1")->isEnabled());
    EXPECT_TRUE(act("InsFensterdisassemblieren1")->isEnabled());
}

TEST_F(BasicModelTest, ATokenizedProgramReadEditedAndSavedGivesTheHandTokenizedBytes) {
    // A PC-1360 program tokenized by hand from the published token codes.
    const QString fixtures = QStringLiteral(KX_DATA_DIR "/../tests/core/fixtures/sbx/");
    QByteArray image;
    for (const QByteArray& line :
         readBytes(fixtures + QStringLiteral("demo.1360.sbx.hex")).split('\n')) {
        image += hex(line.constData());
    }
    const QString text = QString::fromLatin1(readBytes(fixtures + QStringLiteral("demo.bas")))
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             .chopped(1);
    const QString file = doc(QStringLiteral("demo.sbx"));
    writeBytes(file, image);
    // The file is handed over at the start, so no open dialog is scripted.
    startGerman({file});
    EXPECT_EQ(editorText(), text);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("demo.sbx - Kestrelix"));

    // "20 CLS : WAIT 0" becomes "WAIT 5": only that digit changes in the image.
    setCaret(1, 14);
    QTest::keyClick(form().Memo1, Qt::Key_Delete);
    type(QStringLiteral("5"));
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_S, Qt::ControlModifier);
    QByteArray expected = image;
    const qsizetype at = expected.indexOf(hex("00 14 07 FE 50 3A FE 2A 30 0D"));
    // indexOf() gives -1 when the record is missing, and a found record cannot be at 0 because the
    // header precedes it. The check has to stop the test before the position is used for writing.
    ASSERT_GT(at, 0);
    expected[at + 8] = '5';
    EXPECT_EQ(readBytes(file), expected);
    EXPECT_TRUE(form().state().DocumentSaved);
}

} // namespace
} // namespace kxtest
