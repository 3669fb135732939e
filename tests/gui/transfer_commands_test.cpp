// The serial transfer as the user drives it, against a pseudo-terminal pair
// in place of the cable: what the pocket computer's end receives, what the
// program receives from it, the lock, the stop command, the stall question,
// a port that cannot be opened and one that goes away.

#include "app/status_bar.h"
#include "assembler/report_window.h"
#include "disasm/disassembler_window.h"
#include "editor/color_memo.h"
#include "pty_pair.h"
#include "serial/send_session.h"
#include "shell_fixture.h"
#include "transfer/transfer_commands.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTextCursor>
#include <chrono>

namespace kxtest {
namespace {

using namespace std::chrono_literals;

// Reads at the pocket computer's end while the program's event loop runs.
std::string readPumping(PtyPair& pty, std::size_t count, int milliseconds = 5000) {
    // Collects until at least count bytes are there or the time is up, and then returns what it
    // has. A short result is not reported here; the caller's comparison with the expected bytes
    // fails instead.
    std::string bytes;
    QDeadlineTimer deadline(milliseconds);
    while (bytes.size() < count && !deadline.hasExpired()) {
        // The send runs on the same event loop as the test, so a blocking read here would wait for
        // bytes that nobody gets to write. The 5 ms limit on a pass keeps the pocket computer's
        // end being emptied in between.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bytes += pty.readAvailable();
    }
    return bytes;
}

// Status texts as the German interface shows them, so the tests comparing with them start the
// window in German.
const QString kFileSent = QStringLiteral("Datei gesendet!");
const QString kFileStored = QStringLiteral("Datei gespeichert!");

// Joins the program window of ShellTest to a pseudo-terminal pair. A test triggers a menu entry,
// plays the pocket computer through pty, and runs the event loop until the transfer ends before it
// looks at the bytes, the status panels and the lock.
class TransferTest : public ShellTest {
protected:
    // Starts the window itself and then points its link settings at the pty's device. It therefore
    // cannot follow startWithSource; a test that needs a loaded file fills in the link settings by
    // hand.
    kx::TForm1& startWithLink(const std::string& crtyp = "C", bool autoEndCode = false) {
        kx::TForm1& window = startGerman();
        kx::LinkSettings& link = window.state().Link;
        link.Device = pty.device();
        link.Crtyp = crtyp;
        link.Autoendcode = autoEndCode;
        // Set before a transfer is started, so that the sessions of the test run with these times
        // and not with the program's own.
        transfer().setSessionTiming(300ms, 40ms);
        return window;
    }
    kx::TransferCommands& transfer() { return form().transfer(); }
    QAction* entry(const char* name) { return form().action(QString::fromLatin1(name)); }
    // Marks the text as saved after putting it in, because setting the text counts as a change.
    // The document then starts out without unsaved work, whatever the command under test does with
    // it.
    void setEditorText(const QString& text) {
        form().Memo1->setPlainText(text);
        form().setDocumentSaved(true);
    }
    // Runs the event loop without the pauses of QTest::qWaitFor, which would
    // let only one byte go per pause.
    bool waitIdle(int milliseconds = 5000) {
        QDeadlineTimer deadline(milliseconds);
        while (transfer().transferRunning() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Asks the transfer again and not the deadline: a transfer that finishes in the very last
        // pass still counts as ended. False means that it was still running when the time was up.
        return !transfer().transferRunning();
    }
    // Every entry and button the lock covers has this state.
    void expectLocked(bool locked) {
        // The names come from the program's own list, so an entry added to the lock is checked
        // here without a change to the test.
        for (const QString& name : kx::TransferCommands::lockedNames()) {
            SCOPED_TRACE(name.toStdString());
            // Guards the dereference below. A fatal assertion in a helper leaves only the helper:
            // the test is marked as failed but goes on after the call.
            ASSERT_NE(form().action(name), nullptr);
            EXPECT_EQ(form().action(name)->isEnabled(), !locked);
        }
        // The report window's button is a widget and not one of the named actions, so it needs a
        // check of its own.
        EXPECT_EQ(form().reportForm()->sendButton->isEnabled(), !locked);
    }

    // GoogleTest builds a new fixture object for each test, so bytes left over in one test cannot
    // turn up in the next. As a member of the derived class the pair is destroyed before the
    // members of ShellTest.
    PtyPair pty;
};

TEST_F(TransferTest, SendsTheEditorTextUnderEveryLineEnd) {
    struct Case {
        const char* crtyp;
        std::string expected;
    };
    // The editor holds plain \n, and the setting decides what replaces it. "I" goes out as CR LF
    // here, although the connection test below sends no line end at all for it.
    const Case cases[] = {
        {"C", "A\rB\r"}, {"L", "A\nB\n"}, {"F", "A\r\nB\r\n"}, {"I", "A\r\nB\r\n"}};
    ASSERT_FALSE(pty.device().empty());
    startWithLink();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crtyp);
        // The window is started once and the setting changed between the sends, so this also shows
        // that a send reads the line end when it begins and keeps none from the send before.
        form().state().Link.Crtyp = c.crtyp;
        setEditorText(QStringLiteral("A\nB\n"));
        entry("Fenstersenden1")->trigger();
        // No event loop has run since the trigger, so the transfer is certain to be still under
        // way. The status, the stop entry and the lock must be right at this point, before the
        // bytes are pumped out.
        EXPECT_TRUE(transfer().transferRunning());
        EXPECT_EQ(panel(1), QStringLiteral("Sende"));
        EXPECT_TRUE(entry("Stopp1")->isVisible());
        expectLocked(true);
        const std::string got = readPumping(pty, c.expected.size());
        ASSERT_TRUE(waitIdle());
        // readPumping stops once the expected number of bytes is there. Reading again after the
        // transfer has ended catches surplus ones, such as a doubled line end, which would
        // otherwise go unnoticed.
        EXPECT_EQ(got + pty.readAvailable(), c.expected);
        EXPECT_EQ(panel(1), kFileSent);
        EXPECT_FALSE(entry("Stopp1")->isVisible());
        expectLocked(false);
        EXPECT_EQ(form().windowTitle(), QStringLiteral("Kestrelix"));
    }
    prompter.verifyAllConsumed();
}

// A loaded file's closing line end is not shown in the editor; the last line
// still goes out with its line end, or the pocket computer would not take it.
TEST_F(TransferTest, LastLineOfALoadedFileGoesOutWithItsLineEnd) {
    ASSERT_FALSE(pty.device().empty());
    startWithSource({QStringLiteral("10 A"), QStringLiteral("20 B")}, QStringLiteral("prog.bas"));
    // startWithSource has already started the window, so the link is set directly in its state.
    // The session times stay as the program has them.
    form().state().Link.Device = pty.device();
    form().state().Link.Crtyp = "C";
    entry("Fenstersenden1")->trigger();
    // Two lines of four characters with one CR each make 10 bytes; without the closing line end
    // there would be 9 and the read would run into its time limit.
    const std::string got = readPumping(pty, 10);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(got + pty.readAvailable(), "10 A\r20 B\r");
}

TEST_F(TransferTest, SendsASelectionWithTheEndCode) {
    ASSERT_FALSE(pty.device().empty());
    // The second argument turns on the automatic end code, which the other tests leave off.
    startWithLink("C", true);
    setEditorText(QStringLiteral("10 PRINT 1\n20 END\n"));
    QTextCursor cursor = form().Memo1->textCursor();
    cursor.setPosition(11); // the second line, its line end included
    // "10 PRINT 1" and its line end take positions 0 to 10, so the second line starts at 11. "20
    // END" and its line end are 7 characters, which puts the end of the selection at 18.
    cursor.setPosition(18, QTextCursor::KeepAnchor);
    form().Memo1->setTextCursor(cursor);
    entry("Fenstersenden1")->trigger();
    // Six characters, the CR and the end code 0x1A make 8 bytes. The end code comes once, after
    // the line end, and nothing of the unselected first line may precede it.
    const std::string got = readPumping(pty, 8);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(got + pty.readAvailable(), std::string("20 END\r\x1a"));
}

TEST_F(TransferTest, SendsAFileAndACodeListFile) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("C");
    // CR LF and a bare LF are mixed on purpose: both must arrive as the single CR of the setting.
    writeBytes(doc(QStringLiteral("prog.bas")), "10 A\r\n20 B\n");
    // In a .ML file the comment from the semicolon on is dropped together with the blank before
    // it. The last line has no line end in the file and gets none on the cable, so "12\r34" is
    // expected.
    writeBytes(doc(QStringLiteral("code.ML")), "12 ;x\r\n34");
    struct Case {
        const char* name;
        std::string expected;
        QString status;
    };
    const Case cases[] = {{"prog.bas", "10 A\r20 B\r", QStringLiteral("Sende prog.bas")},
                          {"code.ML", "12\r34", QStringLiteral("Sende code.ML")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer must be queued before the trigger, because the dialog opens and is answered
        // while the trigger is still running.
        prompter.expectOpenFile({.answer = doc(QString::fromLatin1(c.name))});
        entry("Dateisenden1")->trigger();
        // The status names the file without its folder, unlike a send from the editor, which shows
        // just "Sende".
        EXPECT_EQ(panel(1), c.status);
        const std::string got = readPumping(pty, c.expected.size());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(got + pty.readAvailable(), c.expected);
        EXPECT_EQ(panel(1), kFileSent);
    }
    prompter.verifyAllConsumed();
}

TEST_F(TransferTest, UnreadableSendFileIsToldAndLocksNothing) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink();
    // A folder passes the existence check but cannot be read as a file.
    const QString folder = doc(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The prompter plays its script in order: first the dialog that hands over the folder, then
    // the error that names it.
    prompter.expectOpenFile({.answer = folder});
    prompter.expectMessage(errorNaming(QStringLiteral("folder")));
    entry("Dateisenden1")->trigger();
    prompter.verifyAllConsumed();
    // The file is read before the lock takes hold, or the lock is taken back at once. A port that
    // cannot be opened behaves differently: there the lock stays until Esc.
    EXPECT_FALSE(transfer().transferRunning());
    expectLocked(false);
}

TEST_F(TransferTest, ReportWindowSendsTheCodeListAndCloses) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("C");
    // The code list is taken from the disassembler window and not from the report text. It goes
    // out as it stands, with address and commas; only the line end is converted, which gives 12
    // bytes.
    form().disassembler()->Dism->setPlainText(QStringLiteral("&4000: 2, 3\n"));
    form().reportForm()->showReport(QStringLiteral("report"), &form());
    ASSERT_TRUE(form().reportForm()->sendButton->isEnabled());
    form().reportForm()->sendButton->click();
    const std::string got = readPumping(pty, 12);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(got + pty.readAvailable(), "&4000: 2, 3\r");
    EXPECT_FALSE(form().reportForm()->isVisible());
}

TEST_F(TransferTest, EscapeStopsASendAndSaysHowFarItCame) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("C");
    form().state().Link.CTS = false; // a half-second-like pause after each line keeps it running
    setEditorText(QString(QStringLiteral("10 PRINT\n")).repeated(50));
    entry("Fenstersenden1")->trigger();
    // "10 PRINT" and its CR are 9 bytes, so one whole line has gone out before Esc is pressed and
    // the stop hits a send in progress.
    readPumping(pty, 9);
    // The key is meant for the program's window, so that window is made the active one first.
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_Escape);
    // The lock and the stop entry are checked before the event loop is run again: Esc gives the
    // commands back at once. The closing status is looked at only after waitIdle.
    expectLocked(false);
    EXPECT_FALSE(entry("Stopp1")->isVisible());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(panel(1).startsWith(QStringLiteral("Senden abgebrochen:")))
        << panel(1).toStdString();
    // 50 lines of 8 characters and a line end counting two.
    EXPECT_TRUE(panel(1).contains(QStringLiteral("von 500 Bytes"))) << panel(1).toStdString();
    EXPECT_LT(pty.readAvailable().size(), 500u);
}

TEST_F(TransferTest, StallQuestionStopsTheSendOnYes) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("I");
    // The other end reads nothing: its buffer fills and no byte can leave.
    setEditorText(QString(200000, QLatin1Char('x')));
    // Two questions are scripted to show both answers. No lets the send go on waiting, so the
    // stall is noticed again and the same question returns; Yes then ends it.
    prompter.expectMessage(
        {QStringLiteral("Der Pocket Computer ist nicht empfangsbereit! Sendevorgang abbrechen?"),
         false, kWarning, Icon::Warning, Buttons::YesNo, Answer::No});
    prompter.expectMessage({QStringLiteral("Der Pocket Computer ist nicht empfangsbereit! "
                                           "Sendevorgang abbrechen?"),
                            false, kWarning, Icon::Warning, Buttons::YesNo, Answer::Yes});
    entry("Fenstersenden1")->trigger();
    // Longer than the usual limit, because two stalls have to run their full time before the send
    // can end.
    ASSERT_TRUE(waitIdle(15000));
    prompter.verifyAllConsumed();
    EXPECT_TRUE(panel(1).startsWith(QStringLiteral("Senden abgebrochen:")));
    expectLocked(false);
}

TEST_F(TransferTest, ReceivesIntoAFileUnderItsLineEnd) {
    struct Case {
        const char* crtyp;
        std::string expected;
    };
    // The pocket computer ends its line with CR in all four cases. "F" adds an LF, "L" drops the
    // CR without putting anything in its place, and "C" and "I" store the bytes unchanged.
    const Case cases[] = {
        {"C", "10 END\r"}, {"F", "10 END\r\n"}, {"L", "10 END"}, {"I", "10 END\r"}};
    ASSERT_FALSE(pty.device().empty());
    startWithLink();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crtyp);
        form().state().Link.Crtyp = c.crtyp;
        // A file name of its own for each case, so that the file does not exist yet and no
        // question about overwriting comes up.
        const QString target = doc(QStringLiteral("in_%1.bas").arg(QLatin1String(c.crtyp)));
        prompter.expectSaveFile({.answer = target});
        entry("Dateiempfangen2")->trigger();
        ASSERT_TRUE(transfer().receiving());
        EXPECT_EQ(panel(2), QStringLiteral("0"));
        EXPECT_EQ(form().windowTitle(), QStringLiteral("0 Bytes - Kestrelix"));
        pty.writeMaster("10 END\r");
        // The panel counts the bytes that came in, not those written: it shows 7 for "10 END" and
        // CR, while the file holds 8 bytes under "F" and 6 under "L".
        ASSERT_TRUE(QTest::qWaitFor([this] { return panel(2) == QStringLiteral("7"); }));
        EXPECT_EQ(form().windowTitle(), QStringLiteral("7 Bytes - Kestrelix"));
        // The bytes are on disk while the reception still runs.
        EXPECT_EQ(readBytes(target).toStdString(), c.expected);
        // Stopping takes effect within the call, so the status can be compared without waiting.
        // The second look at the file shows that closing it adds nothing.
        transfer().Stopp1Click();
        EXPECT_EQ(panel(1), kFileStored);
        EXPECT_EQ(readBytes(target).toStdString(), c.expected);
        expectLocked(false);
    }
    prompter.verifyAllConsumed();
}

TEST_F(TransferTest, ReceivingIntoTheEditorReplacesTheSelectionAndKeepsItSelected) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("C");
    setEditorText(QStringLiteral("AAA\nOLD\nZZZ"));
    QTextCursor cursor = form().Memo1->textCursor();
    // "AAA" and its line end fill positions 0 to 3, so the selection from 4 to 7 is exactly "OLD".
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    form().Memo1->setTextCursor(cursor);
    entry("Insfensterempfangen1")->trigger();
    // While the editor receives, the line end setting is switched to "E". The user's own value
    // must come back when the reception ends, which is checked after Esc.
    EXPECT_EQ(form().state().Link.Crtyp, "E");
    pty.writeMaster("NEW\rX");
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel(2) == QStringLiteral("5"); }));
    EXPECT_EQ(editorText(), QStringLiteral("AAA\nNEW\nX\nZZZ"));
    // selectedText() gives a paragraph break as U+2029 and not as \n. The selection has grown with
    // the text: three characters were replaced by five, and these five are now selected.
    EXPECT_EQ(form().Memo1->textCursor().selectedText(), QStringLiteral("NEW\u2029X"));
    QTest::keyClick(form().Memo1, Qt::Key_Escape);
    EXPECT_FALSE(transfer().receiving());
    EXPECT_EQ(form().state().Link.Crtyp, "C");
    // Nothing was saved: the status tells what came instead.
    EXPECT_EQ(panel(1), QStringLiteral("Empfang beendet: 5 Bytes empfangen."));
}

TEST_F(TransferTest, ReceivingIntoTheEditorWithoutSelectionAppends) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("F");
    setEditorText(QStringLiteral("old text"));
    entry("Insfensterempfangen1")->trigger();
    // With nothing selected the old text is cleared as soon as the reception starts, before a byte
    // has arrived. What comes in is then appended to the empty editor.
    EXPECT_EQ(editorText(), QString());
    // Six characters, CR LF and four more make the 12 bytes the panel must show. CR and LF
    // together give one line break in the editor, not two.
    pty.writeMaster("10 END\r\n20 A");
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel(2) == QStringLiteral("12"); }));
    EXPECT_EQ(editorText(), QStringLiteral("10 END\n20 A"));
    EXPECT_FALSE(form().Memo1->textCursor().hasSelection());
    // setEditorText had marked the document as saved, so it is the received text that makes it
    // unsaved again.
    EXPECT_FALSE(form().state().DocumentSaved);
    // Settings written meanwhile (a language change, say) keep the line end
    // the reception will give back, not the editor's "E".
    ASSERT_TRUE(form().speicherini());
    EXPECT_TRUE(readBytes(settingsPath()).contains("Crtyp=F\r\n"));
    transfer().Stopp1Click();
    EXPECT_EQ(form().state().Link.Crtyp, "F");
}

TEST_F(TransferTest, ConnectionTestSendsTestAndTheLineEnd) {
    struct Case {
        const char* crtyp;
        std::string expected;
    };
    // Under "I" the word goes out bare, with no line end after it.
    const Case cases[] = {{"C", "TEST\r"}, {"L", "TEST\n"}, {"F", "TEST\r\n"}, {"I", "TEST"}};
    ASSERT_FALSE(pty.device().empty());
    startWithLink();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crtyp);
        form().state().Link.Crtyp = c.crtyp;
        prompter.expectMessage({QStringLiteral("Bitte gib am Pocket OPEN mit den gewählten "
                                               "Einstellungen und danach INPUT #1I$ ein!"),
                                false, QStringLiteral("Test"), Icon::Information, Buttons::OkCancel,
                                Answer::Ok});
        entry("Test1")->trigger();
        const std::string got = readPumping(pty, c.expected.size());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(got + pty.readAvailable(), c.expected);
        // The test leaves the status panel empty, where a normal send would leave its closing
        // message.
        EXPECT_EQ(panel(1), QString());
        expectLocked(false);
    }
    // Cancel sends nothing and unlocks.
    prompter.expectMessage(
        {.text = QStringLiteral("INPUT #1I$"), .textIsPart = true, .answer = Answer::Cancel});
    entry("Test1")->trigger();
    expectLocked(false);
    EXPECT_EQ(pty.readAvailable(), "");
    prompter.verifyAllConsumed();
}

TEST_F(TransferTest, PortThatCannotOpenIsNamedAndEscUnlocks) {
    // startWithLink is not used because it would fill in the pty's working device; this test needs
    // a path that does not exist.
    startGerman();
    form().state().Link.Device = "/nonexistent/ttyUSB9";
    setEditorText(QStringLiteral("10 END\n"));
    prompter.expectMessage(errorNaming(QStringLiteral("/nonexistent/ttyUSB9")));
    entry("Fenstersenden1")->trigger();
    prompter.verifyAllConsumed();
    // The lock stays on after the error has been answered, and the status points to Esc as the way
    // out. No transfer is running by then, so Esc has to unlock without one to stop.
    expectLocked(true);
    EXPECT_TRUE(panel(1).contains(QStringLiteral("Esc")));
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_Escape);
    expectLocked(false);
}

TEST_F(TransferTest, VanishedPortEndsTheReceptionKeepingItsBytes) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("C");
    const QString target = doc(QStringLiteral("in.bas"));
    prompter.expectSaveFile({.answer = target});
    entry("Dateiempfangen2")->trigger();
    pty.writeMaster("10 A\r");
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel(2) == QStringLiteral("5"); }));
    // Queued before the port goes away, because the error is raised from within the event loop
    // while the wait below is running.
    prompter.expectMessage(errorNaming(QString::fromStdString(pty.device())));
    // Closing the master end is what pulling out the cable adapter looks like to the program: its
    // side of the pair hangs up.
    pty.closeMaster();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !transfer().receiving(); }));
    prompter.verifyAllConsumed();
    expectLocked(false);
    EXPECT_FALSE(transfer().link().isOpen());
    // The five bytes that had arrived stay in the file, and the status still tells how many there
    // were.
    EXPECT_EQ(readBytes(target), QByteArray("10 A\r"));
    EXPECT_TRUE(panel(1).contains(QStringLiteral("5"))) << panel(1).toStdString();
}

TEST_F(TransferTest, VanishedPortEndsASend) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("I");
    // Far more than the pair can buffer, so the send is still in progress when the port goes away.
    setEditorText(QString(200000, QLatin1Char('x')));
    prompter.expectMessage(errorNaming(QString::fromStdString(pty.device())));
    entry("Fenstersenden1")->trigger();
    readPumping(pty, 100);
    pty.closeMaster();
    ASSERT_TRUE(waitIdle());
    prompter.verifyAllConsumed();
    expectLocked(false);
    EXPECT_FALSE(transfer().link().isOpen());
}

TEST_F(TransferTest, ReceiveFileThatCannotBeWrittenEndsTheReception) {
    ASSERT_FALSE(pty.device().empty());
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full";
    }
    startWithLink("C");
    // /dev/full can be opened, but a write to it fails as on a full disk. The reception therefore
    // starts normally and fails only when there are bytes to store.
    prompter.expectSaveFile({.answer = QStringLiteral("/dev/full")});
    // The device file already exists, so the program asks about overwriting before it starts to
    // receive.
    prompter.expectMessage(
        {kAskOverwrite, false, kWarning, Icon::Question, Buttons::YesNo, Answer::Yes});
    entry("Dateiempfangen2")->trigger();
    ASSERT_TRUE(transfer().receiving());
    prompter.expectMessage(errorNaming(QStringLiteral("/dev/full")));
    pty.writeMaster("10 A\r");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !transfer().receiving(); }));
    prompter.verifyAllConsumed();
    expectLocked(false);
}

TEST_F(TransferTest, ProgressIsDrawnInPanelTwoAndInTheCaption) {
    ASSERT_FALSE(pty.device().empty());
    startWithLink("C");
    form().state().Link.CTS = false;
    // Ten equal lines make one line a tenth of the whole, so the wait for 10 percent below ends
    // early in the send, with plenty left to stop.
    setEditorText(QString(QStringLiteral("1234\n")).repeated(10));
    entry("Fenstersenden1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form().statusBar()->progress() >= 10; }));
    const int percent = form().statusBar()->progress();
    EXPECT_TRUE(form().windowTitle().endsWith(QStringLiteral("% Kestrelix")))
        << form().windowTitle().toStdString();
    // The number in the caption is compared only while the progress still has the value read
    // above; once it has moved on, the two may rightly differ.
    EXPECT_TRUE(form().windowTitle().startsWith(QString::number(percent)) ||
                form().statusBar()->progress() != percent);
    transfer().Stopp1Click();
    ASSERT_TRUE(waitIdle());
    // A stopped send must clear the bar and give the caption back just as a finished one does.
    EXPECT_EQ(form().statusBar()->progress(), 0);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Kestrelix"));
}

TEST_F(TransferTest, TransMenuOnPanelTwoHoldsTheSixEntries) {
    startGerman();
    QMenu* menu = transfer().transMenu();
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* a : menu->actions()) {
        names << a->objectName();
    }
    // The list is compared as a whole, so the order of the entries counts as well as their names.
    EXPECT_EQ(names, (QStringList{"Fenstersenden1", "Insfensterempfangen1", "Dateisenden1",
                                  "Dateiempfangen2", "Test1", "Einstellungen1"}));
    kx::TStatusBar* bar = form().statusBar();
    // The widths of the two panels to the left plus half of the third give its middle: with widths
    // of 100, 200 and 80 the click would land at 340.
    const int x = bar->shownPanelWidth(0) + bar->shownPanelWidth(1) + bar->shownPanelWidth(2) / 2;
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(x, bar->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
    menu->close();
}

TEST_F(TransferTest, EscWithoutTransferEmptiesPanelTwoOnly) {
    startGerman();
    // Both panels get a text first; otherwise the test could not tell a panel that was emptied
    // from one that had been empty from the start.
    form().statusBar()->setPanelText(2, QStringLiteral("x"));
    form().statusBar()->setPanelText(1, QStringLiteral("hint"));
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_Escape);
    EXPECT_EQ(panel(2), QString());
    EXPECT_EQ(panel(1), QStringLiteral("hint"));
    expectLocked(false);
}

} // namespace
} // namespace kxtest
