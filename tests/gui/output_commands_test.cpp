// The four file outputs of "Assemblieren zu...": the save dialog each one
// shows, the exact bytes written, the overwrite question, and what happens
// when the dialog is cancelled or the source does not assemble.

#include "app/status_bar.h"
#include "disasm/disassembler_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace kxtest {
namespace {

// Code 02 05 37 01 02 from 16384 to 16388.
const QStringList kProgram = {QStringLiteral("ORG 16384"), QStringLiteral("START: LIA 5"),
                              QStringLiteral("RTN"), QStringLiteral("TAB: DB 1 2")};

// One row per command. Four of the five tests loop over these rows, feeding title, suffix and
// action to the dialog script and holding the results against bytes and dism. The last two are
// separate because the binary file holds raw bytes while Dism lists the same code as decimal
// numbers.
struct OutputCase {
    const char* action; // menu entry or drop-down twin
    const char* title;  // the save dialog's title: the caption without "&"
    const char* suffix; // added to a name typed without one
    Qt::Key shortcut;   // Qt::Key_unknown: none
    QByteArray bytes;   // the file
    QStringList dism;   // Dism afterwards
};

// The program's five bytes in decimal, one per line of Dism: LIA 5 gives 2 and 5, RTN gives 55
// (hexadecimal 37), and DB 1 2 gives 1 and 2.
const QStringList kCodeList = {"2", "5", "55", "1", "2"};

// The two BtnAss rows repeat the expectations of the decimal and hexadecimal menu entries, so a
// twin that drifts from its menu entry fails. The last test takes row 0 by index, so the binary
// output has to stay first.
const OutputCase kOutputs[] = {
    {"Binrcode1", "Binärcode", "bin", Qt::Key_unknown, QByteArray("\x02\x05\x37\x01\x02", 5),
     kCodeList},
    {"Dezimalcode1", "Dezimalcode", "ml", Qt::Key_F9, "2\r\n5\r\n55\r\n1\r\n2\r\n", kCodeList},
    {"Hexadezimalcode1",
     "Hexadezimalcode",
     "txt",
     Qt::Key_unknown,
     "02\r\n05\r\n37\r\n01\r\n02\r\n",
     {"02", "05", "37", "01", "02"}},
    {"Basicinstaller1",
     "Basicinstaller",
     "bas",
     Qt::Key_F10,
     "10 FOR X=16384 TO 16388: READ Y: POKE X,Y: NEXT X: END\r\n20 DATA 2,5,55,1,2\r\n",
     {"10 FOR X=16384 TO 16388: READ Y: POKE X,Y: NEXT X: END", "20 DATA 2,5,55,1,2"}},
    {"BtnAssDez", "Dezimalcode", "ml", Qt::Key_unknown, "2\r\n5\r\n55\r\n1\r\n2\r\n", kCodeList},
    {"BtnAssHex",
     "Hexadezimalcode",
     "txt",
     Qt::Key_unknown,
     "02\r\n05\r\n37\r\n01\r\n02\r\n",
     {"02", "05", "37", "01", "02"}},
};

class OutputCommandsTest : public ShellTest {
protected:
    // The menu entry, or its short-cut when it has one.
    void run(const OutputCase& c) {
        // For a row with a short-cut the action itself is not triggered; its name then serves only
        // for the trace and the target file. The window is activated first because a window's
        // short-cut is matched only while that window is active.
        if (c.shortcut != Qt::Key_unknown) {
            activate();
            QTest::keyClick(form().Memo1, c.shortcut);
        } else {
            form().action(QString::fromLatin1(c.action))->trigger();
        }
    }
    ExpectFile dialog(const OutputCase& c, std::optional<QString> answer) {
        // The title is read as UTF-8 because of the umlaut in "Binärcode", which Latin-1 would
        // turn into two characters. An answer of std::nullopt plays the user cancelling.
        return {.title = QString::fromUtf8(c.title),
                .filter = kSaveFilter,
                .defaultSuffix = QString::fromLatin1(c.suffix),
                .answer = std::move(answer)};
    }
    // Marks Dism so that a later check can tell whether an output replaced it.
    void markDism() { form().disassembler()->setLines({QStringLiteral("earlier")}); }
};

TEST_F(OutputCommandsTest, EachOutputWritesItsExactBytes) {
    for (const OutputCase& c : kOutputs) {
        SCOPED_TRACE(c.action);
        startWithSource(kProgram);
        // The action is part of the file name, so no round meets a file from an earlier one. A
        // repeated name would bring up the overwrite question, which is not in the script here.
        const QString target = doc(QStringLiteral("out_") + QString::fromLatin1(c.action));
        prompter.expectSaveFile(dialog(c, target));
        run(c);
        prompter.verifyAllConsumed();

        EXPECT_EQ(readBytes(target), c.bytes);
        EXPECT_EQ(dismLines(), c.dism);
        // Writing an output is not an edit: the document must still count as saved afterwards.
        EXPECT_TRUE(form().state().DocumentSaved);
    }
}

TEST_F(OutputCommandsTest, ExistingFileIsReplacedOnlyAfterYes) {
    for (const OutputCase& c : kOutputs) {
        SCOPED_TRACE(c.action);
        startWithSource(kProgram);
        const QString target = doc(QStringLiteral("existing"));
        // The name is the same in each round, so the old content is written anew; otherwise the
        // second round would start from the first one's output.
        writeBytes(target, "old");
        markDism();
        prompter.expectSaveFile(dialog(c, target));
        // Answering No must leave both results alone: the file still reads "old" and Dism still
        // shows the marker.
        prompter.expectMessage(askOverwrite(Answer::No));
        run(c);
        prompter.verifyAllConsumed();
        EXPECT_EQ(readBytes(target), QByteArray("old"));
        EXPECT_EQ(dismLines(), QStringList{QStringLiteral("earlier")});

        // The same command runs again on the untouched state, now with Yes. For the binary row the
        // three bytes of "old" give way to the five bytes of the program.
        prompter.expectSaveFile(dialog(c, target));
        prompter.expectMessage(askOverwrite(Answer::Yes));
        run(c);
        prompter.verifyAllConsumed();
        EXPECT_EQ(readBytes(target), c.bytes);
    }
}

TEST_F(OutputCommandsTest, CancelledDialogDoesNotAssemble) {
    for (const OutputCase& c : kOutputs) {
        SCOPED_TRACE(c.action);
        // Assembling this would report an error, which the script does not allow.
        startWithSource({QStringLiteral("ORG 16384"), QStringLiteral("FOO 3")});
        markDism();
        // The hint is read before the command so that the comparison at the end shows a cancelled
        // dialog leaves the status bar alone too.
        const QString hint = panel(1);
        prompter.expectSaveFile(dialog(c, std::nullopt));
        run(c);
        prompter.verifyAllConsumed();
        EXPECT_EQ(dismLines(), QStringList{QStringLiteral("earlier")});
        EXPECT_EQ(panel(1), hint);
    }
}

TEST_F(OutputCommandsTest, SourceThatDoesNotAssembleWritesNothing) {
    for (const OutputCase& c : kOutputs) {
        SCOPED_TRACE(c.action);
        startWithSource({QStringLiteral("ORG 16384"), QStringLiteral("FOO 3")});
        markDism();
        const QString target = doc(QStringLiteral("never"));
        prompter.expectSaveFile(dialog(c, target));
        // The dialog is answered before the source is assembled, so its expectation is queued
        // first. Lines count from 0 here: "FOO 3" is the second line, and both the message and the
        // cursor's block number say 1.
        prompter.expectMessage({QStringLiteral("Error 5 in line 1: FOO 3"), true,
                                QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
        run(c);
        prompter.verifyAllConsumed();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(dismLines(), QStringList{QStringLiteral("earlier")});
        EXPECT_EQ(form().Memo1->textCursor().blockNumber(), 1);
    }
}

TEST_F(OutputCommandsTest, FileThatCannotBeWrittenIsReportedByName) {
    startWithSource(kProgram);
    // The folder is not created, so the file cannot be opened for writing. The message has to name
    // code.bin.
    const QString target = doc(QStringLiteral("no_such_folder/code.bin"));
    prompter.expectSaveFile(dialog(kOutputs[0], target));
    prompter.expectMessage(errorNaming(QStringLiteral("code.bin")));
    run(kOutputs[0]);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
} // namespace kxtest
