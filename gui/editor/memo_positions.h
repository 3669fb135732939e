#pragma once

#include <QPlainTextEdit>

namespace kx {

// The one place where positions cross between the editor widget, which
// counts a line break as one character, and the program's rules, which count
// it as two (CR LF) as the files on disk do.
class MemoPositions {
public:
    explicit MemoPositions(const QPlainTextEdit& memo) : memo_(memo) {}

    // Qt position -> position with CR LF line breaks.
    int toCore(int qtPosition) const;
    // Position with CR LF line breaks -> Qt position; a position between CR
    // and LF lands at the end of its line.
    int toQt(int corePosition) const;

    // Line (from 0) and column (from 0) of the caret.
    int caretLine() const;
    int caretColumn() const;

    // Puts the caret at the start of `line` (limited to the existing lines),
    // with an empty selection, scrolled into view.
    void moveCaretToLine(int line, QPlainTextEdit& memo) const;

private:
    const QPlainTextEdit& memo_;
};

} // namespace kx
