#pragma once

#include <QString>

class QWidget;

namespace kx {

// Moves a top-level window so that it stands centred over `over` (the window
// that opened it), or over its screen when there is none; it is kept on the
// screen's free area either way.
void centreOver(QWidget& window, const QWidget* over);

// The width a window needs for the window manager to show `title` whole in
// its title bar: the text in a bold title font and room for the icon and the
// buttons beside it.
int titleBarWidth(const QString& title);

// Widens a window whose width would cut its own title; a window that is wide
// enough keeps its size. A fixed width, or what the layout needs, stays the
// least it can have.
void growToFitTitle(QWidget& window);

} // namespace kx
