// What the IDE does with programs and files it cannot use as they are:
// lines without a proper number are neither renumbered nor stored, an image
// that ends early is shown and said to be cut, and a data file out of its
// layout is reported by name instead of being used.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "basic/model_commands.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "text/input_limits.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace kxtest {
namespace {

// Spaces only group the digits for reading: "00 0A" becomes "000A" and decodes to the two bytes 0
// and 10, so zero bytes can be written like the others.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Shared by the tests of this file, including the one in the second namespace block. Answers for
// the prompter must be scripted before the action or key that needs them, because the dialogs are
// answered while the action still runs.
class BasicIntegrityTest : public ShellTest {
protected:
    QAction* act(const char* name) { return form().action(QString::fromLatin1(name)); }
    QString programFile(const char* name) const {
        return QDir(programDir()).filePath(QString::fromLatin1(name));
    }
    void renumber() {
        // Qt matches a window's shortcut only while that window is active, so activation has to
        // come before the F12 key.
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_F12);
    }
};

TEST_F(BasicIntegrityTest, RenumberingRefusesLinesWithoutAProperNumberAndChangesNothing) {
    struct Case {
        const char* program;
        const char* named; // part of the message
    };
    // The third number exceeds even an unsigned 64-bit integer (about 1.8 * 10^19), so the message
    // can only name it from its digits as text. The last program is assembler source, which fails
    // at its first line.
    const Case cases[] = {
        {"10 PRINT A\nPRINT B\n30 END", "Zeile 2 hat keine Zeilennummer"},
        {"10 PRINT A\nGOTO 10", "Zeile 2 hat keine Zeilennummer"},
        {"99999999999999999999 PRINT A", "Zeile 1 hat die Zeilennummer 99999999999999999999"},
        {"10 A=1\n0 B=2", "Zeile 2 hat die Zeilennummer 0"},
        {"ORG 16384\nRTN", "Zeile 1 hat keine Zeilennummer"},
    };
    startGerman();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        form().Memo1->setPlainText(QString::fromLatin1(c.program));
        // The true says that the expected text is only a part of the message, as the table above
        // gives it; exact texts pass false.
        prompter.expectMessage({QString::fromUtf8(c.named), true, QStringLiteral("BASIC Renum"),
                                Icon::Warning, Buttons::Ok, Answer::Ok});
        renumber(); // no question for start or step comes
        prompter.verifyAllConsumed();
        EXPECT_EQ(editorText(), QString::fromLatin1(c.program));
    }
}

TEST_F(BasicIntegrityTest, IndentedNumbersAreStoredAndAnUnnumberedLineIsRefused) {
    startGerman();
    form().Memo1->setPlainText(QStringLiteral("  10 PRINT A\n 20 GOTO 10"));
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("indented.sbx"))));
    act("Speichernunter1")->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(readBytes(doc(QStringLiteral("indented.sbx"))),
              hex("FF 30 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF"
                  "00 0A 04 FE 60 41 0D 00 14 06 FE 2B 1F 00 0A 0D FF"));

    form().Memo1->setPlainText(QStringLiteral("10 PRINT A\nPRINT B"));
    // Saved as an image, the editor is in BASIC mode: the dialog proposes BASIC.
    ExpectFile unnumbered = saveDialog(doc(QStringLiteral("unnumbered.sbx")));
    unnumbered.defaultSuffix = QStringLiteral("bas");
    prompter.expectSaveFile(unnumbered);
    prompter.expectMessage({QStringLiteral("Zeile 2 kann nicht im Shuttlebox-Format gespeichert "
                                           "werden:\nPRINT B\nDie Zeile hat keine Zeilennummer."),
                            true, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    act("Speichernunter1")->trigger();
    prompter.verifyAllConsumed();
    // The refusal comes after the file name was chosen, but before a file is created under it.
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("unnumbered.sbx"))));
}

TEST_F(BasicIntegrityTest, AnImageThatEndsEarlyIsShownAndSaidToBeCut) {
    startGerman();
    // The second record announces 6 bytes; the file ends after 2 of them.
    const QString file = doc(QStringLiteral("cut.sbx"));
    writeBytes(file, hex("FF 30 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF"
                         "00 0A 04 FE 60 41 0D 00 14 06 FE 2B"));
    prompter.expectOpenFile(openDialog(file));
    act("Oeffnen1")->trigger();
    prompter.verifyAllConsumed();
    // Only the beginning is compared: the GOTO token FE 2B is still there, while its target was in
    // the four missing bytes.
    EXPECT_TRUE(editorText().startsWith(QStringLiteral("10 PRINT A\n20 GOTO")))
        << editorText().toStdString();
    // The notice goes to a status panel, so no message is scripted for this opening.
    EXPECT_TRUE(panel(1).contains(QStringLiteral("endet vorzeitig"))) << panel(1).toStdString();

    // A whole image says nothing of the kind.
    writeBytes(file, hex("FF 30 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF"
                         "00 0A 04 FE 60 41 0D FF"));
    // The same window opens the same path again, so this also checks that the notice of the first
    // opening does not linger in the panel.
    prompter.expectOpenFile(openDialog(file));
    act("Oeffnen1")->trigger();
    EXPECT_FALSE(panel(1).contains(QStringLiteral("endet"))) << panel(1).toStdString();
}

TEST_F(BasicIntegrityTest, DataFilesOutOfTheirLayoutAreNamedAndNotUsed) {
    struct Case {
        const char* file;
        QByteArray content;
        const char* detail;
        bool commandsLoaded;
    };
    // A broken command table leaves the model without commands, while a broken abbreviation list
    // does not unload them. The second content needs its explicit length 4: it starts with a zero
    // byte, and read as a C string it would be empty like the first case.
    const Case cases[] = {
        {"Befehle1421.txt", QByteArray(), "Die Datei ist leer.", false},
        {"Befehle1421.txt", QByteArray("\x00\x01\x02\xFF", 4), "Steuerzeichen", false},
        {"Befehle1421.txt", QByteArray("PRINT\r\nINPUT\r\n"), "Zeile 1", false},
        {"Abk1421.txt", QByteArray("PRINT\r\nGOTO 10\r\n"),
         "Zeile 2 enth\u00e4lt mehr als ein Wort", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        startGerman();
        // The file is spoiled after the start and before the model is chosen, because choosing the
        // model is what reads it.
        writeBytes(programFile(c.file), c.content);
        prompter.expectMessage(
            {programFile(c.file), true, kError, Icon::Error, Buttons::Ok, Answer::Ok});
        act("PC14211")->trigger();
        prompter.verifyAllConsumed();
        // The expectation above is spent on the file's full path, so the reason is looked up in
        // the prompter's record of calls.
        EXPECT_TRUE(prompter.calls().join(u'\n').contains(QString::fromUtf8(c.detail)))
            << prompter.calls().join(u'\n').toStdString();
        EXPECT_EQ(form().models().commandTableLoaded(), c.commandsLoaded);
        // Put the shipped file back for the next case.
        QFile::remove(programFile(c.file));
        // QFile::copy does not overwrite an existing file, hence the removal just before.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + QString::fromLatin1(c.file),
                                programFile(c.file)));
    }
}

TEST_F(BasicIntegrityTest, AMnemonicListOutOfItsLayoutDisablesTheDisassembler) {
    writeBytes(QDir(programDir()).filePath(QStringLiteral("Mnemonic.txt")),
               "0\tLII\t2 fine\r\nLIJ without index\r\n");
    writeGermanSettings();
    prompter.expectMessage({QStringLiteral("Mnemonic.txt\nZeile 2"), true, kError, Icon::Error,
                            Buttons::Ok, Answer::Ok});
    kx::TForm1& window = start();
    prompter.verifyAllConsumed();
    // One bad line makes the whole list unusable, and both disassembler entries go with it.
    EXPECT_FALSE(window.action(QStringLiteral("Disassemblieren1"))->isEnabled());
    EXPECT_FALSE(window.action(QStringLiteral("InsFensterdisassemblieren1"))->isEnabled());
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

TEST_F(BasicIntegrityTest, FilesLargerThanAProgramCanBeAreRefusedUnread) {
    struct Case {
        const char* name;
        QByteArray content;
        qsizetype limit;
    };
    QByteArray image = hex("FF 30 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF");
    image.append(QByteArray(70000, '\x41'));
    // The source exceeds its limit by a single byte. The image has a proper BASIC header, so its
    // size is the reason for the refusal and not its kind.
    const Case cases[] = {
        {"huge.asm", QByteArray(static_cast<qsizetype>(kx::kMaxTextBytes) + 1, 'A'),
         static_cast<qsizetype>(kx::kMaxTextBytes)},
        {"huge.sbx", image, static_cast<qsizetype>(kx::kMaxImageBytes)},
    };
    startWithSource({QStringLiteral("KEEP")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = doc(QString::fromLatin1(c.name));
        writeBytes(file, c.content);
        prompter.expectOpenFile(openDialog(file));
        prompter.expectMessage({QStringLiteral("mehr als %1 Bytes").arg(c.limit), true, kError,
                                Icon::Error, Buttons::Ok, Answer::Ok});
        act("Oeffnen1")->trigger();
        prompter.verifyAllConsumed();
        EXPECT_EQ(editorText(), QStringLiteral("KEEP"));
        // The current file must stay as well as the text; otherwise the next save would write KEEP
        // over the refused file.
        EXPECT_TRUE(form().state().CurrentFile.native().ends_with("prog.asm"));
    }
}

} // namespace
} // namespace kxtest
