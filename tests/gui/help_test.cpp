// F1: the help page goes to the desktop's browser; where the system cannot
// open it, the page shows in the program's own help window, one for the run.

#include "shell/help_window.h"
#include "shell_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace kxtest {
namespace {

// Each test queues the system's answers on the prompter, presses F1 in the editor and then counts
// the kx::THelpWindow children of the form. The count tells who dealt with the request: none when
// the desktop took the page or a chosen file was refused, one when the page itself was refused.
// Answers are queued before the key press, because the key handling uses them up.
class HelpTest : public ShellTest {
protected:
    // The shipped help pages beside the program, and `extra` files as well.
    void installHelp(const QStringList& extra = {}) {
        for (const QString& name :
             {QStringLiteral("HilfeDeutsch.html"), QStringLiteral("HilfeEnglish.html")}) {
            // QFile::copy does not overwrite, so a page already in the folder fails here. A failed
            // ASSERT leaves only this helper, not the calling test.
            ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + name,
                                    QDir(programDir()).filePath(name)));
        }
        for (const QString& name : extra) {
            // A few bytes are enough: the file has to exist, while the prompter decides whether it
            // opens.
            writeBytes(QDir(programDir()).filePath(name), "ITSF");
        }
    }

    void pressF1() {
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_F1);
    }

    // Hidden windows are found too, so a closed help window still counts.
    QList<kx::THelpWindow*> helpWindows() { return form().findChildren<kx::THelpWindow*>(); }
};

TEST_F(HelpTest, PageOpenedByTheDesktopNeedsNoWindowOfOurOwn) {
    installHelp();
    startGerman();
    prompter.expectOpenUrl(QStringLiteral("/HilfeDeutsch.html"), true);
    pressF1();
    EXPECT_TRUE(helpWindows().isEmpty());
}

TEST_F(HelpTest, WithoutALauncherThePageShowsInOneWindowOfOurOwn) {
    installHelp();
    startGerman();
    prompter.expectOpenUrl(QStringLiteral("/HilfeDeutsch.html"), false);
    pressF1();
    prompter.verifyAllConsumed();
    ASSERT_EQ(helpWindows().size(), 1);
    kx::THelpWindow& help = *helpWindows().front();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.isWindow());
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Kestrelix \u2013 Hilfe"));
    EXPECT_TRUE(help.toPlainText().contains(QStringLiteral("Der Disassembler")));

    // Closed and asked for again: the same window comes back.
    help.close();
    // The reference is used again below, so closing must hide the window and not delete it.
    ASSERT_FALSE(help.isVisible());
    prompter.expectOpenUrl(QStringLiteral("/HilfeDeutsch.html"), false);
    pressF1();
    EXPECT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(help.isVisible());
}

TEST_F(HelpTest, HelpFileTheSystemCannotOpenFallsBackToThePage) {
    installHelp({QStringLiteral("HilfeDeutsch.chm")});
    startGerman();
    prompter.expectOpenUrl(QStringLiteral("/HilfeDeutsch.chm"), false);
    // The compiled help file and the page are both refused, which leaves the program's own window.
    // Its source must be the page, not the .chm.
    prompter.expectOpenUrl(QStringLiteral("/HilfeDeutsch.html"), false);
    pressF1();
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(helpWindows().front()->source().toLocalFile().endsWith(
        QStringLiteral("HilfeDeutsch.html")));
}

TEST_F(HelpTest, ChosenFileNoProgramCanShowIsReported) {
    // No help pages are installed here, so F1 asks for a file instead.
    startGerman();
    const QString manual = doc(QStringLiteral("manual.chm"));
    writeBytes(manual, "ITSF");
    prompter.expectOpenFile({.title = QStringLiteral("Hilfe"), .answer = manual});
    prompter.expectOpenUrl(QStringLiteral("/manual.chm"), false);
    prompter.expectMessage(errorNaming(QStringLiteral("manual.chm")));
    pressF1();
    EXPECT_TRUE(helpWindows().isEmpty());
}

} // namespace
} // namespace kxtest
