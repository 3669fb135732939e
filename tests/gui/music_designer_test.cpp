// The music designer window: the note list, the octave, the length presets,
// dotting, the tempo arrows and the statement they make; its menu entry and
// its texts from a language file.

#include "app/language_file.h"
#include "shell_fixture.h"
#include "tools/music_designer.h"
#include "tools/music_designer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace kx {
namespace {

using kxtest::languageFile;

// Clicks are real mouse clicks on the widgets a user would click.
class MusicDesignerTest : public ::testing::Test {
protected:
    // Clicks go to points inside the widgets, and the list's item rectangles come from its layout,
    // so the window has to be shown before a test uses them.
    void SetUp() override { window.show(); }

    // The whole caption has to match, so C finds C and not Cis as well. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void clickNote(const QString& name) {
        const QList<QListWidgetItem*> items = window.Tonklick->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        // An item scrolled out of sight has a rectangle outside the visible part of the list, and
        // a click there would miss it. So scroll first and ask for the rectangle afterwards.
        window.Tonklick->scrollToItem(items.front());
        const QRect rect = window.Tonklick->visualItemRect(items.front());
        // The rectangle is in the viewport's coordinates, and the viewport is the widget that
        // receives the list's mouse events.
        QTest::mouseClick(window.Tonklick->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Octaves count from 1 as on the buttons, the array from 0: octave 5 presses octaves[4]. An
    // octave of 0 would wrap round to a huge index.
    void clickOctave(int octave) {
        clickButton(window.octaves[static_cast<std::size_t>(octave - 1)]);
    }
    // The index counts from 0, from the whole note to the sixteenth at 4.
    void clickPreset(std::size_t index) { clickButton(window.presets[index]); }
    void clickDotted() { clickButton(window.Punktiert); }
    // On the check mark, where a wide button takes a click whatever its
    // caption's length.
    static void clickButton(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Replaces a field's text as typing does.
    static void typeInto(QLineEdit* field, const QString& text) {
        // The field is emptied with a key of its own, so an empty text leaves it empty: keyClicks
        // then has nothing to send. The window also sees the states in between, such as "1" and
        // "12" on the way to "120"; the tests look at the final one only.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    QString outp() const { return window.Outp->text(); }

    // GoogleTest builds a new fixture for each test, so each one starts again from octave 2, tempo
    // 110, length 16 and no note.
    TMusikdesigner window;
};

TEST_F(MusicDesignerTest, StartsWithTheDesignedChoices) {
    EXPECT_EQ(window.objectName(), QStringLiteral("TMusikdesigner"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Musikdesigner"));
    for (std::size_t i = 0; i < window.octaves.size(); ++i) {
        EXPECT_EQ(window.octaves[i]->text(), QStringLiteral("&%1").arg(i + 1));
        // Index 1 is octave 2, the one later tests count on when they click a note without
        // choosing an octave.
        EXPECT_EQ(window.octaves[i]->isChecked(), i == 1);
    }
    ASSERT_EQ(window.Tonklick->count(), 12);
    const QStringList notes = {QStringLiteral("C"),   QStringLiteral("Cis"), QStringLiteral("D"),
                               QStringLiteral("Dis"), QStringLiteral("E"),   QStringLiteral("F"),
                               QStringLiteral("Fis"), QStringLiteral("G"),   QStringLiteral("Gis"),
                               QStringLiteral("A"),   QStringLiteral("Ais"), QStringLiteral("H")};
    for (int i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(window.Tonklick->item(i)->text(), notes[i]);
    }
    // No note is selected at first, and so the statement field checked at the end of this test is
    // empty.
    EXPECT_TRUE(window.Tonklick->selectedItems().isEmpty());
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("110"));
    EXPECT_EQ(window.editlen->text(), QStringLiteral("16"));
    const QStringList presets = {QStringLiteral("&Ganze"), QStringLiteral("&Halbe"),
                                 QStringLiteral("&Viertel"), QStringLiteral("&Achtel"),
                                 QStringLiteral("&Sechzehntel")};
    for (std::size_t i = 0; i < window.presets.size(); ++i) {
        EXPECT_EQ(window.presets[i]->text(), presets[static_cast<int>(i)]);
        // Index 4 is the sixteenth, which agrees with the 16 in the length field.
        EXPECT_EQ(window.presets[i]->isChecked(), i == 4);
    }
    EXPECT_EQ(window.Punktiert->text(), QStringLiteral("&Punktiert"));
    EXPECT_FALSE(window.Punktiert->isChecked());
    EXPECT_EQ(window.bpmLabel->text(), QStringLiteral("&BPM:"));
    EXPECT_EQ(window.lenLabel->text(), QStringLiteral("&L\u00e4nge:"));
    // The buddy is the field that gets the focus when the label's shortcut letter is pressed.
    EXPECT_EQ(window.bpmLabel->buddy(), window.editbpm);
    EXPECT_EQ(window.lenLabel->buddy(), window.editlen);
    EXPECT_EQ(window.groupTon->title(), QStringLiteral("Ton"));
    EXPECT_EQ(window.groupOktave->title(), QStringLiteral("Oktave"));
    EXPECT_EQ(window.groupLaenge->title(), QStringLiteral("L\u00e4nge"));
    EXPECT_TRUE(window.groupTon->isAncestorOf(window.Tonklick));
    EXPECT_TRUE(window.groupTon->isAncestorOf(window.octaves[0]));
    EXPECT_TRUE(window.groupLaenge->isAncestorOf(window.editlen));
    EXPECT_TRUE(window.groupLaenge->isAncestorOf(window.Punktiert));
    // Empty means that no note has been chosen yet. It differs from "-", which stands there when a
    // note is chosen but the input gives no statement.
    EXPECT_EQ(outp(), QString());
    // A fixed size: the window cannot be pulled larger or smaller.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// Goes through tempo, length, preset, octave and arrow, each of which changes the statement once a
// note is selected. Without a note the field has to stay empty and not even show "-".
TEST_F(MusicDesignerTest, WithoutANoteTempoAndLengthChangeNothing) {
    typeInto(window.editbpm, QStringLiteral("120"));
    typeInto(window.editlen, QStringLiteral("4"));
    clickPreset(0);
    clickOctave(3);
    QTest::mouseClick(window.bpmUp, Qt::LeftButton);
    EXPECT_EQ(outp(), QString());
}

TEST_F(MusicDesignerTest, ClickingNotesAndOctavesMakesTheStatement) {
    struct Case {
        const char* note;
        int octave;
        const char* statement;
    };
    // At 110 beats per minute, a sixteenth.
    const std::array<Case, 8> cases = {{
        {"A", 2, "BEEP 1,123,61"},
        {"Ais", 1, "BEEP 1,252,32"},
        {"H", 1, "BEEP 1,237,34"},
        {"A", 1, "-"},
        {"C", 4, "BEEP 1,39,143"},
        {"F", 5, "BEEP 1,0,382"},
        {"Fis", 5, "-"},
        {"A", 2, "BEEP 1,123,61"},
    }};
    // The rows reach both ends of what can be stated. In octave 1, Ais still gives 252 as the
    // second number, while A, a semitone lower, gives "-". In octave 5, F comes down to 0 and Fis
    // gives "-". The last row repeats the first, to show that a "-" does not stick.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " " + std::to_string(c.octave));
        // Octave first, then the note; and the other way round.
        clickOctave(c.octave);
        clickNote(QString::fromLatin1(c.note));
        EXPECT_EQ(outp(), QString::fromLatin1(c.statement));
        // Goes to a different octave first, 4 if the case itself is in 5 and otherwise 5, so that
        // the octave click below is a real change. For A in octave 2 the note is clicked in octave
        // 5, and the click on 2 alone has to bring back BEEP 1,123,61.
        clickOctave(c.octave == 5 ? 4 : 5);
        clickNote(QString::fromLatin1(c.note));
        clickOctave(c.octave);
        EXPECT_EQ(outp(), QString::fromLatin1(c.statement));
    }
}

TEST_F(MusicDesignerTest, EditingTempoAndLengthRecomputes) {
    clickNote(QStringLiteral("A"));
    ASSERT_EQ(outp(), QStringLiteral("BEEP 1,123,61"));
    typeInto(window.editlen, QStringLiteral("4"));
    // The third number grows with the length: a quarter gives 241 where the sixteenth gave 61,
    // about four times as much. The second number belongs to the pitch and stays at 123.
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,241"));
    clickOctave(3);
    // An octave higher, the same quarter gives 481 instead of 241, so the third number depends on
    // the pitch as well as on the length.
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,50,481"));
    clickOctave(2);
    // 10.67 is 16 times two thirds, a dotted sixteenth. The result, 91, is about one and a half
    // times the plain 61, which shows that the fraction is not cut off.
    typeInto(window.editlen, QStringLiteral("10.67"));
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,91"));
    // A tempo or length the formula would divide by zero with, or no number.
    const std::array<std::pair<QLineEdit*, const char*>, 5> unusable = {{
        {window.editbpm, "0"},
        {window.editbpm, ""},
        {window.editbpm, "schnell"},
        {window.editlen, "0"},
        {window.editlen, ""},
    }};
    for (const auto& [field, text] : unusable) {
        SCOPED_TRACE(field->objectName().toStdString() + " '" + text + "'");
        // Both fields get good values again before one of them is spoiled, so that the "-" can
        // come only from the field under test. The ASSERT on the statement also shows that the
        // window recovers from the "-" of the round before.
        typeInto(window.editbpm, QStringLiteral("110"));
        typeInto(window.editlen, QStringLiteral("16"));
        ASSERT_EQ(outp(), QStringLiteral("BEEP 1,123,61"));
        typeInto(field, QString::fromLatin1(text));
        EXPECT_EQ(outp(), QStringLiteral("-"));
    }
    // The last round left the length empty, so both fields are typed afresh. C in octave 3 changes
    // note, octave and tempo together against the start of the test.
    typeInto(window.editbpm, QStringLiteral("120"));
    typeInto(window.editlen, QStringLiteral("4"));
    clickOctave(3);
    clickNote(QStringLiteral("C"));
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,100,263"));
}

TEST_F(MusicDesignerTest, PresetsWriteTheLengthPlainAndDotted) {
    clickNote(QStringLiteral("A"));
    struct Case {
        const char* plain;
        const char* plainStatement;
        const char* dotted;
        const char* dottedStatement;
    };
    // A dotted note lasts one and a half times as long, and as the length is a divisor, its value
    // is two thirds of the plain one: 8 becomes 5.33 and 1 becomes 0.67. A nullptr leaves the
    // statement for that row unchecked.
    const std::array<Case, 5> cases = {{
        {"1", "BEEP 1,123,962", "0.67", "BEEP 1,123,1436"},
        {"2", "BEEP 1,123,481", "1.33", "BEEP 1,123,723"},
        {"4", "BEEP 1,123,241", "2.67", nullptr},
        {"8", "BEEP 1,123,121", "5.33", "BEEP 1,123,181"},
        {"16", "BEEP 1,123,61", "10.67", "BEEP 1,123,91"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].plain);
        // 3 is no preset's value, so the text seen afterwards was written by the click. Without
        // this the sixteenth would find its 16 already in the field.
        typeInto(window.editlen, QStringLiteral("3"));
        clickPreset(i);
        EXPECT_TRUE(window.presets[i]->isChecked());
        EXPECT_EQ(window.editlen->text(), QString::fromLatin1(cases[i].plain));
        EXPECT_EQ(outp(), QString::fromLatin1(cases[i].plainStatement));
    }
    // Checked, the box converts the length once; the presets then write
    // their dotted values.
    window.Punktiert->setChecked(true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].dotted);
        clickPreset(i);
        // The presets write two decimals, 10.67 for the sixteenth, while ticking the box converts
        // with one decimal and gives 10.7.
        EXPECT_EQ(window.editlen->text(), QString::fromLatin1(cases[i].dotted));
        if (cases[i].dottedStatement) {
            EXPECT_EQ(outp(), QString::fromLatin1(cases[i].dottedStatement));
        }
    }
    // Clicking the chosen preset again writes its value over a typed one.
    typeInto(window.editlen, QStringLiteral("7"));
    // The loop ended on this preset, so it is already checked and its state does not change. The
    // window has to act on the click itself and not on a change of the checked state.
    clickPreset(4);
    EXPECT_EQ(window.editlen->text(), QStringLiteral("10.67"));
}

TEST_F(MusicDesignerTest, DottingConvertsTheLengthBothWays) {
    clickNote(QStringLiteral("A"));
    clickDotted();
    EXPECT_TRUE(window.Punktiert->isChecked());
    // 16 times two thirds is 10.67, written with one decimal as 10.7.
    EXPECT_EQ(window.editlen->text(), QStringLiteral("10.7"));
    // The statement follows the rounded text in the field: 10.7 gives 90, where the preset's 10.67
    // gives 91.
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,90"));
    clickDotted();
    EXPECT_FALSE(window.Punktiert->isChecked());
    // The way back also writes one decimal, so the field reads 16.0 and not the 16 it began with.
    // The statement is the same for both.
    EXPECT_EQ(window.editlen->text(), QStringLiteral("16.0"));
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,61"));
    // No number: left alone, whichever way the box goes.
    typeInto(window.editlen, QStringLiteral("lang"));
    clickDotted();
    EXPECT_EQ(window.editlen->text(), QStringLiteral("lang"));
    // The box still changes its state, and only the text is left as it is. The statement becomes
    // "-" as for other input that is no number.
    EXPECT_EQ(outp(), QStringLiteral("-"));
    clickDotted();
    EXPECT_EQ(window.editlen->text(), QStringLiteral("lang"));
}

TEST_F(MusicDesignerTest, TempoArrowsStepByFiveBetweenFiftyAndTwoHundredFifty) {
    clickNote(QStringLiteral("A"));
    QTest::mouseClick(window.bpmUp, Qt::LeftButton);
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("115"));
    // A faster tempo makes the same note shorter: the third number falls from 61 to 58, and at 105
    // below it rises to 63.
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,58"));
    QTest::mouseClick(window.bpmDown, Qt::LeftButton);
    QTest::mouseClick(window.bpmDown, Qt::LeftButton);
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("105"));
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,63"));
    // A typed number is where the next step starts, even if it is no multiple of five: 248 and 5
    // would be 253, which is held at 250.
    typeInto(window.editbpm, QStringLiteral("248"));
    QTest::mouseClick(window.bpmUp, Qt::LeftButton);
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("250"));
    // At the limit a further click changes nothing.
    QTest::mouseClick(window.bpmUp, Qt::LeftButton);
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("250"));
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,27"));
    typeInto(window.editbpm, QStringLiteral("52"));
    QTest::mouseClick(window.bpmDown, Qt::LeftButton);
    // The lower end works in the same way: 52 less 5 would be 47, which is held at 50.
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("50"));
    EXPECT_EQ(outp(), QStringLiteral("BEEP 1,123,133"));
    // The arrow keys in the field step as the arrows do.
    window.editbpm->setFocus();
    QTest::keyClick(window.editbpm, Qt::Key_Up);
    QTest::keyClick(window.editbpm, Qt::Key_Up);
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("60"));
    QTest::keyClick(window.editbpm, Qt::Key_Down);
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("55"));
    // No number in the field: the arrows go on from where they stood.
    typeInto(window.editbpm, QStringLiteral("x"));
    EXPECT_EQ(outp(), QStringLiteral("-"));
    QTest::mouseClick(window.bpmUp, Qt::LeftButton);
    // The last number in the field was 55, and one step up from there is 60. The window therefore
    // keeps the last usable tempo apart from the text.
    EXPECT_EQ(window.editbpm->text(), QStringLiteral("60"));
}

TEST_F(MusicDesignerTest, TakesItsTextsFromALanguageFile) {
    LanguageTexts broken = languageFile(QStringLiteral("English.lng"));
    // With the list of texts set to 200 entries, applying the language leaves the title as it was.
    broken.texts.resize(200);
    window.applyLanguage(broken);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Musikdesigner"));

    window.applyLanguage(languageFile(QStringLiteral("English.lng")), false);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Music designer"));
    // English note names; the list's order (the semitones) is the same.
    EXPECT_EQ(window.Tonklick->item(1)->text(), QStringLiteral("C#"));
    // German H and English B are the same semitone, so row 11 changes its name and keeps its
    // place. Only the row number matters for the pitch.
    EXPECT_EQ(window.Tonklick->item(11)->text(), QStringLiteral("B"));
    EXPECT_EQ(window.groupTon->title(), QStringLiteral("Note"));
    EXPECT_EQ(window.groupOktave->title(), QStringLiteral("Octave"));
    EXPECT_EQ(window.groupLaenge->title(), QStringLiteral("Length"));
    EXPECT_EQ(window.lenLabel->text(), QStringLiteral("&Length:"));
    EXPECT_EQ(window.bpmLabel->text(), QStringLiteral("&BPM:"));
    const QStringList presets = {QStringLiteral("&Whole"), QStringLiteral("&Half"),
                                 QStringLiteral("&Quarter"), QStringLiteral("&Eighth"),
                                 QStringLiteral("&Sixteenth")};
    for (std::size_t i = 0; i < window.presets.size(); ++i) {
        EXPECT_EQ(window.presets[i]->text(), presets[static_cast<int>(i)]);
    }
    EXPECT_EQ(window.Punktiert->text(), QStringLiteral("&Dotted"));

    // Going back to German has to replace the English texts again, and gives the same captions as
    // those the window starts with.
    window.applyLanguage(languageFile(QStringLiteral("Deutsch.lng")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Musikdesigner"));
    EXPECT_EQ(window.Tonklick->item(1)->text(), QStringLiteral("Cis"));
    EXPECT_EQ(window.Tonklick->item(11)->text(), QStringLiteral("H"));
    EXPECT_EQ(window.lenLabel->text(), QStringLiteral("&L\u00e4nge:"));
    EXPECT_EQ(window.presets[4]->text(), QStringLiteral("&Sechzehntel"));
}

} // namespace
} // namespace kx

namespace kxtest {
namespace {

// Adds nothing to the shell fixture; it gives these tests a suite name of their own.
class MusicDesignerShellTest : public ShellTest {};

TEST_F(MusicDesignerShellTest, TheExtrasEntryShowsTheOneWindow) {
    kx::TForm1& window = startGerman();
    QAction* entry = window.action(QStringLiteral("Musikdesigner1"));
    // An ASSERT and not an EXPECT, because the lines below use the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&Musikdesigner"));
    EXPECT_EQ(entry->statusTip(), QStringLiteral("Musikdesigner"));
    auto* extras = window.findChild<QMenu*>(QStringLiteral("Extras1"));
    ASSERT_NE(extras, nullptr);
    EXPECT_TRUE(extras->actions().contains(entry));
    // It exists from the start, hidden, and the entry shows it.
    const QList<kx::TMusikdesigner*> designers = window.findChildren<kx::TMusikdesigner*>();
    ASSERT_EQ(designers.size(), 1);
    kx::TMusikdesigner* designer = designers.front();
    EXPECT_FALSE(designer->isVisible());
    entry->trigger();
    EXPECT_TRUE(designer->isVisible());
    // What the user chose stays when the window is closed and shown again.
    designer->Tonklick->setCurrentRow(9);
    // Row 9 is A. With octave 2, tempo 110 and length 16 untouched, the statement is the same one
    // that a click on A gives in the tests above.
    EXPECT_EQ(designer->Outp->text(), QStringLiteral("BEEP 1,123,61"));
    designer->close();
    EXPECT_FALSE(designer->isVisible());
    entry->trigger();
    EXPECT_TRUE(designer->isVisible());
    // The second trigger has shown the same window again and not made another one.
    EXPECT_EQ(window.findChildren<kx::TMusikdesigner*>().size(), 1);
    EXPECT_EQ(designer->Outp->text(), QStringLiteral("BEEP 1,123,61"));
}

TEST_F(MusicDesignerShellTest, TheLanguageFileNamesEntryAndWindow) {
    // The settings have to be written before start(), so that the program finds the language when
    // it comes up.
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
    kx::TForm1& window = start();
    QAction* entry = window.action(QStringLiteral("Musikdesigner1"));
    ASSERT_NE(entry, nullptr);
    // The expected caption is read from the language file, so the test follows when the wording
    // there changes.
    EXPECT_EQ(entry->text(), languageLine(QStringLiteral("English.lng"), 214));
    EXPECT_EQ(entry->statusTip(), QStringLiteral("Music designer"));
    auto* designer = window.findChild<kx::TMusikdesigner*>();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Music designer"));
    EXPECT_EQ(designer->presets[2]->text(), QStringLiteral("&Quarter"));
}

// The help pages' examples are statements the designer makes: the
// command lines with their output, and the tune, whose notes are all in
// octave 3 at 110 beats per minute as whole, half or quarter notes.
TEST(MusicDesignerHelp, ExamplesAreTheDesignersStatements) {
    for (const char* file : {"HilfeDeutsch.html", "HilfeEnglish.html"}) {
        SCOPED_TRACE(file);
        const QString html = QString::fromUtf8(
            readBytes(QStringLiteral(KX_DATA_DIR "/") + QString::fromLatin1(file)));
        const qsizetype start = html.indexOf(QStringLiteral("<h2 id=\"musik\">"));
        ASSERT_GE(start, 0);
        // Searching from start + 1 keeps the section's own heading from being found again.
        const qsizetype end = html.indexOf(QStringLiteral("<h2"), start + 1);
        // If no further heading follows, the length is -1, and mid() then returns everything up to
        // the end of the page.
        const QString section = html.mid(start, end < 0 ? -1 : end - start);
        EXPECT_TRUE(html.contains(QStringLiteral("<li><a href=\"#musik\">")));

        // The groups are note, octave, length and statement; one word between length and statement
        // is skipped. A line with "beep A 3 --length 4" has to show BEEP 1,50,481. The parts are
        // joined by spaces only, so the whole example must stand on one line of the page.
        const QRegularExpression call(QStringLiteral(
            "kestrelix-cli beep (\\w+) (\\d) --length (\\S+) +\\w+ +(BEEP 1,\\d+,\\d+)"));
        int calls = 0;
        for (const QRegularExpressionMatch& m : call.globalMatch(section)) {
            ++calls;
            const std::optional<int> note = kx::noteIndex(m.captured(1).toStdString());
            // The note is dereferenced below, so an unknown name has to end the test here.
            ASSERT_TRUE(note.has_value());
            EXPECT_EQ(
                kx::composeBeep(*note, m.captured(2).toInt(), "110", m.captured(3).toStdString())
                    .text,
                m.captured(4).toStdString());
        }
        // Without a lower limit the test would pass on a page where the pattern finds nothing at
        // all.
        EXPECT_GE(calls, 2);

        // Twelve notes in three lengths, composed by the same function that checks the command
        // lines. A "-" among them would do no harm, as the pattern below cannot match it.
        std::set<std::string> tuneStatements;
        for (int n = 0; n < 12; ++n) {
            for (const char* length : {"1", "2", "4"}) {
                tuneStatements.insert(kx::composeBeep(n, 3, "110", length).text);
            }
        }
        // This pattern also finds the statements at the end of the command lines above. A
        // command-line example therefore has to be in the set too, or in other words give a
        // statement that octave 3 has as a whole, half or quarter note, and it counts towards the
        // seven below.
        const QRegularExpression statement(QStringLiteral("BEEP 1,\\d+,\\d+"));
        int statements = 0;
        for (const QRegularExpressionMatch& m : statement.globalMatch(section)) {
            ++statements;
            EXPECT_TRUE(tuneStatements.contains(m.captured(0).toStdString()))
                << m.captured(0).toStdString();
        }
        EXPECT_GE(statements, 7);
    }
}

} // namespace
} // namespace kxtest
