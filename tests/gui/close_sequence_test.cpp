// Closing the main window: unsaved changes are asked about, and the window
// stays open when the user cancels or the document could not be saved.

#include "app/status_bar.h"
#include "shell_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace kxtest {
namespace {

// Brings a window into a known state, queues the answers to the questions that closing asks,
// closes it and looks at what is left. The results are read from the window's visibility, the
// document's bytes on disk and the settings file. The settings start out as exactly these bytes,
// so any difference later means that the closing ran to its end.
const QByteArray kGermanSettings = "[Kestrelix]\r\nSprache=Deutsch.lng\r\n";

class CloseSequenceTest : public ShellTest {
protected:
    // The settings are written only when the window really closes.
    bool settingsWritten() { return readBytes(settingsPath()) != kGermanSettings; }
};

TEST_F(CloseSequenceTest, SavedDocumentClosesWithoutAskingAndWritesTheSettings) {
    kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
    // settingsWritten compares with the same bytes, so this also confirms the starting point the
    // other tests rely on.
    ASSERT_EQ(readBytes(settingsPath()), kGermanSettings);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // The line breaks on both sides make this match a whole line, so a value such as 10 would not
    // pass for 1.
    EXPECT_TRUE(readBytes(settingsPath()).contains("\r\nAssemblermodus=1\r\n"));
}

TEST_F(CloseSequenceTest, EndMenuEntryRunsTheSameSequence) {
    kx::TForm1& window = startGerman();
    type(QStringLiteral("RTN"));
    // Cancel leaves the document unsaved and the window open, so the second Ende1 must ask the
    // same question again.
    prompter.expectMessage(askSaveNow(Answer::Cancel));
    window.action(QStringLiteral("Ende1"))->trigger();
    EXPECT_TRUE(window.isVisible());

    prompter.expectMessage(askSaveNow(Answer::No));
    window.action(QStringLiteral("Ende1"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CloseSequenceTest, CancelKeepsTheWindowOpen) {
    kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
    type(QStringLiteral("X"));
    prompter.expectMessage(askSaveNow(Answer::Cancel));

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.state().DocumentSaved);
    EXPECT_FALSE(settingsWritten());
    // The typed X exists only in the editor; the file still holds what the start wrote.
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))), QByteArray("RTN\r\n"));
}

TEST_F(CloseSequenceTest, NoClosesWithoutSaving) {
    kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
    type(QStringLiteral("X"));
    prompter.expectMessage(askSaveNow(Answer::No));

    EXPECT_TRUE(window.close());
    // Unlike after Cancel the window is gone, but the file is just as untouched.
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))), QByteArray("RTN\r\n"));
    EXPECT_TRUE(settingsWritten());
}

TEST_F(CloseSequenceTest, YesSavesTheCurrentFileThenCloses) {
    kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
    type(QStringLiteral("X"));
    prompter.expectMessage(askSaveNow(Answer::Yes));

    EXPECT_TRUE(window.close());
    // The caret stands at the start of a freshly loaded file, so the X lands in front of RTN.
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))), QByteArray("XRTN\r\n"));
    EXPECT_TRUE(settingsWritten());
}

TEST_F(CloseSequenceTest, YesOnANewDocumentAsksForANameThenCloses) {
    kx::TForm1& window = startGerman();
    type(QStringLiteral("RTN"));
    prompter.expectMessage(askSaveNow(Answer::Yes));
    // A new document has no file yet, so Yes leads on to the save dialog. The two expectations are
    // queued in the order in which they come up.
    prompter.expectSaveFile(saveDialog(doc(QStringLiteral("named.asm"))));

    EXPECT_TRUE(window.close());
    // RTN was typed without a line break; saving ends the line with CR LF.
    EXPECT_EQ(readBytes(doc(QStringLiteral("named.asm"))), QByteArray("RTN\r\n"));
}

TEST_F(CloseSequenceTest, YesThenCancelledSaveDialogKeepsTheWindowOpen) {
    kx::TForm1& window = startGerman();
    type(QStringLiteral("RTN"));
    prompter.expectMessage(askSaveNow(Answer::Yes));
    // An empty answer stands for a cancelled dialog. Without a name nothing is saved, and the Yes
    // given before must not close the window regardless.
    prompter.expectSaveFile(saveDialog(std::nullopt));

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.state().DocumentSaved);
    EXPECT_FALSE(settingsWritten());
}

TEST_F(CloseSequenceTest, YesThenFailingSaveKeepsTheWindowOpen) {
    // The file gets a directory of its own, so that the directory can be removed without taking
    // the settings along.
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("gone"))));
    writeBytes(doc(QStringLiteral("gone/prog.asm")), "RTN\r\n");
    writeGermanSettings();
    kx::TForm1& window = start({doc(QStringLiteral("gone/prog.asm"))});
    type(QStringLiteral("X"));
    // This has to happen after the start, which still needs to load the file. Saving then fails
    // because the target directory no longer exists, and the error follows the question as a
    // second message.
    ASSERT_TRUE(QDir(doc(QStringLiteral("gone"))).removeRecursively());
    prompter.expectMessage(askSaveNow(Answer::Yes));
    prompter.expectMessage(errorNaming(QStringLiteral("prog.asm")));

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.state().DocumentSaved);
    EXPECT_EQ(panel(4), kModified);
    EXPECT_FALSE(settingsWritten());
}

TEST_F(CloseSequenceTest, YesThenRefusedUnmappableCharactersKeepsTheWindowOpen) {
    kx::TForm1& window = startWithSource({QStringLiteral("RTN")});
    // The character has no place in the file's character set, so Yes is followed by a warning that
    // names it. Answering No there refuses the save, which must stop the closing too.
    typeCharacter(QStringLiteral("Ω"));
    prompter.expectMessage(askSaveNow(Answer::Yes));
    prompter.expectMessage(
        {QStringLiteral("Ω"), true, kWarning, Icon::Warning, Buttons::YesNo, Answer::No});

    EXPECT_FALSE(window.close());
    EXPECT_EQ(readBytes(doc(QStringLiteral("prog.asm"))), QByteArray("RTN\r\n"));
}

} // namespace
} // namespace kxtest
