#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace kx {

// The debugger's colours, shared by its window and the marks it puts into the
// editor. Text on them is drawn in the palette's text colour, so a dark
// desktop theme (light text) gets deep tones and a light one pale tones.

inline bool darkTheme() {
    return QGuiApplication::palette().color(QPalette::Base).lightness() < 128;
}

// A value the last command changed.
inline QColor changedValueColour() {
    return darkTheme() ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0x00, 0x00);
}
// The line of the instruction the program counter points at.
inline QColor currentLineColour() {
    return darkTheme() ? QColor(0x5e, 0x4c, 0x00) : QColor(0xff, 0xe9, 0x8c);
}
// A line that carries a breakpoint.
inline QColor breakpointLineColour() {
    return darkTheme() ? QColor(0x6e, 0x1f, 0x1f) : QColor(0xff, 0xc4, 0xc4);
}
// The cells the pointers P, Q and R point at, and the cells that hold a register.
inline QColor pPointerColour() {
    return darkTheme() ? QColor(0x1f, 0x40, 0x70) : QColor(0xb8, 0xd4, 0xff);
}
inline QColor qPointerColour() {
    return darkTheme() ? QColor(0x1f, 0x58, 0x2a) : QColor(0xbd, 0xf0, 0xbd);
}
inline QColor stackPointerColour() {
    return darkTheme() ? QColor(0x70, 0x42, 0x10) : QColor(0xff, 0xd2, 0x9e);
}
inline QColor namedCellColour() {
    return darkTheme() ? QColor(0x3a, 0x3a, 0x48) : QColor(0xee, 0xee, 0xf4);
}

} // namespace kx
