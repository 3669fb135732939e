// The main window's status bar: the resize rule, dragging panel borders with
// the mouse, right clicks on panels, and hints shown in panel 1.

#include "app/status_bar.h"
#include "shell_fixture.h"

#include <QAction>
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
        window.SB->setPanelWidth(0, 90);
        const int frame = window.frameGeometry().width() - window.width();
        window.resize(700 - frame, 500);
        EXPECT_EQ(window.frameGeometry().width(), 700);
        return *window.SB;
    }

    static int rightEdge(const kx::TStatusBar& bar, int panel) {
        int edge = 0;
        for (int i = 0; i <= panel; ++i) {
            edge += bar.panelWidth(i);
        }
        return edge;
    }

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
    QTest::mouseMove(&bar, at(bar, border + 1));
    ASSERT_EQ(bar.grabbedPanel(), 1);

    QTest::mousePress(&bar, Qt::LeftButton, {}, at(bar, border + 1));
    QTest::mouseMove(&bar, at(bar, 560));
    EXPECT_EQ(bar.panelWidth(1), 500); // from its left edge at 60
    QTest::mouseMove(&bar, at(bar, 200));
    EXPECT_EQ(bar.panelWidth(1), 140);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at(bar, 200));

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
    QWidget* newButton = toolBar->widgetForAction(window.action(QStringLiteral("Neu1")));
    auto* assembleButton = window.findChild<QToolButton*>(QStringLiteral("AssembleButton"));
    ASSERT_NE(newButton, nullptr);
    ASSERT_NE(assembleButton, nullptr);

    QTest::mouseMove(newButton);
    EXPECT_EQ(panel(1), QStringLiteral("Neu - Strg+N"));
    QTest::mouseMove(assembleButton);
    EXPECT_EQ(panel(1), QStringLiteral("Ins Fenster assemblieren - F6"));
}

} // namespace
} // namespace kxtest
