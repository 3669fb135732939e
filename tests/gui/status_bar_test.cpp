// The main window's status bar: the resize rule, dragging panel borders with
// the mouse, right clicks on panels, hints shown in panel 1, and the progress
// bar of a program-drawn panel.

#include "app/status_bar.h"
#include "shell_fixture.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace kxtest {
namespace {

class StatusBarTest : public ShellTest {
protected:
    // Outer width 700: panels 60, 405, 100, 55, 60.
    kx::TStatusBar& startAt700() {
        kx::TForm1& window = startGerman();
        // Moves panel 0 away from 60 first; otherwise a resize that failed to set it back would go
        // unnoticed.
        window.SB->setPanelWidth(0, 90);
        // resize() takes the width without the window frame, while the rule works from the outer
        // width. The difference is taken off, so that the outer width is 700 whatever frame the
        // platform draws.
        const int frame = window.frameGeometry().width() - window.width();
        window.resize(700 - frame, 500);
        EXPECT_EQ(window.frameGeometry().width(), 700);
        return *window.SB;
    }

    // Adds the widths up to and including `panel`, which gives the x of the border behind it: for
    // panel 1 that is 60 + 405 = 465.
    static int rightEdge(const kx::TStatusBar& bar, int panel) {
        int edge = 0;
        for (int i = 0; i <= panel; ++i) {
            edge += bar.panelWidth(i);
        }
        return edge;
    }

    // Half the height keeps the pointer clear of the upper and lower edges, so that x alone
    // decides what it hits.
    static QPoint at(const kx::TStatusBar& bar, int x) { return {x, bar.height() / 2}; }
};

TEST_F(StatusBarTest, ResizeSetsPanelOneFromTheOuterWidthAndPanelZeroBackToSixty) {
    const kx::TStatusBar& bar = startAt700();
    EXPECT_EQ(bar.panelWidth(1), 405);
    EXPECT_EQ(bar.panelWidth(0), 60);
    EXPECT_EQ(bar.panelWidth(2), 100);
    EXPECT_EQ(bar.panelWidth(3), 55);
}

TEST_F(StatusBarTest, PointerBesideABorderGrabsThePanelLeftOfIt) {
    kx::TStatusBar& bar = startAt700();
    const int border = rightEdge(bar, 1); // between panels 1 and 2
    ASSERT_EQ(border, 465);

    // One pixel to the right of the border already lies over panel 2, yet panel 1 is grabbed, as a
    // drag changes the width of the panel on the left. Twenty pixels away the grab and the resize
    // cursor are both gone.
    QTest::mouseMove(&bar, at(bar, border + 1));
    EXPECT_EQ(bar.grabbedPanel(), 1);
    EXPECT_EQ(bar.cursor().shape(), Qt::SizeHorCursor);

    QTest::mouseMove(&bar, at(bar, border + 20));
    EXPECT_EQ(bar.grabbedPanel(), -1);
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(StatusBarTest, DraggingWithTheLeftButtonResizesTheGrabbedPanel) {
    kx::TStatusBar& bar = startAt700();
    const int border = rightEdge(bar, 1);
    // The hover picks the panel and the drag then works on it, so this move has to come before the
    // press.
    QTest::mouseMove(&bar, at(bar, border + 1));
    ASSERT_EQ(bar.grabbedPanel(), 1);

    QTest::mousePress(&bar, Qt::LeftButton, {}, at(bar, border + 1));
    QTest::mouseMove(&bar, at(bar, 560));
    EXPECT_EQ(bar.panelWidth(1), 500); // from its left edge at 60
    QTest::mouseMove(&bar, at(bar, 200));
    // The new width is the pointer's x less the panel's left edge: 200 - 60 = 140.
    EXPECT_EQ(bar.panelWidth(1), 140);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at(bar, 200));

    // The neighbours keep their widths, so the panels behind the dragged border shift instead of
    // shrinking.
    EXPECT_EQ(bar.panelWidth(0), 60);
    EXPECT_EQ(bar.panelWidth(2), 100);
}

TEST_F(StatusBarTest, DraggingKeepsTheWidthWhenItWouldNotStayPositive) {
    kx::TStatusBar& bar = startAt700();
    QTest::mouseMove(&bar, at(bar, 59)); // the border of panel 0
    ASSERT_EQ(bar.grabbedPanel(), 0);

    QTest::mousePress(&bar, Qt::LeftButton, {}, at(bar, 59));
    QTest::mouseMove(&bar, at(bar, 30));
    EXPECT_EQ(bar.panelWidth(0), 30);
    // Panel 0 starts at x 0, so the pointer's x is the width itself. 0 and -8 would not be
    // positive and leave the last good width of 30; the move to 45 then shows that the drag is
    // still alive after them.
    QTest::mouseMove(&bar, at(bar, 0));
    EXPECT_EQ(bar.panelWidth(0), 30);
    QTest::mouseMove(&bar, at(bar, -8));
    EXPECT_EQ(bar.panelWidth(0), 30);
    QTest::mouseMove(&bar, at(bar, 45));
    EXPECT_EQ(bar.panelWidth(0), 45);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at(bar, 45));
}

TEST_F(StatusBarTest, MovingWithoutAButtonReleasesTheGrab) {
    kx::TStatusBar& bar = startAt700();
    const int border = rightEdge(bar, 1);
    QTest::mouseMove(&bar, at(bar, border - 1));
    ASSERT_EQ(bar.grabbedPanel(), 1);

    // x 300 is well inside panel 1, which spans 60 to 465, so this move drops the grab made at the
    // border. Had it survived, the drag to 350 would have set the width to 290 instead of leaving
    // 405.
    QTest::mouseMove(&bar, at(bar, 300));
    QTest::mousePress(&bar, Qt::LeftButton, {}, at(bar, 300));
    QTest::mouseMove(&bar, at(bar, 350));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at(bar, 350));

    EXPECT_EQ(bar.panelWidth(1), 405);
}

TEST_F(StatusBarTest, RightClickInsideAPanelReportsItAndOnABorderReportsNothing) {
    kx::TStatusBar& bar = startAt700();
    QSignalSpy spy(&bar, &kx::TStatusBar::panelRightClicked);
    const int transferRight = rightEdge(bar, 2); // between panels 2 and 3

    struct Case {
        int x;
        int panel; // -1: no signal
    };
    // The borders lie at 60, 565 and 620. Only the exact border is silent for a right click: 564
    // already reports panel 2 and 566 panel 3, although a pointer that close to a border can grab
    // it for dragging.
    const Case cases[] = {{transferRight, -1},     {transferRight + 1, 3},  {transferRight - 1, 2},
                          {rightEdge(bar, 3), -1}, {rightEdge(bar, 0), -1}, {10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        spy.clear();
        QTest::mouseClick(&bar, Qt::RightButton, {}, at(bar, c.x));
        if (c.panel < 0) {
            EXPECT_EQ(spy.count(), 0);
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.front().at(0).toInt(), c.panel);
            // The second argument is the click in screen coordinates, so it is compared with the
            // mapped point and not with the position inside the bar.
            EXPECT_EQ(spy.front().at(1).toPoint(), bar.mapToGlobal(at(bar, c.x)));
        }
    }

    spy.clear();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at(bar, transferRight + 10));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(StatusBarTest, PointerOverAToolButtonShowsItsHintInPanelOne) {
    kx::TForm1& window = startGerman();
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    // The tool bar creates this button itself for the action, so it is looked up through the
    // action. The assemble button is a widget with an object name of its own and can be found
    // directly.
    QWidget* newButton = toolBar->widgetForAction(window.action(QStringLiteral("Neu1")));
    auto* assembleButton = window.findChild<QToolButton*>(QStringLiteral("AssembleButton"));
    ASSERT_NE(newButton, nullptr);
    ASSERT_NE(assembleButton, nullptr);

    QTest::mouseMove(newButton);
    EXPECT_EQ(panel(1), QStringLiteral("Neu - Strg+N"));
    QTest::mouseMove(assembleButton);
    EXPECT_EQ(panel(1), QStringLiteral("Ins Fenster assemblieren - F6"));
}

// A bar alone, 700 x 24, in colours that tell every part of the drawing
// apart. Panel 2 spans x 260..557 with its frame on both ends and on rows 1
// and 22; the progress bar inside it is x 261..556 (296 pixels) and rows
// 2..20, so row 21 keeps the background.
class ProgressDrawingTest : public ::testing::Test {
protected:
    static constexpr int kBarLeft = 261;
    static constexpr int kBarRight = 556;
    static constexpr int kBarTop = 2;
    static constexpr int kBarBottom = 20;

    void SetUp() override {
        QPalette colours = bar.palette();
        colours.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        colours.setColor(QPalette::Button, QColor(0xC8, 0xDC, 0xF0));
        colours.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0xC8));
        colours.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0x00));
        colours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
        colours.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x80));
        bar.setPalette(colours);
        bar.resize(700, 24);
    }

    // grab() renders the widget without it being shown, so most of these tests need no window on
    // the screen. Probe positions are used directly as image pixels, which holds at a display
    // scale of 1.
    QImage drawn() { return bar.grab().toImage(); }

    // Returns the colour as text such as "#0000c8", so that a failed comparison prints something
    // readable.
    static QString at(const QImage& image, int x, int y) { return image.pixelColor(x, y).name(); }

    // Pixels in the rectangle whose colour is not `colour`.
    static int pixelsOtherThan(const QImage& image, const QRect& area, const QColor& colour) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += image.pixelColor(x, y) != colour ? 1 : 0;
            }
        }
        return count;
    }

    QString window() const { return bar.palette().color(QPalette::Window).name(); }
    QString menu() const { return bar.palette().color(QPalette::Button).name(); }
    QString highlight() const { return bar.palette().color(QPalette::Highlight).name(); }
    QString frame() const { return bar.palette().color(QPalette::Mid).name(); }

    // Built from two corner points, both of which belong to the rectangle: 296 pixels wide and 19
    // high.
    static QRect barArea() {
        return QRect(QPoint(kBarLeft, kBarTop), QPoint(kBarRight, kBarBottom));
    }

    kx::TStatusBar bar{{60, 200, 300, 55, 60}};
};

TEST_F(ProgressDrawingTest, PartDoneIsHighlightedFromTheLeftAndTheRestInTheMenuColour) {
    bar.setPanelDrawn(2, true);
    bar.setProgress(42);
    EXPECT_EQ(bar.progress(), 42);
    const QImage image = drawn();

    // 296 * 42 div 100 = 124 pixels: x 261..384.
    struct Probe {
        int x;
        int y;
        QString colour;
    };
    // The probes at 384 and 385 pin the split to the pixel. The others check that the frame
    // surrounds the bar and that the row beneath it keeps the background, near both ends as well
    // as further in.
    const Probe probes[] = {
        {kBarLeft, kBarTop, highlight()},
        {384, kBarBottom, highlight()},
        {385, kBarTop, menu()},
        {kBarRight, kBarBottom, menu()},
        {kBarLeft - 1, 10, frame()},
        {kBarRight + 1, 10, frame()},
        {300, 1, frame()},
        {300, kBarBottom + 1, window()},
        {kBarLeft + 3, kBarBottom + 1, window()},
        {kBarRight - 3, kBarBottom + 1, window()},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << "at " << probe.x << ',' << probe.y);
        EXPECT_EQ(at(image, probe.x, probe.y), probe.colour);
    }

    // "42%" sits in the middle of the bar, over the menu colour, and nowhere near the ends.
    EXPECT_GT(pixelsOtherThan(image, QRect(QPoint(385, kBarTop), QPoint(440, kBarBottom)),
                              QColor(menu())),
              0);
    // The label is centred, so the outer stretches on both sides must be of one colour: highlight
    // up to 340 here, menu colour from 480 on below.
    EXPECT_EQ(pixelsOtherThan(image, QRect(QPoint(kBarLeft, kBarTop), QPoint(340, kBarBottom)),
                              QColor(highlight())),
              0);
    EXPECT_EQ(pixelsOtherThan(image, QRect(QPoint(480, kBarTop), QPoint(kBarRight, kBarBottom)),
                              QColor(menu())),
              0);
}

// A finished bar has no highlight left, unlike one that is part done. 130 must look the same as
// 100, so a value above the range neither draws past the bar nor brings the label back.
TEST_F(ProgressDrawingTest, DoneFillsTheWholeBarInTheMenuColourWithoutALabel) {
    bar.setPanelDrawn(2, true);
    for (const int percent : {100, 130}) {
        SCOPED_TRACE(percent);
        bar.setProgress(percent);
        const QImage image = drawn();
        EXPECT_EQ(pixelsOtherThan(image, barArea(), QColor(menu())), 0);
        EXPECT_EQ(at(image, kBarLeft - 1, 10), frame());
        EXPECT_EQ(at(image, 300, kBarBottom + 1), window());
    }
}

TEST_F(ProgressDrawingTest, NothingDoneLeavesAnEmptyPanelAndHidesItsText) {
    // The text is set first, so that the empty area below proves it is hidden and not merely
    // missing. The frame stays, since only the inside of the panel is left blank.
    bar.setPanelText(2, QStringLiteral("0"));
    bar.setPanelDrawn(2, true);
    bar.setProgress(0);
    const QImage empty = drawn();
    EXPECT_EQ(pixelsOtherThan(empty, barArea(), QColor(window())), 0);
    EXPECT_EQ(at(empty, kBarLeft - 1, 10), frame());

    // Program-drawn again, a panel shows the bar, not the text.
    bar.setPanelText(2, QStringLiteral("Sende 88888888"));
    bar.setProgress(42);
    EXPECT_EQ(pixelsOtherThan(drawn(), QRect(QPoint(kBarLeft, kBarTop), QPoint(340, kBarBottom)),
                              QColor(highlight())),
              0);
}

TEST_F(ProgressDrawingTest, PlainPanelShowsItsTextAgainAndNoBar) {
    bar.setPanelText(2, QStringLiteral("312"));
    bar.setPanelDrawn(2, true);
    bar.setProgress(42);
    // The progress value is still 42 at this point; switching the drawing off is enough to bring
    // the text back and remove the bar.
    bar.setPanelDrawn(2, false);
    EXPECT_FALSE(bar.panelDrawn(2));
    const QImage image = drawn();

    // The text at the left of the panel, the rest of it in the background colour.
    EXPECT_GT(pixelsOtherThan(image, QRect(QPoint(kBarLeft, kBarTop), QPoint(300, kBarBottom)),
                              QColor(window())),
              0);
    EXPECT_EQ(pixelsOtherThan(image, QRect(QPoint(340, kBarTop), QPoint(kBarRight, kBarBottom)),
                              QColor(window())),
              0);
}

// Program drawing is set for each panel separately. The probe starts at x 63, a little inside
// panel 1, so that its frame cannot be mistaken for text.
TEST_F(ProgressDrawingTest, OtherPanelsKeepTheirTextWhilePanelTwoIsDrawn) {
    bar.setPanelText(1, QStringLiteral("Sende prog.bas"));
    bar.setPanelDrawn(2, true);
    bar.setProgress(42);
    // Panel 1: x 60..257.
    EXPECT_GT(pixelsOtherThan(drawn(), QRect(QPoint(63, kBarTop), QPoint(150, kBarBottom)),
                              QColor(window())),
              0);
}

TEST_F(ProgressDrawingTest, NewPercentageRepaintsTheShownBar) {
    bar.setPanelDrawn(2, true);
    // Paint events reach only a visible widget, so this test has to show the bar, and it handles
    // the paints still pending from that before it starts counting.
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();

    // Returning false passes each event on to the bar, so counting does not alter how it paints.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    bar.installEventFilter(&counter);

    bar.setProgress(7);
    // The repaint may be merely queued by setProgress(), so the events are processed before the
    // count is read.
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    // The counter is local while the bar belongs to the fixture and outlives it, so the filter is
    // taken off before the counter goes.
    bar.removeEventFilter(&counter);
}

} // namespace
} // namespace kxtest
