// Where windows open and whether they show their own texts whole: the
// Disassembler window over the main window with all four columns, the model
// dialog and the questions of the start-up over the main window, titles and
// the caret panel never cut, and the progress window out of the way of every
// question asked while it shows.

#include "app/loading_window.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "basic/pcsel_dialog.h"
#include "disasm/disassembler_window.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <array>
#include <cstdlib>

namespace kxtest {
namespace {

// Centres that differ by a pixel or two (rounding of odd sizes) are the same.
void expectCentredOver(const QRect& window, const QRect& over, const char* what) {
    // A failed check is reported at a line of this helper, whichever test called it, so the trace
    // names the window pair that was being compared.
    SCOPED_TRACE(what);
    // QRect::center() works in whole pixels. A parent 801 wide at x = 100 has its centre at 500; a
    // window 320 wide put at 100 + 481 / 2 = 340 has it at 499. The window is centred as well as
    // it can be and still differs by one.
    EXPECT_LE(std::abs(window.center().x() - over.center().x()), 2)
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    EXPECT_LE(std::abs(window.center().y() - over.center().y()), 2)
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
}

// The mnemonics of a shipped list, as the disassembler writes them.
QStringList mnemonics(const QString& listName) {
    QStringList result;
    // The path is joined from adjacent literals, so the build has to define KX_DATA_DIR as a
    // quoted string.
    const QByteArray bytes = readBytes(QStringLiteral(KX_DATA_DIR "/") + listName);
    for (QByteArray line : bytes.split('\n')) {
        // trimmed() also takes off a carriage return, so a list with CR LF line ends yields the
        // same fields as one with LF alone.
        const QList<QByteArray> fields = line.trimmed().split('\t');
        // The second field is the one read, so lines without a tab drop out, among them the empty
        // piece that split() gives after a final line feed.
        if (fields.size() >= 2) {
            result << kx::fromCp1252(std::string_view(fields[1].constData(),
                                                      static_cast<std::size_t>(fields[1].size())));
        }
    }
    return result;
}

class WindowPlacementTest : public ShellTest {
protected:
    // The window is activated before the key is sent, because Qt lets a window's shortcuts fire
    // only while that window is active. The key goes to the editor, where a user's focus would be.
    void pressF7() {
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_F7);
    }
};

// One window object is opened twice by F7. The first opening checks the placement and the column
// widths, the second the remembered position. The address question has to be announced to the
// prompter before each key press, since the key press itself brings it up.
TEST_F(WindowPlacementTest, DisassemblerOpensOverTheMainWindowShowingEveryColumn) {
    kx::TForm1& window = startGerman();
    window.setEditorLines(
        {QStringLiteral("16"), QStringLiteral("64"), QStringLiteral("0"), QStringLiteral("77")});
    prompter.expectInput(QStringLiteral("Disassembler"),
                         QStringLiteral("Bitte gib die Startadresse ein:"), QStringLiteral("100"));
    pressF7();
    // The reference is used again for the second opening, so the test relies on the window being
    // hidden and shown again, not destroyed and rebuilt.
    kx::TDisassembler& disassembler = *window.disassembler();
    ASSERT_TRUE(disassembler.isVisible());
    expectCentredOver(disassembler.frameGeometry(), window.frameGeometry(), "first show");

    // The widest lines either mnemonic list can give: every column in view.
    QStringList widest;
    for (const QString& list :
         {QStringLiteral("Mnemonic.txt"), QStringLiteral("Mnemonic500.txt")}) {
        for (const QString& mnemonic : mnemonics(list)) {
            // 65535 and 255 are the largest values of 16 and 8 bits, so the number columns have
            // their full count of digits and the mnemonic alone varies from line to line.
            widest << QStringLiteral("65535\t255\t") + mnemonic + QStringLiteral("\t65535");
        }
    }
    // Without this floor an unreadable or empty list would leave nothing to measure, and the loop
    // below would pass without checking a line.
    ASSERT_GT(widest.size(), 400);
    disassembler.setLines(widest);
    QPlainTextEdit& dism = *disassembler.Dism;
    int cut = 0;
    for (QTextBlock block = dism.document()->begin(); block.isValid(); block = block.next()) {
        // A cursor at the end of the block marks where the line's last character stops.
        // cursorRect() is in viewport coordinates, so its right edge compares directly with the
        // viewport's width.
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        if (dism.cursorRect(end).right() > dism.viewport()->width()) {
            ++cut;
            ADD_FAILURE() << "cut: " << block.text().toStdString() << " ends at "
                          << dism.cursorRect(end).right() << " of " << dism.viewport()->width();
            // Stops after the fourth cut line: a window that is too narrow would otherwise report
            // hundreds of lines for one cause.
            if (cut > 3) {
                break;
            }
        }
    }

    // Moved by the user, it opens where it was left.
    disassembler.hide();
    // The window is moved while hidden, so the next F7 has to show it anew, which is the moment at
    // which centring could override the user's place.
    disassembler.move(disassembler.pos() + QPoint(40, 30));
    // Read back, not computed from the offset, so the comparison holds even if the platform
    // adjusts the requested position.
    const QPoint moved = disassembler.pos();
    prompter.expectInput(QStringLiteral("Disassembler"),
                         QStringLiteral("Bitte gib die Startadresse ein:"), QStringLiteral("100"));
    pressF7();
    EXPECT_EQ(disassembler.pos(), moved);
}

// The checks on the dialog run in a callback while start() is still at work, because both windows
// have to be measured while the dialog is open. The main window's rectangle is carried out in
// mainWindow and compared once start() has returned.
TEST_F(WindowPlacementTest, StartUpQuestionsAndModelDialogStandOverTheMainWindow) {
    writeGermanSettings();
    const QString file = doc(QStringLiteral("raw.bin"));
    writeBytes(file, QByteArray::fromHex("000A03DE410DFF"));
    QRect mainWindow;
    // The order of the two expectations is the order of the start-up: the answer Yes to this
    // question is what leads on to the model dialog.
    prompter.expectMessage({QStringLiteral("BASIC?"), false, QStringLiteral("Kestrelix"),
                            Icon::Question, Buttons::YesNo, Answer::Yes});
    prompter.expectDialog(QStringLiteral("Tpcsel"), [&](QDialog& dialog) {
        QWidget* owner = dialog.parentWidget();
        // ASSERT_NE leaves the callback, not the whole test; it keeps the lines below from using a
        // null owner.
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->objectName(), QStringLiteral("TForm1"));
        mainWindow = owner->frameGeometry();
        // The system has not placed the main window yet: it stands in the
        // middle of the screen, not in a corner, and the dialog over it.
        expectCentredOver(mainWindow, owner->screen()->availableGeometry(), "main window");
        expectCentredOver(dialog.frameGeometry(), mainWindow, "model dialog");
        EXPECT_GE(dialog.width(), kx::titleBarWidth(dialog.windowTitle()));
        // The cast rests on the object name Tpcsel given to expectDialog. Cancel closes the
        // dialog, so the start-up can go on and start() can return.
        static_cast<kx::Tpcsel&>(dialog).cancelButton()->click();
    });
    kx::TForm1& window = start({file});
    EXPECT_EQ(window.frameGeometry(), mainWindow) << "the window stays where it started";
}

TEST_F(WindowPlacementTest, ModelDialogGrowsToItsTitleAndShrinksBackWithIt) {
    kx::TForm1& window = startGerman();
    // The first callable supplies "1360" and the second drops what it is given, so the dialog
    // works here without any settings behind it.
    kx::Tpcsel dialog([] { return std::string("1360"); }, [](const std::string&) {}, &window);
    const QString longTitle = QStringLiteral("Pocket Computer der Baureihen PC-1200 bis PC-E500");
    dialog.applyTexts(longTitle, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"));
    dialog.show();
    EXPECT_GE(dialog.width(), kx::titleBarWidth(longTitle));
    expectCentredOver(dialog.frameGeometry(), window.frameGeometry(), "long title");
    // Hidden before the texts change, so that the second show() has to settle the size afresh for
    // the short title.
    dialog.hide();

    dialog.applyTexts(QStringLiteral("PC"), QStringLiteral("&OK"), QStringLiteral("&Abbrechen"));
    dialog.show();
    // The minimum width is checked, not the width: a minimum left over from the long title would
    // keep the dialog from getting narrower again.
    EXPECT_LT(dialog.minimumWidth(), kx::titleBarWidth(longTitle));
    EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width()) << "the layout's need stays";
    dialog.hide();
}

TEST(MessageBoxSize, BoxIsWideEnoughForItsCaption) {
    struct Case {
        const char* text;
        const char* caption;
    };
    // The texts are much shorter than the longer captions, so a box sized by its text alone would
    // be too narrow for its title bar.
    const std::array cases{
        Case{"1 bytes", "Kestrelix"},
        Case{"1 bytes", "Programmgr\u00f6\u00dfe berechnen"},
        Case{"OK?", "Die Sprachdatei ist unvollst\u00e4ndig oder fehlerhaft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QMessageBox box;
        kx::prepareMessageBox(box, QString::fromUtf8(c.text), QString::fromUtf8(c.caption),
                              kx::Prompter::Icon::Information, kx::Prompter::Buttons::Ok);
        box.show();
        // QMessageBox settles its size while being shown, so its width means something only from
        // here on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_GE(box.width(), kx::titleBarWidth(QString::fromUtf8(c.caption)));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.text));
        // Under Qt's automatic format a text holding something like <b> could be taken for markup;
        // plain text shows it as it is.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.hide();
    }
}

TEST(CaretPanel, GrowsToItsTextAndKeepsSixtyAsTheLeast) {
    kx::TStatusBar bar({60, 370, 100, 55, 60});
    bar.resize(700, bar.sizeHint().height());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The spy gathers clicks over all cases, so it is emptied before each click; otherwise the
    // second case would count two.
    QSignalSpy clicks(&bar, &kx::TStatusBar::panelRightClicked);
    // With panel 0 at its 60 pixels, x = 63 falls into panel 1; once panel 0 has grown past 63,
    // the same point belongs to panel 0.
    const QPoint justRightOfSixty(63, bar.height() / 2);

    struct Case {
        const char* text;
        bool grows;
    };
    // The order matters: the short text at the end follows a long one and so shows that the panel
    // shrinks back to 60.
    const std::array cases{Case{"1 : 0", false}, Case{"123456 : 80", true},
                           Case{"9999999 : 1024", true}, Case{"12 : 3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        bar.setPanelText(0, text);
        // Two widths are kept apart: panelWidth() stays at the 60 given to the constructor, while
        // shownPanelWidth() follows the text. A text 80 pixels wide needs at least 87.
        const int shown = bar.shownPanelWidth(0);
        EXPECT_EQ(bar.panelWidth(0), 60);
        // The frame takes two pixels and the text keeps five from it.
        EXPECT_GE(shown - 7, bar.fontMetrics().horizontalAdvance(text));
        EXPECT_EQ(shown > 60, c.grows) << shown;
        // The panels after it move along: a click just right of 60 is still
        // in panel 0 while it is grown.
        clicks.clear();
        QTest::mouseClick(&bar, Qt::RightButton, {}, justRightOfSixty);
        ASSERT_EQ(clicks.count(), 1);
        EXPECT_EQ(clicks.front().at(0).toInt(), c.grows ? 0 : 1);
    }
    // The hint panel does not grow: long hints are cut, the panels after it stay.
    bar.setPanelText(1, QString(200, u'x'));
    EXPECT_EQ(bar.shownPanelWidth(1), 370);
}

TEST_F(WindowPlacementTest, CaretPanelShowsSixDigitLinesWhole) {
    kx::TForm1& window = startGerman();
    QStringList lines(123455, QString());
    lines << QString(80, u'A');
    window.setEditorLines(lines);
    caretToEnd();
    ASSERT_EQ(panel(0), QStringLiteral("123456 : 80"));
    EXPECT_GE(window.SB->shownPanelWidth(0) - 7,
              window.SB->fontMetrics().horizontalAdvance(panel(0)));
    EXPECT_EQ(window.SB->panelWidth(0), 60);
}

TEST(LoadingWindow, KeepsItsSizeUnlessALabelNeedsMore) {
    kx::Tloading loading;
    loading.step(10, QStringLiteral("Loading ini file"));
    // A short label must leave the size at exactly 320 by 110; the long one below may only enlarge
    // it.
    EXPECT_EQ(loading.size(), QSize(320, 110));

    const QString longLabel = QStringLiteral("Loading file given by parameter: ") +
                              QString(60, u'x') + QStringLiteral(".asm");
    loading.step(65, longLabel);
    auto* label = loading.findChild<QLabel*>(QStringLiteral("procs"));
    ASSERT_NE(label, nullptr);
    // The label has to hold the full text, so the window cannot get by with shortening it.
    EXPECT_EQ(label->text(), longLabel);
    EXPECT_GT(loading.width(), 320);
    EXPECT_GE(loading.width(), loading.sizeHint().width());
    EXPECT_GE(loading.height(), 110);
}

// Records when the progress window is shown and hidden, among the prompter's calls.
class VisibilityLog : public QObject {
public:
    QStringList entries;

protected:
    // Installed on the application, the filter sees events of all its widgets and picks the
    // progress window by object name, so it needs no pointer to it. Returning false passes the
    // events on, so watching changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() == QStringLiteral("Tloading") &&
            (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            entries << (event->type() == QEvent::Show ? QStringLiteral("shown")
                                                      : QStringLiteral("hidden"));
        }
        return false;
    }
};

TEST_F(WindowPlacementTest, ProgressWindowMakesWayForEveryStartUpQuestion) {
    VisibilityLog log;
    qApp->installEventFilter(&log);
    // Prompter calls go into the same list as the show and hide events, which makes their order
    // comparable. section() keeps what stands before the first bracket: "openFile(...)" becomes
    // "openFile".
    prompter.onCall = [&](const QString& call) { log.entries << call.section(u'(', 0, 0); };
    prompter.expectOpenFile({.title = QStringLiteral("Language"), .answer = std::nullopt});
    prompter.expectMessage(errorNaming(QStringLiteral("missing.asm")));
    showLoadingWindow(true);
    start({doc(QStringLiteral("missing.asm"))});
    // Removed before the checks, so that windows shown or hidden later add no entries.
    qApp->removeEventFilter(&log);

    // Each question has "hidden" directly before it and "shown" after it; the last "hidden" is the
    // end of the start-up.
    EXPECT_EQ(log.entries, (QStringList{"shown", "hidden", "openFile", "shown", "hidden", "message",
                                        "shown", "hidden"}));
    EXPECT_FALSE(form().loadingWindow()->isVisible());
}

} // namespace
} // namespace kxtest
