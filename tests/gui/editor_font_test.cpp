// The editor's font: a family the system lacks gives way to the system's
// fixed-pitch font, and the font dialog opens on the font the editor shows,
// so that OK without a change keeps the assembler columns in line.

#include "editor/editing_commands.h"
#include "shell_fixture.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <array>

namespace kxtest {
namespace {

// Tries kx::availableEditorFont directly and then through the running shell. The free-standing
// tests compare the font returned with the one wanted; the flow tests start the form, read the
// font of Memo1 and trigger the font action, with the scripted prompter answering for the dialog.
// An answer has to be queued with expectFont before the trigger that asks for it. Which fonts
// exist differs between machines, so the helpers ask Qt at run time.
const QString kMissing = QStringLiteral("Kestrelix No Such Family");

bool installed(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Whether columns line up: narrow, wide and digit characters take the same
// room. (QFontInfo::fixedPitch says no for some monospaced fonts.)
bool fixedPitch(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal digits = metrics.horizontalAdvance(QStringLiteral("0000"));
    return metrics.horizontalAdvance(QStringLiteral("iiii")) == digits &&
           metrics.horizontalAdvance(QStringLiteral("WWWW")) == digits;
}

// A proportional family this system has.
QString proportionalFamily() {
    // QFont() may name a family that is only a request; QFontInfo gives the one the system really
    // matched, so it is an installed name.
    return QFontInfo(QFont()).family();
}

TEST(EditorFont, MissingFamilyBecomesTheFixedPitchFontInTheSameSizeAndStyle) {
    struct Case {
        const char* what;
        QFont wanted;
    };
    QFont points(kMissing, 12);
    points.setBold(true);
    QFont pixels(QStringLiteral("Courier New"));
    // A font sized in pixels reports pointSize() as -1 and one sized in points reports pixelSize()
    // as -1. Comparing both below therefore also proves that the unit was kept: here -1 and 15,
    // for the first case 12 and -1.
    pixels.setPixelSize(15);
    pixels.setItalic(true);
    QFont styled(kMissing, 10);
    // Qt lets a style name override weight and italic when it matches a font, so one carried over
    // to another family could select the wrong face.
    styled.setStyleName(QStringLiteral("Book"));
    const std::array cases{Case{"points, bold", points}, Case{"pixels, italic", pixels},
                           Case{"style name", styled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QFont font = kx::availableEditorFont(c.wanted);
        // "Courier New" is present on some systems and absent on others; both outcomes are valid
        // and are checked separately.
        if (installed(c.wanted.family())) {
            EXPECT_EQ(font, c.wanted) << "an installed family is kept";
            continue;
        }
        EXPECT_TRUE(installed(font.family())) << font.family().toStdString();
        EXPECT_TRUE(fixedPitch(font)) << font.family().toStdString();
        EXPECT_EQ(font.pointSize(), c.wanted.pointSize());
        EXPECT_EQ(font.pixelSize(), c.wanted.pixelSize());
        EXPECT_EQ(font.bold(), c.wanted.bold());
        EXPECT_EQ(font.italic(), c.wanted.italic());
        EXPECT_EQ(font.styleName(), QString()) << "a style name of another family is dropped";
    }
}

TEST(EditorFont, InstalledFamilyIsKeptEvenWhenProportional) {
    QFont wanted(proportionalFamily(), 13);
    wanted.setUnderline(true);
    EXPECT_EQ(kx::availableEditorFont(wanted), wanted);
}

TEST(EditorFont, FontDialogSelectsTheFontItIsOpenedOn) {
    QFont editor(QStringLiteral("Courier New"));
    editor.setPixelSize(15);
    const QFont offered = kx::availableEditorFont(editor);
    // The dialog is only constructed, not shown: its current font is set from the constructor
    // argument.
    QFontDialog dialog(offered);
    EXPECT_EQ(dialog.currentFont().family(), offered.family());
    EXPECT_TRUE(fixedPitch(dialog.currentFont()));
}

class EditorFontFlowTest : public ShellTest {
protected:
    QFont editorFont() { return form().Memo1->font(); }
};

TEST_F(EditorFontFlowTest, EditorStartsInAFontTheSystemHasAndTheDialogOpensOnIt) {
    startGerman();
    EXPECT_TRUE(installed(editorFont().family())) << editorFont().family().toStdString();
    EXPECT_TRUE(fixedPitch(editorFont())) << editorFont().family().toStdString();

    // std::nullopt answers as a user who cancels; the prompter still records the font it was
    // offered.
    prompter.expectFont(std::nullopt);
    form().action(QStringLiteral("Schriftart1"))->trigger();
    // Stops here when nothing was offered, because front() on an empty list is undefined.
    ASSERT_EQ(prompter.offeredFonts().size(), 1);
    EXPECT_EQ(prompter.offeredFonts().front(), editorFont());
}

TEST_F(EditorFontFlowTest, StoredFamilyThatIsMissingGivesWayToTheFixedPitchFont) {
    // Has to be written before start(), which reads it. The 12 is the point size, and the only
    // flag set is the one for italic; both must survive the change of family.
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=Deutsch.lng"),
                   QStringLiteral("Schrift=%1,12,clWindowText,0,1,0,0").arg(kMissing)});
    start();
    EXPECT_NE(editorFont().family(), kMissing);
    EXPECT_TRUE(installed(editorFont().family())) << editorFont().family().toStdString();
    EXPECT_TRUE(fixedPitch(editorFont()));
    EXPECT_EQ(editorFont().pointSize(), 12);
    EXPECT_TRUE(editorFont().italic());
}

TEST_F(EditorFontFlowTest, ChosenFontIsAppliedAndCancelKeepsTheFont) {
    startGerman();
    const QFont before = editorFont();
    prompter.expectFont(std::nullopt);
    form().action(QStringLiteral("Schriftart1"))->trigger();
    EXPECT_EQ(editorFont(), before);

    // Deliberately a proportional family: a font picked by hand is not swapped for a fixed-pitch
    // one.
    const QFont chosen(proportionalFamily(), 14);
    prompter.expectFont(chosen);
    form().action(QStringLiteral("Schriftart1"))->trigger();
    EXPECT_EQ(editorFont().family(), chosen.family()) << "the user's choice stands";
    EXPECT_EQ(editorFont().pointSize(), 14);
}

} // namespace
} // namespace kxtest
