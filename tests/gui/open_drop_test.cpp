// Opening documents: the open dialog with the unsaved-changes question, the
// text-or-image test on the first bytes, the editing mode from the file's
// extension, unreadable files, and files dropped on the window.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

namespace kxtest {
namespace {

// Serves twice in the test of the first bytes: for the message at start-up and for the one that
// shows a file was taken for an image.
const ExpectMessage kImageNeedsCommandTable{kCommandFileMissing, false,       kError,
                                            Icon::Error,         Buttons::Ok, Answer::Ok};

class OpenDropTest : public ShellTest {
protected:
    // Opens by the keyboard shortcut, so the window has to be active first. The answers to the
    // dialogs must already be queued in the prompter, because they are used up while the key is
    // handled.
    void open() {
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_O, Qt::ControlModifier);
    }
    QString currentFile() { return kx::fromPath(form().state().CurrentFile); }
    QString absolute(const QString& name) { return QFileInfo(doc(name)).absoluteFilePath(); }

    // Sends a drop of these files to `target` as the desktop would.
    void drop(QWidget* target, const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& file : files) {
            urls << QUrl::fromLocalFile(file);
        }
        // The events only point to this object. That is enough, as sendEvent returns after the
        // event has been handled and both are sent before the function ends.
        QMimeData data;
        data.setUrls(urls);
        const QPointF point(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A desktop delivers a drop only where the drag was accepted on entering, so the drop
        // below would mean little without this.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
    }
};

struct ContentCase {
    const char* name;
    // A byte array and not a plain string, as the content may hold zero bytes. Such a case has to
    // give its length, or the text would end at the zero.
    QByteArray bytes;
    bool image;
    QString text; // the editor afterwards, for text
};

// The index counts from 0 and must be below length: index 16 is the 17th byte, the last one that
// decides, and index 17 is the first that does not. The filling of A is plain text, so only the
// one byte can make a difference.
QByteArray withByteAt(int index, char byte, int length) {
    QByteArray bytes(length, 'A');
    bytes[index] = byte;
    return bytes;
}

TEST_F(OpenDropTest, FirstSeventeenBytesDecideBetweenTextAndImage) {
    const ContentCase cases[] = {
        {"FF as 10th byte", withByteAt(9, '\xFF', 30), true, {}},
        {"00 as 18th byte", QByteArray("ORG 100\r\nLIA 5\r\nRT\0N", 20), false,
         QStringLiteral("ORG 100\nLIA 5\nRT")},
        {"FE as 17th byte", withByteAt(16, '\xFE', 20), true, {}},
        {"FF as 18th byte", withByteAt(17, '\xFF', 18), false,
         QStringLiteral("AAAAAAAAAAAAAAAAAÿ")},
        {"ABC CR LF", "ABC\r\n", false, QStringLiteral("ABC")},
        {"one zero byte", QByteArray(1, '\0'), true, {}},
        {"CR and LF line ends", "ONE\rTWO\nTHREE\r\n", false, QStringLiteral("ONE\nTWO\nTHREE")},
        {"Windows-1252 letters", "; \xE4\xF6\xFC \x80", false, QStringLiteral("; äöü €")},
        {"empty file", "", false, QString()},
    };
    // Without the model's command table an image cannot be read; start-up
    // says so first.
    ASSERT_TRUE(QFile::remove(QDir(programDir()).filePath(QStringLiteral("Befehle1360.txt"))));
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the program starts, since the first message comes during start-up.
        prompter.expectMessage(kImageNeedsCommandTable);
        startWithSource({QStringLiteral("KEEP")});
        const QString file = doc(QStringLiteral("case.asm"));
        writeBytes(file, c.bytes);
        if (c.image) {
            prompter.expectOpenFile(openDialog(file));
            prompter.expectMessage(kImageNeedsCommandTable);
            open();
            // The message about the command table shows that the bytes were taken for an image. As
            // it cannot be read, the document from before stays, with its name and its saved
            // state.
            EXPECT_EQ(editorText(), QStringLiteral("KEEP"));
            EXPECT_EQ(currentFile(), absolute(QStringLiteral("prog.asm")));
            EXPECT_TRUE(form().state().DocumentSaved);
        } else {
            prompter.expectOpenFile(openDialog(file));
            open();
            // Only the beginning is compared. For the empty file there is nothing to compare, and
            // the file name and title below show that it was opened.
            EXPECT_TRUE(editorText().startsWith(c.text)) << editorText().toStdString();
            EXPECT_EQ(currentFile(), absolute(QStringLiteral("case.asm")));
            EXPECT_EQ(form().windowTitle(), QStringLiteral("case.asm - Kestrelix"));
            EXPECT_TRUE(form().state().DocumentSaved);
            EXPECT_EQ(panel(4), QString());
        }
        prompter.verifyAllConsumed();
    }
}

TEST_F(OpenDropTest, OpenedFileReportsItsSizeAndBecomesTheDialogsPlace) {
    kx::TForm1& window = startGerman();
    // A folder of its own, so that the places checked below differ from the folder the program
    // started with.
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("work"))));
    writeBytes(doc(QStringLiteral("work/size.asm")), "ORG 100\nRTN\n");
    prompter.expectOpenFile(openDialog(doc(QStringLiteral("work/size.asm"))));
    open();

    EXPECT_EQ(panel(1), QStringLiteral("12 bytes")); // 7 + 2 + 3: the line break counts two
    // The Enter that closed the dialog is released over the editor: the size stays.
    QTest::keyRelease(window.Memo1, Qt::Key_Return);
    EXPECT_EQ(panel(1), QStringLiteral("12 bytes"));
    EXPECT_EQ(window.openDialogPlace().folder, absolute(QStringLiteral("work")));
    EXPECT_EQ(window.openDialogPlace().fileName, QStringLiteral("size.asm"));
    // The save dialog follows to the same folder, although only the open dialog was used.
    EXPECT_EQ(window.saveDialogPlace().folder, absolute(QStringLiteral("work")));
}

TEST_F(OpenDropTest, ExtensionChoosesTheEditingMode) {
    struct Case {
        const char* file;
        bool assembler;
    };
    // The cases mix upper and lower case, as in PROG.BAS and b.Prg, because the extension counts
    // however it is written. bas, sub, prg and sbx lead to BASIC, the others here to assembler.
    const Case cases[] = {{"PROG.BAS", false}, {"prog.txt", true}, {"x.PCA", true},
                          {"a.sub", false},    {"b.Prg", false},   {"c.sbx", false},
                          {"d.lng", true},     {"e.asm", true}};
    kx::TForm1& window = startGerman();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Start from the other mode, so the check shows a change.
        window
            .action(c.assembler ? QStringLiteral("BASICModus1") : QStringLiteral("AssemblerModus1"))
            ->trigger();
        // Every file has the same content, so only its name can decide the mode.
        writeBytes(doc(QString::fromLatin1(c.file)), "10 REM\r\n");
        prompter.expectOpenFile(openDialog(doc(QString::fromLatin1(c.file))));
        open();
        prompter.verifyAllConsumed();
        EXPECT_EQ(window.assemblerModeChecked(), c.assembler);
        // The two menu entries exclude each other: when one mode is on, the other entry must not
        // stay checked.
        EXPECT_EQ(window.action(QStringLiteral("BASICModus1"))->isChecked(), !c.assembler);
    }
    // A new document keeps the mode.
    window.action(QStringLiteral("BASICModus1"))->trigger();
    activate();
    QTest::keyClick(window.Memo1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(window.assemblerModeChecked());
}

TEST_F(OpenDropTest, OpenWithUnsavedChangesAsksFirst) {
    struct Case {
        Answer answer;
        bool opened;
        QByteArray oldFile; // prog.asm afterwards
    };
    // Cancel keeps the typed text and opens nothing, No drops it, and Yes first writes it to the
    // old file, which is why only that row ends with the X on disk.
    const Case cases[] = {{Answer::Cancel, false, "RTN\r\n"},
                          {Answer::No, true, "RTN\r\n"},
                          {Answer::Yes, true, "XRTN\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        startWithSource({QStringLiteral("RTN")});
        writeBytes(doc(QStringLiteral("next.asm")), "NEXT\r\n");
        type(QStringLiteral("X"));
        prompter.expectMessage(askSaveNow(c.answer));
        // After Cancel the file dialog does not come up, so no choice is queued for it.
        if (c.opened) {
            prompter.expectOpenFile(openDialog(doc(QStringLiteral("next.asm"))));
        }
        open();
        prompter.verifyAllConsumed();

        EXPECT_EQ(editorText(), c.opened ? QStringLiteral("NEXT") : QStringLiteral("XRTN"));
        // After Cancel the typed X is still unsaved; in the other two cases the newly opened file
        // counts as saved.
        EXPECT_EQ(form().state().DocumentSaved, c.opened);
        EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))), c.oldFile);
    }
}

TEST_F(OpenDropTest, FileThatCannotBeReadIsReportedByNameAndChangesNothing) {
    // Two ways to fail: a name that exists but is a folder, and a name that does not exist.
    const char* const unreadable[] = {"a_folder.asm", "missing.asm"};
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("a_folder.asm"))));
    for (const char* name : unreadable) {
        SCOPED_TRACE(name);
        startWithSource({QStringLiteral("KEEP")});
        prompter.expectOpenFile(openDialog(doc(QString::fromLatin1(name))));
        prompter.expectMessage(errorNaming(QString::fromLatin1(name)));
        open();
        prompter.verifyAllConsumed();
        EXPECT_EQ(editorText(), QStringLiteral("KEEP"));
        EXPECT_EQ(currentFile(), absolute(QStringLiteral("prog.asm")));
    }
}

TEST_F(OpenDropTest, DroppingFilesOpensOnlyTheFirst) {
    kx::TForm1& window = startGerman();
    const QStringList files = {doc(QStringLiteral("one.bas")), doc(QStringLiteral("two.asm")),
                               doc(QStringLiteral("three.asm"))};
    writeBytes(files[0], "10 PRINT 1\r\n");
    writeBytes(files[1], "TWO\r\n");
    writeBytes(files[2], "THREE\r\n");
    drop(&window, files);

    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT 1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("one.bas - Kestrelix"));
    // A dropped file sets the mode by its extension, just as one from the dialog does.
    EXPECT_FALSE(window.assemblerModeChecked());
    EXPECT_TRUE(window.state().DocumentSaved);
}

TEST_F(OpenDropTest, FileDroppedOnTheEditorIsOpenedNotPasted) {
    kx::TForm1& window = startGerman();
    writeBytes(doc(QStringLiteral("dropped.asm")), "RTN\r\n");
    // The viewport is the part of the editor that lies under the mouse and gets the drop. Left to
    // itself, a text editor would insert the dropped data as text.
    drop(window.Memo1->viewport(), {doc(QStringLiteral("dropped.asm"))});

    EXPECT_EQ(editorText(), QStringLiteral("RTN"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("dropped.asm - Kestrelix"));
}

TEST_F(OpenDropTest, DropWithUnsavedChangesAsksFirst) {
    struct Case {
        Answer answer;
        bool opened;
    };
    for (const Case c : {Case{Answer::Cancel, false}, Case{Answer::No, true}}) {
        SCOPED_TRACE(c.opened ? "No" : "Cancel");
        // Each round starts the program again, so the text typed in the round before is gone.
        kx::TForm1& window = startGerman();
        writeBytes(doc(QStringLiteral("dropped.asm")), "RTN\r\n");
        type(QStringLiteral("MINE"));
        prompter.expectMessage(askSaveNow(c.answer));
        drop(&window, {doc(QStringLiteral("dropped.asm"))});
        prompter.verifyAllConsumed();
        EXPECT_EQ(editorText(), c.opened ? QStringLiteral("RTN") : QStringLiteral("MINE"));
        EXPECT_EQ(window.state().DocumentSaved, c.opened);
    }
}

TEST_F(OpenDropTest, DroppedNameOfNoFileOpensNothing) {
    kx::TForm1& window = startWithSource({QStringLiteral("KEEP")});
    // gone.asm is never written. Unlike the missing file chosen in the dialog, no message is
    // queued for it here.
    drop(&window, {doc(QStringLiteral("gone.asm")), doc(QStringLiteral("prog.asm"))});
    EXPECT_EQ(editorText(), QStringLiteral("KEEP"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("prog.asm - Kestrelix"));
}

} // namespace
} // namespace kxtest
