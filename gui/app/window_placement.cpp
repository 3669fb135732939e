#include "app/window_placement.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kx {

void centreOver(QWidget& window, const QWidget* over) {
    const QWidget* anchor = over ? over->window() : nullptr;
    QScreen* screen = anchor ? anchor->screen() : window.screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect target = anchor && anchor->isVisible() ? anchor->frameGeometry() : area;
    QRect frame = window.frameGeometry();
    frame.moveCenter(target.center());
    if (area.isValid()) {
        // A window larger than the screen shows its top-left corner, where
        // its title bar and menus are.
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveTop(std::max(frame.top(), area.top()));
    }
    window.move(frame.topLeft());
}

int titleBarWidth(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The window icon and up to four buttons, each about a line high with
    // some space around it.
    return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

void growToFitTitle(QWidget& window) {
    const int needed = titleBarWidth(window.windowTitle());
    if (window.minimumWidth() == window.maximumWidth()) {
        // A fixed size grows to the title, and stays fixed.
        window.setFixedWidth(std::max(window.width(), needed));
        return;
    }
    // What the layout needs stays the least; a title that changes to a
    // shorter one lets the window shrink again.
    const int least = std::max(window.minimumSizeHint().width(), needed);
    window.setMinimumWidth(least);
    if (window.width() < least) {
        window.resize(least, window.height());
    }
}

} // namespace kx
