// The start-up sequence: progress steps, settings and language file present
// or not, the file named on the command line, and the editor's first state.

#include "app/loading_window.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "shell_fixture.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <utility>
#include <vector>

namespace kxtest {
namespace {

using Steps = std::vector<std::pair<int, QString>>;

// Copies the loading window's record in order as pairs of bar position and text, so a test can
// compare the whole sequence with a Steps literal or pick out the positions alone. It is called
// after start() has returned, so the loading window has to outlive the start-up sequence.
Steps history(const kx::TForm1& window) {
    Steps steps;
    for (const auto& step : window.loadingWindow()->history()) {
        steps.push_back(step);
    }
    return steps;
}

// The filter stays English even where the settings name the German file, because the dialog comes
// up when no language file could be loaded.
const QString kLanguageFilter = QStringLiteral("Language files (*.lng)|*.lng|All files (*.*)|*.*");

// A path as the answer chooses that file, std::nullopt cancels the dialog. The expectation has to
// be queued before start(), since the dialog appears while start() is still running.
ExpectFile languageDialog(std::optional<QString> answer) {
    return {.title = QStringLiteral("Language"),
            .filter = kLanguageFilter,
            .answer = std::move(answer)};
}

class StartupTest : public ShellTest {};

// The settings file is simply not written here, which is what makes this a first start. The
// expected steps go from 60 straight to 70: position 65 belongs to a file given as an argument,
// and there is none.
TEST_F(StartupTest, FirstStartWithoutSettingsAsksForALanguageAndKeepsGermanWhenCancelled) {
    prompter.expectOpenFile(languageDialog(std::nullopt));
    kx::TForm1& window = start();

    EXPECT_EQ(history(window), (Steps{{0, QStringLiteral("Loading variables")},
                                      {15, QStringLiteral("Loading ini file")},
                                      {60, QStringLiteral("Loading language")},
                                      {70, QStringLiteral("Loading mnemonics")},
                                      {100, QStringLiteral("done")}}))
        << "the loads between the steps move the bar only while the window shows";
    EXPECT_TRUE(window.startedUp());
    EXPECT_EQ(editorText(), QString());
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_TRUE(window.state().CurrentFile.empty());
    // No file name is recorded after the cancel, yet the menu below reads "&Neu". The German texts
    // therefore do not depend on a language file having been chosen.
    EXPECT_EQ(window.state().LanguageFile, "");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrelix"));
    EXPECT_EQ(window.action(QStringLiteral("Neu1"))->text(), QStringLiteral("&Neu"));
    EXPECT_EQ(window.action(QStringLiteral("Neu1"))->statusTip(), QStringLiteral("Neu - Strg+N"));
    EXPECT_EQ(panel(0), QStringLiteral("1 : 0"));
    EXPECT_EQ(panel(3), QStringLiteral("PC-1360"));
    EXPECT_EQ(panel(4), QString());
    EXPECT_TRUE(window.assemblerModeChecked());
    EXPECT_EQ(window.state().Link.Comport, "1");
    EXPECT_EQ(window.state().Link.Baudrate, "1200");
    // Nothing is written before the first close.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(StartupTest, FirstStartTakesTheLanguageChosenInTheDialog) {
    prompter.expectOpenFile(languageDialog(programDir() + QStringLiteral("/English.lng")));
    kx::TForm1& window = start();

    // The dialog answers with a full path, but the state keeps the bare file name, the same form
    // that the stored "Sprache" entry has.
    EXPECT_EQ(window.state().LanguageFile, "English.lng");
    EXPECT_EQ(window.action(QStringLiteral("Neu1"))->text(),
              languageLine(QStringLiteral("English.lng"), 6));
    EXPECT_EQ(panel(1), QStringLiteral("English.lng"));
    // The state holds its texts as Windows-1252 bytes, so the expected line is converted before
    // the two are compared.
    EXPECT_EQ(window.state().Texts.AskSaveNow,
              kx::toCp1252(languageLine(QStringLiteral("English.lng"), 80)).bytes);
}

TEST_F(StartupTest, StoredLanguageLoadsWithoutAsking) {
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
    kx::TForm1& window = start();

    EXPECT_EQ(window.state().LanguageFile, "English.lng");
    EXPECT_EQ(window.action(QStringLiteral("Speichern1"))->text(),
              languageLine(QStringLiteral("English.lng"), 8));
    EXPECT_EQ(window.errorDescription(5),
              kx::toCp1252(languageLine(QStringLiteral("English.lng"), 230)).bytes);
}

// Both expectations are queued in the order they must occur: first the message about the missing
// file, then the dialog for another one. Cancelling that dialog must not stop the start-up.
TEST_F(StartupTest, StoredLanguageFileGoneFromTheProgramFolderIsReportedThenAskedFor) {
    writeGermanSettings();
    ASSERT_TRUE(QFile::remove(programDir() + QStringLiteral("/Deutsch.lng")));
    prompter.expectMessage({QStringLiteral("Die Sprachdatei wurde nicht gefunden!"), false, kError,
                            Icon::Error, Buttons::Ok, Answer::Ok});
    prompter.expectOpenFile(languageDialog(std::nullopt));
    kx::TForm1& window = start();

    // Unlike a cancelled first start, which leaves this name empty, the stored name survives the
    // cancel although its file is gone.
    EXPECT_EQ(window.state().LanguageFile, "Deutsch.lng");
    EXPECT_EQ(window.action(QStringLiteral("Oeffnen1"))->text(), QStringLiteral("Ö&ffnen..."));
    EXPECT_EQ(history(window).back(), std::make_pair(100, QStringLiteral("done")));
}

TEST_F(StartupTest, FileArgumentIsOpenedAsAnUnchangedDocument) {
    kx::TForm1& window = startWithSource({QStringLiteral("ORG 16384"), QStringLiteral("RTN")});

    const Steps steps = history(window);
    std::vector<int> values;
    for (const auto& step : steps) {
        values.push_back(step.first);
    }
    EXPECT_EQ(values, (std::vector<int>{0, 15, 60, 65, 70, 100}));
    // Index 3 is the step at position 65, the one that the file argument adds between the language
    // at 60 and the mnemonics at 70.
    EXPECT_EQ(steps[3].second, QStringLiteral("Loading file given by parameter"));
    EXPECT_EQ(editorText(), QStringLiteral("ORG 16384\nRTN"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("prog.asm - Kestrelix"));
    EXPECT_EQ(kx::fromPath(window.state().CurrentFile),
              QFileInfo(doc(QStringLiteral("prog.asm"))).absoluteFilePath());
    EXPECT_TRUE(window.state().DocumentSaved);
    EXPECT_EQ(panel(4), QString());
    // Nine characters, a line break counted as two, three characters.
    EXPECT_EQ(panel(1), QStringLiteral("14 bytes"));
}

// German settings keep the language dialog out of the way, so the message about the file is the
// one prompt scripted. The missing file also leaves its mark in the history: position 65 is
// absent, as if no argument had been given.
TEST_F(StartupTest, ArgumentNamingNoFileIsReportedAndStartUpGoesOn) {
    prompter.expectMessage(errorNaming(QStringLiteral("missing.asm")));
    kx::TForm1& window = startGerman({doc(QStringLiteral("missing.asm"))});

    std::vector<int> values;
    for (const auto& step : history(window)) {
        values.push_back(step.first);
    }
    EXPECT_EQ(values, (std::vector<int>{0, 15, 60, 70, 100}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrelix"));
    EXPECT_EQ(editorText(), QString());
    EXPECT_TRUE(window.state().CurrentFile.empty());
}

TEST_F(StartupTest, CaretPanelFollowsTheCaret) {
    kx::TForm1& window = startGerman();
    EXPECT_EQ(panel(0), QStringLiteral("1 : 0"));

    // The panel shows the line counted from 1 and the column counted from 0. After "LIA 5", Return
    // and "RTN" the caret stands behind three characters of the second line, hence "2 : 3"; End on
    // the first line gives 5, the length of "LIA 5".
    type(QStringLiteral("LIA 5\nRTN"));
    EXPECT_EQ(panel(0), QStringLiteral("2 : 3"));

    QTest::keyClick(window.Memo1, Qt::Key_Up);
    QTest::keyClick(window.Memo1, Qt::Key_End);
    EXPECT_EQ(panel(0), QStringLiteral("1 : 5"));
    QTest::keyClick(window.Memo1, Qt::Key_Home);
    EXPECT_EQ(panel(0), QStringLiteral("1 : 0"));
}

// The panel text and the DocumentSaved flag are checked together, as typing has to change both.
// The panel is asserted empty first, so that the mark can only come from the keys.
TEST_F(StartupTest, TypingMarksTheDocumentChanged) {
    kx::TForm1& window = startGerman();
    ASSERT_EQ(panel(4), QString());

    QTest::keyClicks(window.Memo1, QStringLiteral("RTN"));

    EXPECT_EQ(editorText(), QStringLiteral("RTN"));
    EXPECT_EQ(panel(4), kModified);
    EXPECT_FALSE(window.state().DocumentSaved);
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

TEST_F(StartupTest, MnemonicListFeedsColoursAndCompletion) {
    kx::TForm1& window = startGerman();
    const auto& keywords = window.Memo1->rules().Items[kx::kRuleMnemonics].Keywords;
    for (const char* expected : {"LP", "CAL", "LII", "LIA", "RTN", "JRNZP"}) {
        EXPECT_NE(std::find(keywords.begin(), keywords.end(), expected), keywords.end())
            << expected;
    }
    // The table is indexed by the instruction's byte value, and 0x37 is the entry for RTN.
    EXPECT_EQ(window.mnemonicTable()[0x37].mnemonic, "RTN");
    window.action(QStringLiteral("Autovervollstndigen1"))->setChecked(true);
    activate();
    // The first mnemonic in list order that begins with R is RA.
    type(QStringLiteral("r"));
    // The completion follows the case of the typed letter: "r" becomes "ra", although the list is
    // in capitals.
    EXPECT_EQ(editorText(), QStringLiteral("ra"));
}

TEST_F(StartupTest, MissingMnemonicListIsReportedAndStartUpGoesOn) {
    ASSERT_TRUE(QFile::remove(QDir(programDir()).filePath(QStringLiteral("Mnemonic.txt"))));
    prompter.expectMessage(
        {QStringLiteral("Die Mnemonicliste wurde nicht gefunden! Der Disassembler ist "
                        "nicht verf\u00fcgbar!"),
         false, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    kx::TForm1& window = startGerman();
    EXPECT_TRUE(window.startedUp());
    // Without the list an entry holds its own index in decimal between question marks: 0x37 is 55,
    // so "?55?". The table can still be read at that index.
    EXPECT_EQ(window.mnemonicTable()[0x37].mnemonic, "?55?");
}

TEST_F(StartupTest, VisibleProgressWindowFollowsTheModelAndMnemonicLoads) {
    showLoadingWindow(true);
    kx::TForm1& window = startGerman();
    std::vector<int> values;
    for (const auto& step : history(window)) {
        values.push_back(step.first);
    }
    // Equal neighbours pass as sorted, so a step may report the same position twice.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "the bar never moves back";
    // The command table fills the bar to 35, the completion words to 45, the
    // BASIC menus towards 60; the mnemonic list to 85, its menus beyond.
    for (const int mark : {15, 35, 45, 60, 70, 85, 100}) {
        EXPECT_NE(std::find(values.begin(), values.end(), mark), values.end()) << mark;
    }
    // Both ends are excluded, so the milestones checked above do not count. With the window hidden
    // there would be no positions at all between 15 and 60.
    const auto between = [&](int low, int high) {
        return std::count_if(values.begin(), values.end(),
                             [&](int v) { return v > low && v < high; });
    };
    EXPECT_GT(between(15, 35), 10) << "the bar moves while the command file is read";
    EXPECT_GT(between(45, 60), 10) << "and while the BASIC menus are built";
    EXPECT_GT(between(85, 100), 10) << "and while the instruction menus are built";
    // Showing the window is limited to the start-up itself: it is hidden again by the time
    // start-up is done, while its history can still be read.
    EXPECT_FALSE(window.loadingWindow()->isVisible());
}

} // namespace
} // namespace kxtest
