#pragma once

#include <QObject>
#include <QTextCursor>
#include <optional>
#include <vector>

class QPlainTextEdit;

namespace kx {

// The debugger's marks in the source editor: the lines that carry a
// breakpoint and the line of the instruction the program stopped at, each
// drawn as a coloured line background. A mark is held by a cursor at the
// start of its line, so it moves with the text when lines are inserted or
// removed above it; replacing the whole text removes every mark.
class EditorMarks : public QObject {
    Q_OBJECT

public:
    explicit EditorMarks(QPlainTextEdit& editor);

    // Sets or clears the breakpoint mark of a line (from 0); true when it is set now.
    bool toggleBreakpoint(int line);
    void removeBreakpoint(int line);
    // The lines with a breakpoint mark, in order.
    std::vector<int> breakpointLines() const;

    // The line the program stands at, or none.
    void setCurrentLine(std::optional<int> line);
    std::optional<int> currentLine() const;

private:
    void onContentsChange(int from, int removed, int added);
    // Puts the marks into the editor's extra selections, beside any others.
    void show();

    QPlainTextEdit& editor_;
    std::vector<QTextCursor> breakpoints_;
    std::optional<QTextCursor> current_;
    int characters_ = 0; // the text's length before the last change
};

} // namespace kx
