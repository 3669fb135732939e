// New, save and save as: the unsaved-changes question, the overwrite
// question, Windows-1252 with CR LF on disk, and writes that fail.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "shell_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

namespace kxtest {
namespace {

class DocumentTest : public ShellTest {
protected:
    // Activation is repeated for each key press, since the shortcuts need an active window. The
    // default modifier is Ctrl, so the helpers below send Ctrl+N, Ctrl+S and Ctrl+U.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        activate();
        QTest::keyClick(form().Memo1, static_cast<Qt::Key>(key), modifiers);
    }
    void newDocument() { press(Qt::Key_N); }
    void save() { press(Qt::Key_S); }
    void saveAs() { press(Qt::Key_U); }
    QString currentFile() { return kx::fromPath(form().state().CurrentFile); }
};

TEST_F(DocumentTest, NewWithUnsavedChangesAnsweredYesSavesAndKeepsTheTextThenNewClears) {
    kx::TForm1& window = startGerman();
    type(QStringLiteral("ORG 100\nRTN"));
    // The document has no file name yet, so answering Yes leads on to the save dialog. That one
    // New command saves but does not clear: the text is still in the editor afterwards, and it
    // takes a second New to empty it.
    prompter.expectMessage(askSaveNow(Answer::Yes));
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("first.asm"))));
    newDocument();
    prompter.verifyAllConsumed();

    // The typed text has no final line end, yet the file gets one: each line is written with CR
    // LF, including the last.
    EXPECT_EQ(readBytes(doc(QStringLiteral("first.asm"))), QByteArray("ORG 100\r\nRTN\r\n"));
    EXPECT_EQ(editorText(), QStringLiteral("ORG 100\nRTN"));
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("first.asm - Kestrelix"));

    newDocument(); // saved now: no question
    EXPECT_EQ(editorText(), QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrelix"));
    EXPECT_TRUE(window.state().CurrentFile.empty());
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_EQ(panel(0), QStringLiteral("1 : 0"));
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(4), QString());
}

TEST_F(DocumentTest, NewWithUnsavedChangesAnsweredNoOrCancel) {
    struct Case {
        Answer answer;
        bool cleared;
    };
    // The flag cleared drives the expectations below. After No, the text and the file name are
    // gone and the empty document counts as saved; after Cancel, text, name and the modified mark
    // all stay.
    for (const Case c : {Case{Answer::No, true}, Case{Answer::Cancel, false}}) {
        SCOPED_TRACE(c.cleared ? "No" : "Cancel");
        kx::TForm1& window = startWithSource({QStringLiteral("ORG 100")});
        type(QStringLiteral("X"));
        prompter.expectMessage(askSaveNow(c.answer));
        newDocument();
        prompter.verifyAllConsumed();

        EXPECT_EQ(editorText().isEmpty(), c.cleared);
        EXPECT_EQ(window.state().DocumentSaved, c.cleared);
        EXPECT_EQ(window.state().CurrentFile.empty(), c.cleared);
        EXPECT_EQ(panel(4), c.cleared ? QString() : kModified);
        // Nothing was saved either way.
        EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))), QByteArray("ORG 100\r\n"));
    }
}

TEST_F(DocumentTest, SaveWritesTheCurrentFileWithCrLf) {
    // A name other than the default shows that Save goes back to the file that was opened. No save
    // dialog is queued, because the document already has a path.
    kx::TForm1& window = startWithSource({QStringLiteral("ORG 100")}, QStringLiteral("prog.pca"));
    caretToEnd();
    // The opened file ends in CR LF, but the editor shows no extra empty line for it; typing at
    // the end therefore starts right behind "ORG 100". The empty line typed here must reach the
    // disk as a CR LF of its own.
    type(QStringLiteral("\nRTN\n\nTAB: DB 1"));
    ASSERT_EQ(panel(4), kModified);
    save();

    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.pca"))),
              QByteArray("ORG 100\r\nRTN\r\n\r\nTAB: DB 1\r\n"));
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_EQ(panel(4), QString());
    EXPECT_EQ(currentFile(), QFileInfo(doc(QStringLiteral("prog.pca"))).absoluteFilePath());
}

TEST_F(DocumentTest, SaveAsOntoAnExistingFileAskedFirst) {
    struct Case {
        Answer answer;
        bool written;
    };
    for (const Case c : {Case{Answer::No, false}, Case{Answer::Yes, true}}) {
        SCOPED_TRACE(c.written ? "Yes" : "No");
        kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
        // The target is written anew in each pass, so both answers start from the content "old".
        writeBytes(doc(QStringLiteral("other.asm")), "old");
        type(QStringLiteral("X"));
        ExpectFile dialog = saveDialog(doc(QStringLiteral("other.asm")));
        // The dialog proposes the name of the current file, not the one that is going to be
        // chosen.
        dialog.fileName = QStringLiteral("prog.asm");
        prompter.expectSaveFile(dialog);
        prompter.expectMessage(askOverwrite(c.answer));
        saveAs();
        prompter.verifyAllConsumed();

        const QString chosen = QFileInfo(doc(QStringLiteral("other.asm"))).absoluteFilePath();
        const QString original = QFileInfo(doc(QStringLiteral("prog.asm"))).absoluteFilePath();
        // The caret stands at the start of a freshly opened document, so the typed X comes before
        // RTN. After No, the target keeps its old bytes and the document its old path, title and
        // unsaved state.
        EXPECT_EQ(readBytes(chosen), c.written ? QByteArray("XRTN\r\n") : QByteArray("old"));
        EXPECT_EQ(currentFile(), c.written ? chosen : original);
        EXPECT_EQ(window.state().DocumentSaved, c.written);
        EXPECT_EQ(window.windowTitle(), c.written ? QStringLiteral("other.asm - Kestrelix")
                                                  : QStringLiteral("prog.asm - Kestrelix"));
        // Save as writes to the chosen file alone; the file opened first keeps its content under
        // either answer.
        EXPECT_EQ(readBytes(original), QByteArray("RTN\r\n"));
    }
}

// A BASIC program saved under a bare name is a .bas file and stays BASIC.
TEST_F(DocumentTest, SaveAsInBasicModeProposesTheBasicKind) {
    kx::TForm1& window = startGerman();
    window.findChild<QAction*>(QStringLiteral("BASICModus1"))->trigger();
    type(QStringLiteral("10 PRINT A"));
    ExpectFile dialog = saveDialog(doc(QStringLiteral("kass.bas")));
    // The suffix is the part that depends on the mode: bas here, asm once the assembler mode is
    // switched on further down.
    dialog.defaultSuffix = QStringLiteral("bas");
    prompter.expectSaveFile(dialog);
    saveAs();
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_EQ(currentFile(), doc(QStringLiteral("kass.bas")));
    // Saving must not switch the mode as a side effect, so the assembler entry has to be unchecked
    // still.
    EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("AssemblerModus1"))->isChecked());

    // Assembler source proposes its own kind.
    window.findChild<QAction*>(QStringLiteral("AssemblerModus1"))->trigger();
    ExpectFile source = saveDialog(doc(QStringLiteral("prog.asm")));
    source.defaultSuffix = QStringLiteral("asm");
    prompter.expectSaveFile(source);
    // The BASIC program has just been saved, so New clears it without a question. It also drops
    // the path kass.bas, which leaves the next Save as to propose a kind from the mode.
    newDocument();
    type(QStringLiteral("RTN"));
    saveAs();
}

TEST_F(DocumentTest, SaveAsCancelledChangesNothing) {
    kx::TForm1& window = startGerman();
    type(QStringLiteral("RTN"));
    prompter.expectSaveFile(saveDialog(std::nullopt));
    saveAs();
    EXPECT_FALSE(window.state().DocumentSaved);
    EXPECT_TRUE(window.state().CurrentFile.empty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrelix"));
    // An empty directory proves that cancelling leaves no file behind, not even an empty one.
    EXPECT_EQ(QDir(doc(QString())).entryList(QDir::Files), QStringList());
}

TEST_F(DocumentTest, SavingOntoAFolderIsReportedAndLeavesTheDocumentUnsaved) {
    kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
    // A folder with the chosen name makes the write fail after the user has agreed to it: the name
    // exists, so the overwrite question comes first, and the error follows once Yes is answered.
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("folder.asm"))));
    type(QStringLiteral("X"));
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("folder.asm"))));
    prompter.expectMessage(askOverwrite(Answer::Yes));
    prompter.expectMessage(errorNaming(QStringLiteral("folder.asm")));
    saveAs();

    EXPECT_FALSE(window.state().DocumentSaved);
    EXPECT_EQ(panel(4), kModified);
    // The path must change only after a successful write. If it changed earlier, the next Save
    // would aim at the folder instead of prog.asm.
    EXPECT_EQ(currentFile(), QFileInfo(doc(QStringLiteral("prog.asm"))).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(doc(QStringLiteral("folder.asm"))).isDir());
}

TEST_F(DocumentTest, TextIsWrittenAsWindows1252) {
    startGerman();
    type(QStringLiteral("; Gr"));
    typeCharacter(QStringLiteral("ü"));
    typeCharacter(QStringLiteral("ß"));
    // The euro sign tells Windows-1252 from Latin-1: it is the single byte 0x80 in the former and
    // absent from the latter, while ü (0xFC) and ß (0xDF) are the same in both.
    typeCharacter(QStringLiteral("€"));
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("text.asm"))));
    saveAs();
    EXPECT_EQ(readBytes(doc(QStringLiteral("text.asm"))), QByteArray("; Gr\xFC\xDF\x80\r\n"));
}

TEST_F(DocumentTest, EveryByteValueSurvivesOpenAndSave) {
    // Lines of 16 byte values each, 0x00 to 0xFF but for the line ends;
    // a first plain line keeps the file from looking like a binary image.
    QByteArray bytes("; every byte value in a line\r\n");
    // The values include the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) and 0xA0, which QTextDocument::toPlainText turns into a plain space. A lossy step in
    // opening, reading or saving shows up here. The first row has 14 values, as 0x0A and 0x0D are
    // left out.
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != '\n') {
            bytes.append(static_cast<char>(value));
        }
        if (value % 16 == 15) {
            bytes.append("\r\n");
        }
    }
    writeBytes(doc(QStringLiteral("bytes.asm")), bytes);
    // The settings are written before start, which replaces startGerman here so that the file can
    // be passed as an argument.
    writeGermanSettings();
    kx::TForm1& window = start({doc(QStringLiteral("bytes.asm"))});
    ASSERT_EQ(kx::fromPath(window.state().CurrentFile), doc(QStringLiteral("bytes.asm")));

    // What the commands read is what the file holds.
    QList<QByteArray> fileLines = bytes.chopped(2).split('\n');
    for (QByteArray& line : fileLines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
    }
    const std::vector<std::string> lines = window.editorLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(fileLines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Hex text keeps control characters readable in a failure message.
        EXPECT_EQ(QByteArray::fromStdString(lines[i]).toHex(' '),
                  fileLines[static_cast<int>(i)].toHex(' '))
            << "line " << i;
    }

    save();
    EXPECT_EQ(readBytes(doc(QStringLiteral("bytes.asm"))).toHex(' '), bytes.toHex(' '));
}

TEST_F(DocumentTest, CharactersWindows1252CannotHoldAreNotDroppedSilently) {
    struct Case {
        Answer answer;
        bool written;
    };
    for (const Case c : {Case{Answer::No, false}, Case{Answer::Yes, true}}) {
        SCOPED_TRACE(c.written ? "Yes" : "No");
        kx::TForm1& window = startGerman();
        type(QStringLiteral("; A"));
        typeCharacter(QStringLiteral("Ω"));
        typeCharacter(QStringLiteral("B"));
        prompter.expectSaveFile(saveDialog(doc(QStringLiteral("omega.asm"))));
        // Ω has no place in Windows-1252. The warning has to contain the character itself, and it
        // comes after the file name is chosen but before anything is written, so No leaves no
        // file.
        prompter.expectMessage(
            {QStringLiteral("Ω"), true, kWarning, Icon::Warning, Buttons::YesNo, c.answer});
        saveAs();
        prompter.verifyAllConsumed();

        EXPECT_EQ(QFile::exists(doc(QStringLiteral("omega.asm"))), c.written);
        if (c.written) {
            EXPECT_EQ(readBytes(doc(QStringLiteral("omega.asm"))), QByteArray("; A?B\r\n"));
            // Removing the file keeps a further pass from running into the overwrite question.
            QFile::remove(doc(QStringLiteral("omega.asm")));
        }
        EXPECT_EQ(window.state().DocumentSaved, c.written);
        EXPECT_EQ(window.state().CurrentFile.empty(), !c.written);
        // The editor keeps Ω even after Yes, when the file holds a question mark in its place.
        EXPECT_EQ(editorText(), QStringLiteral("; AΩB"));
    }
}

TEST_F(DocumentTest, ImageFileNamesAreNotWrittenAsTextWithoutACommandTable) {
    const ExpectMessage missing{kCommandFileMissing, false,       kError,
                                Icon::Error,         Buttons::Ok, Answer::Ok};
    // The table is removed before the window starts, because its absence is already reported at
    // startup. The message is therefore queued four times in this test: for the two starts, for
    // Save as and for Save.
    ASSERT_TRUE(QFile::remove(QDir(programDir()).filePath(QStringLiteral("Befehle1360.txt"))));
    // Save as with a name ending in ".sbx".
    prompter.expectMessage(missing);
    kx::TForm1& window = startGerman();
    type(QStringLiteral("10 PRINT 1"));
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("game.sbx"))));
    prompter.expectMessage(missing);
    saveAs();
    prompter.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("game.sbx"))));
    EXPECT_FALSE(window.state().DocumentSaved);

    // Save of a document whose file ends in ".SBX": its text stays as it was.
    prompter.expectMessage(missing);
    // The upper-case ending is recognised like ".sbx": Save is refused in the same way.
    startWithSource({QStringLiteral("10 PRINT 1")}, QStringLiteral("GAME.SBX"));
    type(QStringLiteral("X"));
    prompter.expectMessage(missing);
    save();
    // The typed X is missing on disk, so the refused Save did not touch the file, and the document
    // stays unsaved.
    EXPECT_EQ(readBytes(doc(QStringLiteral("GAME.SBX"))), QByteArray("10 PRINT 1\r\n"));
    EXPECT_FALSE(form().state().DocumentSaved);
}

} // namespace
} // namespace kxtest
