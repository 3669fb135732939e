#pragma once

#include <QColor>

namespace kx {

// The debugger's colours, shared by its window and the marks it puts into the editor.

// A value the last command changed.
inline QColor changedValueColour() {
    return QColor(0xc0, 0x00, 0x00);
}
// The line of the instruction the program counter points at.
inline QColor currentLineColour() {
    return QColor(0xff, 0xe9, 0x8c);
}
// A line that carries a breakpoint.
inline QColor breakpointLineColour() {
    return QColor(0xff, 0xc4, 0xc4);
}
// The cells the pointers P, Q and R point at, and the cells that hold a register.
inline QColor pPointerColour() {
    return QColor(0xb8, 0xd4, 0xff);
}
inline QColor qPointerColour() {
    return QColor(0xbd, 0xf0, 0xbd);
}
inline QColor stackPointerColour() {
    return QColor(0xff, 0xd2, 0x9e);
}
inline QColor namedCellColour() {
    return QColor(0xee, 0xee, 0xf4);
}

} // namespace kx
