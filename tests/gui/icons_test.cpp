// The command pictures: every button and debugger command shows one, every
// bundled drawing loads, and the drawings stay readable on light and dark
// windows because their ink follows the palette.

#include "app/icons.h"
#include "shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPalette>
#include <QSet>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <array>
#include <cmath>

namespace kxtest {
namespace {

// Judges icons by the pixels they render. luminance weighs the colour channels to a value from 0
// to 1, and inkOf uses it to reduce a pixmap to a few figures that the tests compare with
// thresholds or with the window colour. The IconsTest cases take their icons from a running form;
// the others ask for the drawings directly. Tests that change the palette hold a PaletteGuard,
// because the whole process shares that palette. Mix-ups between pictures are found by hashing the
// rendered bytes.
double luminance(const QColor& colour) {
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

// Figures over the solid pixels only. With nothing drawn, meanLuminance stays 0, which reads like
// black ink, so check drawnPixels first.
struct InkStats {
    int drawnPixels = 0;
    double meanLuminance = 0.0;
    int colouredPixels = 0; // clearly saturated: an accent, not grey ink
};

InkStats inkOf(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    InkStats stats;
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Alpha runs to 255, so 160 keeps pixels that are at least about 63 percent opaque.
            if (pixel.alpha() < 160) {
                continue; // edges blend with the background; judge the solid strokes
            }
            ++stats.drawnPixels;
            sum += luminance(pixel);
            // Saturation alone would mislead in dark ink: RGB (8, 4, 4) has a saturation near 128
            // but a value of only 8, so the second condition leaves it out.
            if (pixel.hsvSaturation() > 90 && pixel.value() > 60) {
                ++stats.colouredPixels;
            }
        }
    }
    if (stats.drawnPixels > 0) {
        stats.meanLuminance = sum / stats.drawnPixels;
    }
    return stats;
}

// The constructor derives the remaining shades from the window colour. setColor without a group
// sets the disabled colours too, so a fainter disabled picture cannot come from a paler text
// colour in this palette.
QPalette paletteOf(const QColor& window, const QColor& text) {
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

// Restores the application palette a test changed.
class PaletteGuard {
public:
    // Declare the guard before the first setPalette call, since it saves what is set at this
    // moment. The destructor also runs when an ASSERT ends the test early.
    PaletteGuard() : saved_(QApplication::palette()) {}
    ~PaletteGuard() { QApplication::setPalette(saved_); }
    PaletteGuard(const PaletteGuard&) = delete;
    PaletteGuard& operator=(const PaletteGuard&) = delete;

private:
    QPalette saved_;
};

void expectVisible(const QIcon& icon, const QString& what) {
    SCOPED_TRACE(what.toStdString());
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 22, 32}) {
        // The bar rises with the size: more than 8 solid pixels at 16 px, 11 at 22 px and 16 at 32
        // px.
        EXPECT_GT(inkOf(icon.pixmap(side, side)).drawnPixels, side / 2) << "at " << side << " px";
    }
}

class IconsTest : public ShellTest {};

TEST_F(IconsTest, EveryToolBarButtonShowsAPicture) {
    startGerman();
    auto* bar = form().findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    QSet<QByteArray> pictures;
    for (QAction* entry : bar->actions()) {
        if (entry->isSeparator()) {
            continue;
        }
        QIcon icon = entry->icon();
        QString name = entry->objectName();
        // The assemble button with its drop-down sits on the bar as a widget.
        if (auto* widgetEntry = qobject_cast<QWidgetAction*>(entry)) {
            // The action only wraps the button, so icon and name are taken from the widget that
            // the user sees.
            auto* button = qobject_cast<QToolButton*>(widgetEntry->defaultWidget());
            ASSERT_NE(button, nullptr);
            icon = button->icon();
            name = button->objectName();
        }
        expectVisible(icon, name);
        // No two buttons may look alike: that would be a mix-up in the wiring.
        const QImage image = icon.pixmap(22, 22).toImage();
        // With 32-bit pixels the rows have no padding, so equal pictures give equal bytes. The
        // view does not copy them; image must outlive the call.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
        EXPECT_FALSE(pictures.contains(digest)) << name.toStdString();
        pictures.insert(digest);
        ++buttons;
    }
    // Without this, a bar that is empty or holds only separators would pass.
    EXPECT_GT(buttons, 0);
}

TEST_F(IconsTest, EveryDebuggerCommandShowsAPicture) {
    startGerman();
    const std::array<const char*, 8> names = {
        "Debuggerfenster1", "Ausfuehren1",         "Anhalten1",   "Einzelschritt1",
        "Prozedurschritt1", "BiszurSchreibmarke1", "Haltepunkt1", "Zuruecksetzen1"};
    for (const char* name : names) {
        QAction* entry = form().action(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr) << name;
        expectVisible(entry->icon(), QString::fromLatin1(name));
    }
}

TEST(IconFiles, EveryBundledDrawingIsAValidSvg) {
    const QStringList files = kx::bundledIconFiles();
    // Checks that each command's drawing is bundled; the loop further down goes the other way and
    // loads each bundled file, whether or not a command uses it.
    for (const kx::CommandIcon which : kx::allCommandIcons()) {
        EXPECT_TRUE(files.contains(kx::bundledIconPath(which)))
            << kx::bundledIconPath(which).toStdString();
    }
    ASSERT_TRUE(files.contains(QStringLiteral(":/icons/kestrelix.svg")));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QSvgRenderer renderer(file);
        EXPECT_TRUE(renderer.isValid());
        if (!file.endsWith(QLatin1String("/kestrelix.svg"))) {
            // All command drawings share one grid, so their strokes match.
            EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        }
    }
}

TEST(IconFiles, EveryCommandHasItsOwnDrawing) {
    // Two commands showing the same picture would be a mix-up in the table.
    QSet<QByteArray> seen;
    for (const kx::CommandIcon which : kx::allCommandIcons()) {
        // Size and palette are the same for all icons here, so equal digests point to the same
        // drawing.
        const QImage image = kx::bundledIcon(which).pixmap(32, 32).toImage();
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
        EXPECT_FALSE(seen.contains(digest)) << kx::bundledIconPath(which).toStdString();
        seen.insert(digest);
    }
}

TEST(IconInk, FollowsThePaletteOnLightAndDarkWindows) {
    PaletteGuard guard;
    struct Case {
        const char* name;
        QColor window;
        QColor text;
    };
    // The order matters, as each case reverses the contrast of the one before. Ink kept from the
    // light case has a luminance of about 0.13 and the dark window 0.17, a gap of 0.04 that fails
    // the 0.35 below.
    const std::array<Case, 3> cases = {{
        {"light", QColor(0xf6, 0xf6, 0xf6), QColor(0x20, 0x21, 0x24)},
        {"dark", QColor(0x2b, 0x2b, 0x2b), QColor(0xe8, 0xea, 0xed)},
        {"light again", QColor(0xff, 0xff, 0xff), QColor(0x10, 0x10, 0x10)},
    }};
    // One icon object through every palette change: what it shows must be
    // drawn anew, never a picture kept from the previous palette.
    const QIcon undo = kx::bundledIcon(kx::CommandIcon::Undo);
    // Assemble carries an accent colour, which counts in the mean, so a drawing that is not plain
    // ink is covered as well.
    const QIcon assemble = kx::bundledIcon(kx::CommandIcon::Assemble);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(paletteOf(c.window, c.text));
        for (const QIcon& icon : {undo, assemble}) {
            const InkStats ink = inkOf(icon.pixmap(32, 32));
            ASSERT_GT(ink.drawnPixels, 0);
            // The distance is taken without a sign, so one limit serves dark ink on light and
            // light ink on dark. Ink in the plain text colour reaches about 0.84 in the first
            // case.
            EXPECT_GT(std::abs(ink.meanLuminance - luminance(c.window)), 0.35)
                << "ink luminance " << ink.meanLuminance;
        }
    }
}

TEST(IconInk, DisabledPicturesAreGreyAndFainter) {
    PaletteGuard guard;
    const QColor window(0xf6, 0xf6, 0xf6);
    QApplication::setPalette(paletteOf(window, QColor(0x20, 0x21, 0x24)));
    const QIcon assemble = kx::bundledIcon(kx::CommandIcon::Assemble);
    const InkStats normal = inkOf(assemble.pixmap(32, 32, QIcon::Normal));
    const InkStats disabled = inkOf(assemble.pixmap(32, 32, QIcon::Disabled));
    ASSERT_GT(normal.colouredPixels, 0) << "the accent shows when enabled";
    EXPECT_EQ(disabled.colouredPixels, 0) << "no accent colour when disabled";
    ASSERT_GT(disabled.drawnPixels, 0);
    // Fainter means closer to the window colour. luminance ignores alpha, so a disabled picture
    // that is merely more transparent does not pass; its colour itself has to move.
    EXPECT_LT(std::abs(disabled.meanLuminance - luminance(window)),
              std::abs(normal.meanLuminance - luminance(window)));
}

TEST(IconInk, OnlyStandardCommandsAskTheDesktopTheme) {
    // Only standard commands are looked up in the desktop theme.
    struct Case {
        kx::CommandIcon which;
        bool standard;
    };
    // A sample of three commands for each side, not the full list; Undo, for one, is not in it.
    const std::array<Case, 6> cases = {{
        {kx::CommandIcon::OpenFile, true},
        {kx::CommandIcon::Find, true},
        {kx::CommandIcon::Run, true},
        {kx::CommandIcon::Assemble, false},
        {kx::CommandIcon::SendWindow, false},
        {kx::CommandIcon::Breakpoint, false},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(kx::bundledIconPath(c.which).toStdString());
        // An empty theme name is how a command says that it has no counterpart in the theme.
        EXPECT_EQ(!kx::themeIconName(c.which).isEmpty(), c.standard);
    }
}

TEST(ApplicationIcon, RendersFromSmallToLarge) {
    const QIcon icon = kx::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 48, 256}) {
        SCOPED_TRACE(side);
        const QPixmap drawn = icon.pixmap(side, side);
        // QIcon may hand out a smaller pixmap than asked for, so the width shows that the large
        // sizes are really there.
        EXPECT_EQ(drawn.width(), side);
        // More than a third of the area must be solid, for example over 85 of 256 pixels at 16 px.
        // That is far stricter than the limit for the thin command drawings.
        EXPECT_GT(inkOf(drawn).drawnPixels, side * side / 3);
    }
}

} // namespace
} // namespace kxtest
