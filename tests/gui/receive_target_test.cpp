// Receiving keeps the document open in the editor and says what happened:
// the open document is never the reception's target file, a reception into
// the editor reports the bytes that came instead of a saved file, and the
// end code closes a reception into the editor without entering the text.

#include "app/text_bridge.h"
#include "editor/color_memo.h"
#include "pty_pair.h"
#include "shell_fixture.h"
#include "transfer/receive_target.h"
#include "transfer/transfer_commands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <array>
#include <utility>

namespace kxtest {
namespace {

const QString kSource = QStringLiteral("START: NOP\r\nEND: RTN\r\n");
const QString kRefusedPart = QStringLiteral("ist das Dokument, das im Editor geöffnet ist");
const QString kFileStored = QStringLiteral("Datei gespeichert!");

class ReceiveTargetTest : public ShellTest {
protected:
    // The editor holds stop.asm, loaded and saved.
    kx::TForm1& startWithStop(bool english = false) {
        writeBytes(doc(QStringLiteral("stop.asm")), kSource.toLatin1());
        if (english) {
            writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
        } else {
            writeGermanSettings();
        }
        kx::TForm1& window = start({doc(QStringLiteral("stop.asm"))});
        linkToPty(window);
        return window;
    }
    void linkToPty(kx::TForm1& window) {
        window.state().Link.Device = pty.device();
        window.state().Link.Crtyp = "C";
    }
    kx::TransferCommands& transfer() { return form().transfer(); }
    void trigger(const char* name) { form().action(QString::fromLatin1(name))->trigger(); }
    // The first dialog after loading opens in the document's folder, and so
    // does the one asked again after a refusal.
    ExpectFile receiveDialog(const QString& proposed, std::optional<QString> answer) {
        return {.title = QString(),
                .filter = kSaveFilter,
                .folder = docsFolder(),
                .answer = std::move(answer),
                .fileName = proposed};
    }
    QString docsFolder() const { return QFileInfo(doc(QStringLiteral("x"))).absolutePath(); }
    ExpectMessage refusal(const QString& part, const QString& caption = kWarning) {
        return {part, true, caption, Icon::Warning, Buttons::Ok, Answer::Ok};
    }
    // The document as it was loaded: on disk, in the editor, saved.
    void expectDocumentKept() {
        EXPECT_EQ(readBytes(doc(QStringLiteral("stop.asm"))), kSource.toLatin1());
        EXPECT_EQ(editorText(), QStringLiteral("START: NOP\nEND: RTN"));
        EXPECT_TRUE(form().state().DocumentSaved);
    }
    bool waitForPanel2(const QString& text) {
        return QTest::qWaitFor([&] { return panel(2) == text; });
    }

    PtyPair pty;
};

// Ctrl+F5 with stop.asm open: the dialog proposes a fresh name; the
// document's own name, however it is spelt, is refused and the dialog comes
// again, and nothing touches the file.
TEST_F(ReceiveTargetTest, OpenDocumentIsRefusedAsReceiveFile) {
    ASSERT_FALSE(pty.device().empty());
    startWithStop();
    ASSERT_TRUE(QFile::link(doc(QStringLiteral("stop.asm")), doc(QStringLiteral("link.asm"))));
    const std::array spellings = {doc(QStringLiteral("stop.asm")),
                                  doc(QStringLiteral("sub/../stop.asm")),
                                  doc(QStringLiteral("link.asm"))};
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        ExpectFile first = receiveDialog(QStringLiteral("stop_empfangen.asm"), spelling);
        if (&spelling != spellings.data()) {
            first.folder = QString(); // a dialog left in a folder stays there
        }
        prompter.expectSaveFile(first);
        // The name as the user gave it, so the box matches what was typed.
        prompter.expectMessage(refusal(spelling + QLatin1Char(' ') + kRefusedPart));
        prompter.expectSaveFile(receiveDialog(QStringLiteral("stop_empfangen.asm"), std::nullopt));
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_F5, Qt::ControlModifier);
        prompter.verifyAllConsumed();
        EXPECT_FALSE(transfer().receiving());
        EXPECT_TRUE(form().action(QStringLiteral("Dateiempfangen2"))->isEnabled());
        expectDocumentKept();
    }
}

TEST_F(ReceiveTargetTest, AfterTheRefusalAnotherNameReceives) {
    ASSERT_FALSE(pty.device().empty());
    startWithStop();
    const QString target = doc(QStringLiteral("stop_empfangen.asm"));
    prompter.expectSaveFile(
        receiveDialog(QStringLiteral("stop_empfangen.asm"), doc(QStringLiteral("stop.asm"))));
    prompter.expectMessage(refusal(kRefusedPart));
    prompter.expectSaveFile(receiveDialog(QStringLiteral("stop_empfangen.asm"), target));
    trigger("Dateiempfangen2");
    prompter.verifyAllConsumed();
    ASSERT_TRUE(transfer().receiving());
    pty.writeMaster("10 A\r");
    ASSERT_TRUE(waitForPanel2(QStringLiteral("5")));
    transfer().Stopp1Click();
    // A reception into a file did save one.
    EXPECT_EQ(panel(1), kFileStored);
    EXPECT_EQ(readBytes(target), QByteArray("10 A\r"));
    expectDocumentKept();
}

TEST_F(ReceiveTargetTest, EnglishRefusalAndName) {
    ASSERT_FALSE(pty.device().empty());
    startWithStop(true);
    const QString warning = languageLine(QStringLiteral("English.lng"), 76);
    // The filter is the language file's; only the proposed name is ours.
    ExpectFile first =
        receiveDialog(QStringLiteral("stop_received.asm"), doc(QStringLiteral("stop.asm")));
    first.filter = std::nullopt;
    ExpectFile again = receiveDialog(QStringLiteral("stop_received.asm"), std::nullopt);
    again.filter = std::nullopt;
    prompter.expectSaveFile(first);
    prompter.expectMessage(
        refusal(QStringLiteral("stop.asm is the document open in the editor. Receiving would "
                               "overwrite it. Please choose another file name."),
                warning));
    prompter.expectSaveFile(again);
    trigger("Dateiempfangen2");
    prompter.verifyAllConsumed();
    expectDocumentKept();
}

TEST_F(ReceiveTargetTest, ProposedNameIsUnused) {
    struct Case {
        const char* document; // empty: a new document
        QStringList existing;
        bool german;
        QString expected;
    };
    const std::array cases = {
        Case{"stop.asm", {}, true, QStringLiteral("stop_empfangen.asm")},
        Case{"stop.asm",
             {QStringLiteral("stop_empfangen.asm"), QStringLiteral("stop_empfangen_2.asm")},
             true,
             QStringLiteral("stop_empfangen_3.asm")},
        Case{"prog.v2.bas", {}, false, QStringLiteral("prog.v2_received.bas")},
        Case{"README", {}, true, QStringLiteral("README_empfangen")},
        Case{"", {}, true, QStringLiteral("empfangen.txt")},
        Case{"", {QStringLiteral("received.txt")}, false, QStringLiteral("received_2.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const QString folder = doc(QStringLiteral("names_%1").arg(&c - cases.data()));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : c.existing) {
            writeBytes(QDir(folder).filePath(name), "x");
        }
        const std::filesystem::path document =
            *c.document ? kx::toPath(QDir(folder).filePath(QString::fromLatin1(c.document)))
                        : std::filesystem::path();
        EXPECT_EQ(kx::freshReceiveName(folder, document, c.german), c.expected);
    }
}

// The editor's reception saved nothing: its end says how many bytes came,
// in the interface language, and leaves the document unsaved.
class ReceptionEndTest : public ReceiveTargetTest,
                         public ::testing::WithParamInterface<std::pair<bool, const char*>> {};

TEST_P(ReceptionEndTest, ReceptionIntoTheEditorTellsTheByteCount) {
    const auto [english, expected] = GetParam();
    ASSERT_FALSE(pty.device().empty());
    startWithStop(english);
    trigger("Insfensterempfangen1");
    ASSERT_TRUE(transfer().receiving());
    pty.writeMaster(std::string(1233, 'A') + "\r");
    ASSERT_TRUE(waitForPanel2(QStringLiteral("1234")));
    activate();
    QTest::keyClick(form().Memo1, Qt::Key_Escape);
    EXPECT_FALSE(transfer().receiving());
    EXPECT_EQ(panel(1), QString::fromUtf8(expected));
    EXPECT_EQ(editorText(), QString(1233, QLatin1Char('A')) + QLatin1Char('\n'));
    EXPECT_FALSE(form().state().DocumentSaved);
    // Nothing was written to the document's file.
    EXPECT_EQ(readBytes(doc(QStringLiteral("stop.asm"))), kSource.toLatin1());
    prompter.verifyAllConsumed();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ReceptionEndTest,
    ::testing::Values(std::pair{false, "Empfang beendet: 1.234 Bytes empfangen."},
                      std::pair{true, "Reception ended: 1,234 bytes received."}));

// The end code &1A closes a reception into the editor: neither it nor what
// follows it enters the text, and the commands are free again.
TEST_F(ReceiveTargetTest, EndCodeEndsTheReceptionIntoTheEditor) {
    ASSERT_FALSE(pty.device().empty());
    startGerman();
    linkToPty(form());
    ASSERT_EQ(form().state().Link.Endcode, "&1A");
    form().Memo1->setPlainText(QStringLiteral("old"));
    form().setDocumentSaved(true);
    trigger("Insfensterempfangen1");
    ASSERT_TRUE(transfer().receiving());
    pty.writeMaster(std::string("10 END\r\x1a") + "20 X\r");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !transfer().receiving(); }));
    EXPECT_EQ(editorText(), QStringLiteral("10 END\n"));
    EXPECT_FALSE(editorText().contains(QChar(0x1a)));
    EXPECT_EQ(panel(1), QStringLiteral("Empfang beendet: 8 Bytes empfangen."));
    EXPECT_EQ(form().state().Link.Crtyp, "C");
    EXPECT_FALSE(transfer().link().isOpen());
    EXPECT_TRUE(form().action(QStringLiteral("Insfensterempfangen1"))->isEnabled());
    EXPECT_FALSE(form().action(QStringLiteral("Stopp1"))->isVisible());
    prompter.verifyAllConsumed();
}

TEST_F(ReceiveTargetTest, EndCodeInALaterBatchEndsAReplacedSelection) {
    ASSERT_FALSE(pty.device().empty());
    startGerman();
    linkToPty(form());
    form().Memo1->setPlainText(QStringLiteral("AAA\nOLD\nZZZ"));
    form().setDocumentSaved(true);
    QTextCursor cursor = form().Memo1->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    form().Memo1->setTextCursor(cursor);
    trigger("Insfensterempfangen1");
    pty.writeMaster("NEW");
    ASSERT_TRUE(waitForPanel2(QStringLiteral("3")));
    EXPECT_TRUE(transfer().receiving());
    pty.writeMaster("\x1a");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !transfer().receiving(); }));
    EXPECT_EQ(editorText(), QStringLiteral("AAA\nNEW\nZZZ"));
    EXPECT_EQ(panel(1), QStringLiteral("Empfang beendet: 4 Bytes empfangen."));
}

// A file gets every byte, the end code included, as it always has: the
// user decides what a file holds.
TEST_F(ReceiveTargetTest, FileReceptionKeepsTheEndCode) {
    ASSERT_FALSE(pty.device().empty());
    startGerman();
    linkToPty(form());
    form().state().Link.Crtyp = "I";
    const QString target = doc(QStringLiteral("in.bas"));
    prompter.expectSaveFile({.answer = target});
    trigger("Dateiempfangen2");
    pty.writeMaster(std::string("10 A\r\x1a") + "B");
    ASSERT_TRUE(waitForPanel2(QStringLiteral("7")));
    EXPECT_TRUE(transfer().receiving());
    transfer().Stopp1Click();
    EXPECT_EQ(readBytes(target), QByteArray("10 A\r\x1a"
                                            "B"));
    EXPECT_EQ(panel(1), kFileStored);
    prompter.verifyAllConsumed();
}

} // namespace
} // namespace kxtest
