// Switching the language with "Sprache...": captions, hints, dialog filters
// and messages change at once and the choice is stored; a broken file
// changes nothing. Help follows the language too.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "basic/model_commands.h"
#include "basic/pcsel_dialog.h"
#include "shell/info_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace kxtest {
namespace {

// Drives the language dialog through the prompter and compares what the form then shows, holds in
// its state and stores on disk. Most expected texts are read by line number from the shipped
// language files, so rewording a line there needs no change here; literals stand for texts that
// are fixed here. chooseLanguage keeps the order the prompter needs: queue the answer, press the
// key, check that it was used. Refused and cancelled switches are proved by the German state
// staying as it was.
QString english(int n) {
    return languageLine(QStringLiteral("English.lng"), n);
}
// In a caption "&" marks the access key. Hints and dialog titles show the same line without it.
QString withoutAmpersands(QString text) {
    return text.remove(u'&');
}
// The form's state holds its messages as bytes in code page 1252, so expected texts are converted
// before they are compared.
std::string bytes(const QString& text) {
    return kx::toCp1252(text).bytes;
}

class LanguageTest : public ShellTest {
protected:
    // The filter is the German one, so this fits only while German is the active language. A test
    // that switches back from English has to queue its own expectation.
    void expectLanguageDialog(const QString& file) {
        prompter.expectOpenFile({.title = QString(),
                                 .filter = languageLine(QStringLiteral("Deutsch.lng"), 57),
                                 .defaultSuffix = QStringLiteral("lng"),
                                 .folder = programDir(),
                                 .answer = file});
    }
    void pressCtrlL() {
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_L, Qt::ControlModifier);
    }
    // Ctrl+L, with the language dialog answered by `file`.
    void chooseLanguage(const QString& file) {
        expectLanguageDialog(file);
        pressCtrlL();
        prompter.verifyAllConsumed();
    }
    // Reads the file on disk, so it proves that a choice was stored and not just kept in memory.
    // An empty result means the key is missing.
    QByteArray settingsLine(const QByteArray& key) {
        for (const QByteArray& line : readBytes(settingsPath()).split('\n')) {
            // The "=" belongs to the comparison, so a longer key that merely begins with the same
            // letters does not match.
            if (line.startsWith(key + '=')) {
                return line.trimmed();
            }
        }
        return {};
    }
    // Lines 1 to `count` of the English file, with line `blank` left empty.
    QString writeBrokenLanguage(int count, int blank) {
        QByteArray text;
        const QList<QByteArray> lines =
            readBytes(QStringLiteral(KX_DATA_DIR "/English.lng")).split('\n');
        for (int n = 1; n <= count; ++n) {
            text += (n == blank ? QByteArray() : lines.value((n - 1) % 236).trimmed()) + "\r\n";
        }
        const QString path = QDir(programDir()).filePath(QStringLiteral("Broken.lng"));
        writeBytes(path, text);
        return path;
    }
};

// The transfer menu, its tool buttons, the stop entry, the settings dialog
// and the transfer's messages follow the language.
TEST_F(LanguageTest, TransferEntriesButtonsDialogAndMessagesFollowTheLanguage) {
    kx::TForm1& window = startGerman();
    chooseLanguage(QDir(programDir()).filePath(QStringLiteral("English.lng")));
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("Datentransfer1"))->title(), english(46));
    struct Entry {
        const char* menu;
        const char* button;
        int line;
        const char* shortcut;
    };
    // Menu entry and tool button of one command share a language line. The short-cut is added to
    // the button's hint only, and stays empty where the command has none.
    const Entry entries[] = {{"Insfensterempfangen1", "BtnFensterempfangen", 47, " - F5"},
                             {"Fenstersenden1", "BtnFenstersenden", 48, " - F4"},
                             {"Dateisenden1", "BtnDateisenden", 49, ""},
                             {"Dateiempfangen2", "BtnDateiempfangen", 50, ""},
                             {"Test1", "BtnTest", 51, ""},
                             {"Einstellungen1", "BtnEinstellungen", 52, " - F11"}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.menu);
        EXPECT_EQ(window.action(QString::fromLatin1(e.menu))->text(), english(e.line));
        EXPECT_EQ(window.action(QString::fromLatin1(e.button))->toolTip(),
                  withoutAmpersands(english(e.line)) + QString::fromLatin1(e.shortcut));
    }
    EXPECT_EQ(window.action(QStringLiteral("Stopp1"))->text(), english(118));
    // The test does not open this dialog: it has to exist already and take its new title while
    // hidden.
    EXPECT_EQ(window.findChild<QDialog*>(QStringLiteral("Tparams"))->windowTitle(), english(97));
    EXPECT_EQ(window.state().Texts.SendStopped, bytes(english(239)));
    EXPECT_EQ(window.state().Texts.FileSent, bytes(english(91)));
}

TEST_F(LanguageTest, SwitchChangesCaptionsHintsFiltersAndMessages) {
    kx::TForm1& window = startGerman();
    // Typing marks the document as modified. That puts a text in panel 4 which the switch must
    // translate, and makes Ctrl+N ask its question at the end.
    type(QStringLiteral("RTN"));
    ASSERT_EQ(panel(4), kModified);
    chooseLanguage(QDir(programDir()).filePath(QStringLiteral("English.lng")));

    QAction* newEntry = window.action(QStringLiteral("Neu1"));
    EXPECT_EQ(newEntry->text(), english(6));
    // English hints name the key "Ctrl", as English keyboards do.
    EXPECT_EQ(newEntry->statusTip(), withoutAmpersands(english(6)) + QStringLiteral(" - Ctrl+N"));
    EXPECT_EQ(window.action(QStringLiteral("Ende1"))->text(), english(12));
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("Datei1"))->title(), english(1));
    EXPECT_EQ(window.action(QStringLiteral("InsFensterassemblieren1"))->statusTip(),
              withoutAmpersands(english(31)) + QStringLiteral(" - F6"));
    // The drop-down twins show the caption without "&" and with the short-cut.
    EXPECT_EQ(window.action(QStringLiteral("BtnAssDez"))->text(),
              withoutAmpersands(english(28)) + " - F9");
    EXPECT_EQ(window.action(QStringLiteral("BtnAssBasic"))->text(),
              withoutAmpersands(english(30)) + " - F10");
    EXPECT_EQ(window.action(QStringLiteral("BtnAssBasic"))->statusTip(),
              withoutAmpersands(english(30)) + " - F10");
    // This command has no short-cut, so the caption stands alone.
    EXPECT_EQ(window.action(QStringLiteral("BtnAssHex"))->text(), withoutAmpersands(english(29)));
    EXPECT_EQ(window.action(QStringLiteral("BtnAssDez"))->statusTip(),
              withoutAmpersands(english(28)) + " - F9");
    EXPECT_EQ(window.action(QStringLiteral("AssemblerModus1"))->text(), english(183));
    EXPECT_EQ(window.openFilter(), english(55));
    EXPECT_EQ(window.saveFilter(), english(56));
    // The menus of models, BASIC and the extras.
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("Extras1"))->title(), english(4));
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("PocketComputer1"))->title(), english(179));
    // The dialog takes its title from the same line as the menu, less the "&".
    EXPECT_EQ(window.models().pcsel()->windowTitle(), withoutAmpersands(english(179)));
    EXPECT_EQ(window.models().pcsel()->okButton()->text(), english(115));
    EXPECT_EQ(window.models().pcsel()->cancelButton()->text(), english(116));
    // Two separate menus carry the same caption, and both must be updated.
    for (const char* name : {"Einsetzen1", "Einsetzen2"}) {
        EXPECT_EQ(window.findChild<QMenu*>(QString::fromLatin1(name))->title(), english(21))
            << name;
    }
    EXPECT_EQ(window.action(QStringLiteral("BasicRENUM1"))->statusTip(),
              withoutAmpersands(english(45)) + QStringLiteral(" - F12"));
    EXPECT_EQ(window.action(QStringLiteral("Zeilenbeschrnkung1"))->text(), english(202));
    // The hint has a language line of its own here, and is not built from the caption and a
    // short-cut as for the entries above.
    EXPECT_EQ(window.action(QStringLiteral("Zeilenbeschrnkung1"))->statusTip(), english(203));
    EXPECT_EQ(window.action(QStringLiteral("Programmgreberechnen1"))->text(), english(204));
    EXPECT_EQ(window.action(QStringLiteral("Programmgreberechnen1"))->statusTip(), english(205));
    EXPECT_EQ(window.action(QStringLiteral("Schriftart1"))->text(), english(170));
    EXPECT_EQ(window.action(QStringLiteral("Schriftart1"))->toolTip(), english(170));

    EXPECT_EQ(window.state().Texts.AskOverwrite, bytes(english(79)));
    EXPECT_EQ(window.state().Texts.AskSaveNow, bytes(english(80)));
    EXPECT_EQ(panel(4), english(74)); // the modified mark follows at once
    EXPECT_EQ(panel(1), QStringLiteral("English.lng"));
    // A file in the program folder is kept by its bare name; one from elsewhere is kept with its
    // path, as a later test shows.
    EXPECT_EQ(window.state().LanguageFile, "English.lng");
    EXPECT_EQ(settingsLine("Sprache"), QByteArray("Sprache=English.lng"));

    // The pointer over the New button shows the English hint.
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    // The hint takes over panel 1, so the file name shown there has to be checked before the
    // pointer moves.
    QTest::mouseMove(toolBar->widgetForAction(newEntry));
    EXPECT_EQ(panel(1), withoutAmpersands(english(6)) + QStringLiteral(" - Ctrl+N"));

    // The next question speaks English.
    prompter.expectMessage(
        {english(80), false, english(76), Icon::Warning, Buttons::YesNoCancel, Answer::Cancel});
    QTest::keyClick(window.Memo1, Qt::Key_N, Qt::ControlModifier);
    // Cancel must stop the New command, leaving the typed text in place.
    EXPECT_EQ(editorText(), QStringLiteral("RTN"));
}

TEST_F(LanguageTest, OutputDialogsAndAssemblerErrorsFollowTheLanguage) {
    writeBytes(doc(QStringLiteral("bad.asm")), "ORG 16384\r\nLIA 300\r\n");
    // German is set before the start because chooseLanguage expects the German dialog, and the
    // source file is passed to start() to be opened.
    writeGermanSettings();
    kx::TForm1& window = start({doc(QStringLiteral("bad.asm"))});
    chooseLanguage(QDir(programDir()).filePath(QStringLiteral("English.lng")));

    prompter.expectSaveFile({.title = withoutAmpersands(english(27)),
                             .filter = english(56),
                             .defaultSuffix = QStringLiteral("bin"),
                             .answer = doc(QStringLiteral("x.bin"))});
    prompter.expectMessage({QStringLiteral("Error 11 in line 1: LIA 300 - ") + english(236), false,
                            QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
    window.action(QStringLiteral("Binrcode1"))->trigger();
    // A file name was given, yet a failed assembly must not leave a file behind.
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("x.bin"))));
}

TEST_F(LanguageTest, LanguageOutsideTheProgramFolderIsStoredWithItsPathAndLoadsNextTime) {
    const QString outside = doc(QStringLiteral("Mine.lng"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/English.lng"), outside));
    kx::TForm1& window = startGerman();
    chooseLanguage(outside);
    const QString stored = QFileInfo(outside).absoluteFilePath();
    // The settings file holds the path in UTF-8, while the running state holds it in code page
    // 1252, so the two checks convert differently.
    EXPECT_EQ(settingsLine("Sprache"), "Sprache=" + stored.toUtf8());
    ASSERT_TRUE(window.close());

    // The German settings are not written again in between, so the English caption shows that the
    // stored path was read and loaded.
    kx::TForm1& next = start();
    EXPECT_EQ(next.action(QStringLiteral("Neu1"))->text(), english(6));
    EXPECT_EQ(kx::fromCp1252(next.state().LanguageFile), stored);
}

TEST_F(LanguageTest, IncompleteLanguageFileIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        int count;
        int blank; // 0: none
    };
    // Each file fails for its own reason: the first has no gap but is too short, the second is
    // longer and has one empty line, the third has no content at all.
    const Case cases[] = {
        {"235 lines", 235, 0}, {"line 100 empty of 240", 240, 100}, {"empty file", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew for each case, so that nothing left over from the previous file can hide a
        // change.
        kx::TForm1& window = startGerman();
        type(QStringLiteral("RTN"));
        const QString broken = writeBrokenLanguage(c.count, c.blank);
        expectLanguageDialog(broken);
        // The error message must be queued before the key press as well, which is why
        // chooseLanguage does not fit here.
        prompter.expectMessage(
            {kLanguageFileBroken, false, kError, Icon::Error, Buttons::Ok, Answer::Ok});
        pressCtrlL();
        prompter.verifyAllConsumed();

        EXPECT_EQ(window.action(QStringLiteral("Neu1"))->text(), QStringLiteral("&Neu"));
        EXPECT_EQ(window.action(QStringLiteral("Neu1"))->statusTip(),
                  QStringLiteral("Neu - Strg+N"));
        EXPECT_EQ(window.state().Texts.AskOverwrite, bytes(kAskOverwrite));
        EXPECT_EQ(window.state().LanguageFile, "Deutsch.lng");
        // Error descriptions come from the language file too, so a file that was taken over
        // halfway would show here.
        EXPECT_EQ(window.errorDescription(2),
                  bytes(languageLine(QStringLiteral("Deutsch.lng"), 227)));
        EXPECT_EQ(panel(4), kModified);
        EXPECT_EQ(settingsLine("Sprache"), QByteArray("Sprache=Deutsch.lng"));
    }
}

TEST_F(LanguageTest, CancelledLanguageDialogChangesAndWritesNothing) {
    kx::TForm1& window = startGerman();
    // The whole file is kept for comparison, so a change to any other setting would show as well.
    const QByteArray before = readBytes(settingsPath());
    prompter.expectOpenFile(
        {.title = QString(), .defaultSuffix = QStringLiteral("lng"), .answer = std::nullopt});
    pressCtrlL();

    EXPECT_EQ(readBytes(settingsPath()), before);
    EXPECT_EQ(window.action(QStringLiteral("Neu1"))->text(), QStringLiteral("&Neu"));
    EXPECT_EQ(window.state().LanguageFile, "Deutsch.lng");
}

TEST_F(LanguageTest, HelpWithoutAHelpFileAsksForOneTitledByTheHelpCaption) {
    kx::TForm1& window = startGerman();
    // The same filter is expected in both languages; only the dialog's title follows the switch.
    const QString filter =
        QStringLiteral("Help files (*.hlp,*.chm)|*.chm;*.hlp|All files (*.*)|*.*");
    prompter.expectOpenFile({.title = QStringLiteral("Hilfe"),
                             .filter = filter,
                             .defaultSuffix = QString(),
                             .answer = std::nullopt});
    activate();
    QTest::keyClick(window.Memo1, Qt::Key_F1);
    prompter.verifyAllConsumed();

    chooseLanguage(QDir(programDir()).filePath(QStringLiteral("English.lng")));
    prompter.expectOpenFile({.title = withoutAmpersands(english(53)),
                             .filter = filter,
                             .defaultSuffix = QString(),
                             .answer = std::nullopt});
    QTest::keyClick(window.Memo1, Qt::Key_F1);
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// A new box for each call picks up the translation in force at that moment. It is not shown, so
// nothing waits for an answer.
QString yesButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

// Replaces the editor's text, so a caller loses what was typed before. The hint is read from panel
// 1 of the status bar.
QString instructionHintForLia(kx::TForm1& window) {
    window.Memo1->setPlainText(QStringLiteral("LIA 5"));
    QTextCursor cursor = window.Memo1->textCursor();
    cursor.setPosition(1);
    // textCursor() returns a copy, so the moved cursor has to be set back. From position 1 the
    // Right key stays within the instruction.
    window.Memo1->setTextCursor(cursor);
    QTest::keyClick(window.Memo1, Qt::Key_Right); // a key runs the hint
    return window.SB->panelText(1);
}

TEST_F(LanguageTest, QtTextsInstructionHintsAndBuiltInTextsFollowTheLanguage) {
    kx::TForm1& window = startGerman();
    // Qt's own buttons speak German with the German language file.
    EXPECT_EQ(yesButtonText(), QStringLiteral("&Ja"));
    EXPECT_EQ(window.action(QStringLiteral("BtnAssDez"))->text(),
              QStringLiteral("Dezimalcode - F9"));
    EXPECT_EQ(window.action(QStringLiteral("Neu1"))->statusTip(), QStringLiteral("Neu - Strg+N"));
    EXPECT_EQ(instructionHintForLia(window), QStringLiteral("2: Lade den Akku A mit dem Wert n"));
    EXPECT_TRUE(window.germanTexts());

    chooseLanguage(QDir(programDir()).filePath(QStringLiteral("English.lng")));
    EXPECT_EQ(yesButtonText(), QStringLiteral("&Yes"));
    EXPECT_EQ(instructionHintForLia(window),
              QStringLiteral("2: Load accumulator A with the value n"));
    EXPECT_FALSE(window.germanTexts());
    // This window's texts are chosen by the flag and not by a line number, so the test hands over
    // the form's own flag and looks for a literal.
    kx::TInfo info({}, window.germanTexts());
    QStringList labels;
    for (const QLabel* label : info.findChildren<QLabel*>()) {
        labels << label->text();
    }
    // The labels are joined because it does not matter which of them holds the text.
    EXPECT_TRUE(labels.join(u'\n').contains(QStringLiteral("Development environment")))
        << labels.join(u'\n').toStdString();

    // Back in German, the German list's descriptions return.
    prompter.expectOpenFile({.filter = english(57),
                             .answer = QDir(programDir()).filePath(QStringLiteral("Deutsch.lng"))});
    pressCtrlL();
    prompter.verifyAllConsumed();
    EXPECT_EQ(yesButtonText(), QStringLiteral("&Ja"));
    EXPECT_TRUE(instructionHintForLia(window).startsWith(QStringLiteral("2: Lade")));
}

TEST_F(LanguageTest, CapacityErrorSpeaksTheChosenLanguage) {
    // One symbol more than a program may define.
    QByteArray source = "ORG 16384\r\n";
    // Both ends count: S0 to S8193 are 8194 symbols, one above the limit of 8193 named in the
    // messages.
    for (int n = 0; n <= 8193; ++n) {
        source += "S" + QByteArray::number(n) + " EQU 1\r\n";
    }
    source += "RTN\r\n";
    writeBytes(doc(QStringLiteral("many.asm")), source);
    writeGermanSettings();
    kx::TForm1& window = start({doc(QStringLiteral("many.asm"))});
    struct Case {
        const char* language;
        QString description;
    };
    // German has to come first. chooseLanguage expects the German filter, which is right for both
    // rounds only if English is loaded last; the first round simply loads German again.
    const Case cases[] = {
        {"Deutsch.lng", QStringLiteral("Zu viele Symbole: ein Programm darf h\u00f6chstens 8193 "
                                       "Marken und EQU-Symbole festlegen")},
        {"English.lng", QStringLiteral("Too many symbols: a program may define at most 8193 "
                                       "labels and EQU symbols")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        chooseLanguage(QDir(programDir()).filePath(QString::fromLatin1(c.language)));
        prompter.expectMessage({c.description, true, QStringLiteral("Kestrelix"), Icon::Error,
                                Buttons::Ok, Answer::Ok});
        activate();
        // The source is assembled again in each round, so the message is made in the language just
        // chosen.
        QTest::keyClick(window.Memo1, Qt::Key_F6);
        prompter.verifyAllConsumed();
        // Only the end is compared, which leaves room for other text before the description.
        EXPECT_TRUE(panel(1).endsWith(c.description)) << panel(1).toStdString();
    }
}

} // namespace
} // namespace kxtest
