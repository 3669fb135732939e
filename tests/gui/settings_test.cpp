// The settings file: written on close with every key in order, read back at
// the next start, invalid values corrected and written back at once.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "editor/editing_commands.h"
#include "shell_fixture.h"

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace kxtest {
namespace {

// Checks the line ends as well as returning the lines: the text must end in CR LF, and no LF may
// follow another character than CR. The last CR LF is cut off before splitting, so "a\r\nb\r\n"
// gives "a" and "b" without an empty third entry.
QStringList fileLines(const QString& path) {
    QString text = QString::fromLatin1(readBytes(path));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Takes the text before the first equals sign. A line without one, such as "[Kestrelix]", is
// returned whole, so section lines keep their place in the list and their order is compared too.
QStringList keyNames(const QStringList& lines) {
    QStringList keys;
    for (const QString& line : lines) {
        keys << line.section(u'=', 0, 0);
    }
    return keys;
}

// A family this system has: a stored family it lacks gives way to the
// fixed-pitch font.
QString installedFamily() {
    // QFontInfo reports the font the system really uses for the default font, while QFont alone
    // would report the family that was asked for.
    return QFontInfo(QFont()).family();
}

class SettingsTest : public ShellTest {};

TEST_F(SettingsTest, FirstCloseWritesTheSectionAndAllSeventeenKeysInOrder) {
    // Without a settings file no language is stored, so the start asks for a language file. The
    // test gives no answer, which is why "Sprache=" is expected to be empty further down.
    prompter.expectOpenFile({.title = QStringLiteral("Language"), .answer = std::nullopt});
    kx::TForm1& window = start();
    // Starting alone must not create the file; otherwise the lines below would not show what
    // closing writes.
    ASSERT_FALSE(QFile::exists(settingsPath()));
    ASSERT_TRUE(window.close());

    const QStringList lines = fileLines(settingsPath());
    EXPECT_EQ(keyNames(lines),
              (QStringList{"[Kestrelix]", "Comport", "Baudrate", "Datenbits", "Parity", "Stoppbits",
                           "Crtyp", "Endcode", "Autoendcode", "CTS", "Autovervollst",
                           "Zeilenbeschr", "Zeilenumbruch", "Sprache", "Schrift", "Modell",
                           "Autobeschreibung", "Assemblermodus"}));
    // The values are compared in three parts because the font depends on the system: entries 0 to
    // 13 are fixed, entry 14 is the font, and entries 15 to 17 are fixed again.
    EXPECT_EQ(lines.mid(0, 14),
              (QStringList{"[Kestrelix]", "Comport=1", "Baudrate=1200", "Datenbits=8", "Parity=N",
                           "Stoppbits=1", "Crtyp=C", "Endcode=&1A", "Autoendcode=0", "CTS=1",
                           "Autovervollst=0", "Zeilenbeschr=0", "Zeilenumbruch=0", "Sprache="}));
    // "Courier New", or the fixed-pitch font that stands in for it.
    const QString family = kx::availableEditorFont(QFont(QStringLiteral("Courier New"))).family();
    // The comma belongs to the comparison: without it a longer family name that merely begins with
    // the expected one would pass.
    EXPECT_TRUE(lines[14].startsWith(QStringLiteral("Schrift=") + family + QLatin1Char(',')))
        << lines[14].toStdString();
    EXPECT_EQ(lines.mid(15),
              (QStringList{"Modell=1360", "Autobeschreibung=1", "Assemblermodus=1"}));
}

TEST_F(SettingsTest, StoredValuesAreAppliedAndKeptWithTheRestOfTheFile) {
    const QString font = QStringLiteral("Schrift=%1,12,clRed,1,0,0,0").arg(installedFamily());
    // Three of the seventeen keys are left out on purpose: Autovervollst, Zeilenbeschr and
    // Autobeschreibung. Closing adds them after Assemblermodus, which puts "[Other]" four lines
    // below it. The note and the foreign section are there to show that lines the program does not
    // own survive.
    writeSettings({"; my own note", "[Kestrelix]", "Comport=3", "Baudrate=9600", "Datenbits=7",
                   "Parity=E", "Stoppbits=2", "Crtyp=L", "Endcode=&H0D", "Autoendcode=1", "CTS=0",
                   "Zeilenumbruch=1", "Sprache=English.lng", font, "Modell=1403",
                   "Assemblermodus=0", "[Other]", "Key=kept"});
    // Taken before the start, so that the later comparison catches any rewriting while the
    // settings are read.
    const QByteArray before = readBytes(settingsPath());
    kx::TForm1& window = start();

    const kx::LinkSettings& link = window.state().Link;
    EXPECT_EQ(link.Comport, "3");
    EXPECT_EQ(link.Baudrate, "9600");
    EXPECT_EQ(link.Datenbits, "7");
    EXPECT_EQ(link.Parity, "E");
    EXPECT_EQ(link.Stoppbits, "2");
    EXPECT_EQ(link.Crtyp, "L");
    EXPECT_EQ(link.Endcode, "&H0D");
    EXPECT_TRUE(link.Autoendcode);
    EXPECT_FALSE(link.CTS);
    // Zeilenumbruch=1 shows in two properties of the editor: lines wrap at its width, and the
    // horizontal scroll bar is switched off.
    EXPECT_EQ(window.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(window.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window.Memo1->font().family(), installedFamily());
    EXPECT_EQ(window.Memo1->font().pointSize(), 12);
    EXPECT_TRUE(window.Memo1->font().bold());
    EXPECT_FALSE(window.Memo1->font().italic());
    EXPECT_EQ(panel(3), QStringLiteral("PC-1403"));
    EXPECT_EQ(window.state().CurrentModel, "1403");
    EXPECT_FALSE(window.assemblerModeChecked());
    EXPECT_EQ(window.state().LanguageFile, "English.lng");
    // Nothing needed correcting: the file is as it was.
    EXPECT_EQ(readBytes(settingsPath()), before);

    ASSERT_TRUE(window.close());
    const QStringList lines = fileLines(settingsPath());
    EXPECT_EQ(lines.front(), QStringLiteral("; my own note"));
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"[Other]", "Key=kept"}));
    for (const QString& line :
         {QStringLiteral("Comport=3"), QStringLiteral("Baudrate=9600"),
          QStringLiteral("Endcode=&H0D"), QStringLiteral("CTS=0"),
          QStringLiteral("Zeilenumbruch=1"), QStringLiteral("Sprache=English.lng"), font,
          QStringLiteral("Modell=1403"), QStringLiteral("Assemblermodus=0")}) {
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    }
    // Keys the file did not have are added at the end of their section.
    EXPECT_EQ(lines.indexOf(QStringLiteral("Assemblermodus=0")) + 4,
              lines.indexOf(QStringLiteral("[Other]")));
}

TEST_F(SettingsTest, ModeChosenInOneRunIsThereInTheNext) {
    kx::TForm1& first = startGerman();
    first.action(QStringLiteral("BASICModus1"))->trigger();
    ASSERT_TRUE(first.close());

    // This must be start and not startGerman, which would write a new settings file and lose the
    // stored mode. The call also destroys the first window, so the reference first must not be
    // used after it.
    kx::TForm1& second = start();
    EXPECT_FALSE(second.assemblerModeChecked());
    EXPECT_TRUE(second.action(QStringLiteral("BASICModus1"))->isChecked());
}

// One row of the table: a file holding key=stored must hold key=corrected after the start.
struct CorrectionCase {
    const char* key;
    const char* stored;
    const char* corrected;
};

TEST_F(SettingsTest, InvalidSerialValuesAreReplacedByDefaultsAndWrittenBackAtStartUp) {
    // The values lie just outside what is accepted or are malformed: Comport 5 is refused while 4
    // passes in the next test, and "&100" is hexadecimal 256, one more than a byte can hold.
    // Endcode has two rows, one too large and one that is not hexadecimal.
    const CorrectionCase cases[] = {
        {"Comport", "5", "1"},      {"Baudrate", "12x0", "1200"}, {"Datenbits", "9", "8"},
        {"Parity", "X", "N"},       {"Stoppbits", "3", "1"},      {"Crtyp", "Z", "C"},
        {"Endcode", "&100", "&1A"}, {"Endcode", "xyz", "&1A"},
    };
    for (const CorrectionCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        const QString key = QString::fromLatin1(c.key);
        // The file is written anew for each row, so no correction carries over to the next. The
        // stored language keeps the start from asking for one.
        writeSettings(
            {"[Kestrelix]", key + "=" + QString::fromLatin1(c.stored), "Sprache=Deutsch.lng"});
        start();

        // Rewritten in place before the window is closed.
        const QStringList lines = fileLines(settingsPath());
        // Guards the access to lines[2]; the count is a minimum, so further lines would not fail
        // here.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[1], key + "=" + QString::fromLatin1(c.corrected));
        EXPECT_EQ(lines[2], QStringLiteral("Sprache=Deutsch.lng"));
        // A correction must replace the line: a second line with the same key would be counted as
        // 2.
        EXPECT_EQ(keyNames(lines).count(key), 1);
    }
}

// The three end codes also cover three ways of writing a hexadecimal byte: with "&", with "&H" and
// without a prefix. Since whole files are compared, the test further shows that a start does not
// add the keys that are absent.
TEST_F(SettingsTest, AcceptedSerialValuesLeaveTheFileAlone) {
    // The end codes name the bytes 26, 13 and 127.
    const char* const accepted[] = {"Endcode=&1A", "Endcode=&H0D", "Endcode=7F", "Baudrate=9600",
                                    "Comport=4"};
    for (const char* line : accepted) {
        SCOPED_TRACE(line);
        writeSettings({"[Kestrelix]", QString::fromLatin1(line), "Sprache=Deutsch.lng"});
        const QByteArray before = readBytes(settingsPath());
        start();
        EXPECT_EQ(readBytes(settingsPath()), before);
    }
}

TEST_F(SettingsTest, StoredLanguageThatDoesNotExistIsReportedAndGermanIsLoaded) {
    writeSettings({"[Kestrelix]", "Sprache=Missing.lng"});
    // The message has to be expected before the start, because it appears while the window is
    // starting up.
    prompter.expectMessage({QStringLiteral("Die Sprachdatei wurde nicht gefunden!"), false,
                            QStringLiteral("Fehler"), Icon::Error, Buttons::Ok, Answer::Ok});
    kx::TForm1& window = start();

    EXPECT_EQ(window.state().LanguageFile, "Deutsch.lng");
    EXPECT_EQ(panel(1), QStringLiteral("Deutsch.lng"));
    EXPECT_EQ(window.errorDescription(0),
              kx::toCp1252(languageLine(QStringLiteral("Deutsch.lng"), 225)).bytes);
}

// The value has two fields, a family and a size. The family is installed, so it would show in the
// editor if the incomplete value were applied in part. This relies on the default family differing
// from the editor's own font.
TEST_F(SettingsTest, FontValueWithoutSevenFieldsLeavesTheEditorFont) {
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=Deutsch.lng"),
                   QStringLiteral("Schrift=%1,12").arg(installedFamily())});
    kx::TForm1& window = start();
    EXPECT_NE(window.Memo1->font().family(), installedFamily());
    EXPECT_FALSE(window.Memo1->font().bold());
}

} // namespace
} // namespace kxtest
