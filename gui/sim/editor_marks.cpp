/*
 * Keeps the debugger's line marks as text cursors and draws them as extra selections of the
 * editor. Because Qt moves the cursors with the text, line numbers are worked out from them on
 * demand and not stored. Each change of the marks ends in show(), which rebuilds the selections;
 * edits arrive through onContentsChange(), which drops marks whose text was replaced and merges
 * those that meet on one line.
 */
#include "sim/editor_marks.h"

#include "sim/debugger_colours.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace kx {
namespace {

// Tells the debugger's line backgrounds from extra selections of others.
constexpr int kMarkProperty = QTextFormat::UserProperty + 0x61;

// A full-width background is drawn only for a cursor without a selection, hence the clearing on
// the copy.
QTextEdit::ExtraSelection lineMark(const QTextCursor& at, const QColor& colour) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = at;
    selection.cursor.clearSelection();
    selection.format.setBackground(colour);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.format.setProperty(kMarkProperty, true);
    return selection;
}

} // namespace

// The editor becomes the parent and deletes this object along with itself. The length is taken now
// so the first edit has something to be compared with.
EditorMarks::EditorMarks(QPlainTextEdit& editor) : QObject(&editor), editor_(editor) {
    characters_ = editor.document()->characterCount();
    connect(editor.document(), &QTextDocument::contentsChange, this,
            &EditorMarks::onContentsChange);
}

// False means either that the mark was cleared or that the line does not exist.
bool EditorMarks::toggleBreakpoint(int line) {
    const auto lines = breakpointLines();
    if (std::binary_search(lines.begin(), lines.end(), line)) {
        removeBreakpoint(line);
        return false;
    }
    const QTextBlock block = editor_.document()->findBlockByNumber(line);
    if (!block.isValid()) {
        return false;
    }
    breakpoints_.emplace_back(block);
    show();
    return true;
}

void EditorMarks::removeBreakpoint(int line) {
    std::erase_if(breakpoints_,
                  [line](const QTextCursor& mark) { return mark.blockNumber() == line; });
    show();
}

std::vector<int> EditorMarks::breakpointLines() const {
    std::vector<int> lines;
    lines.reserve(breakpoints_.size());
    for (const QTextCursor& mark : breakpoints_) {
        lines.push_back(mark.blockNumber());
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// A line outside the text clears the mark, just as passing none does.
void EditorMarks::setCurrentLine(std::optional<int> line) {
    current_.reset();
    if (line) {
        const QTextBlock block = editor_.document()->findBlockByNumber(*line);
        if (block.isValid()) {
            current_ = QTextCursor(block);
        }
    }
    show();
}

std::optional<int> EditorMarks::currentLine() const {
    if (!current_) {
        return std::nullopt;
    }
    return current_->blockNumber();
}

void EditorMarks::onContentsChange(int from, int removed, int added) {
    // The count includes the closing paragraph separator: "abc" counts 4, and deleting all of it
    // removes 3, which is before - 1. An empty text counts 1 and is excluded below, or typing into
    // it would pass for a replacement.
    const int before = characters_;
    characters_ = editor_.document()->characterCount();
    if (removed == 0 && added == 0) {
        return;
    }
    // The whole text replaced (another file opened, everything selected and
    // typed over): the marks belonged to text that is gone.
    if (from == 0 && removed >= before - 1 && before > 1) {
        breakpoints_.clear();
        current_.reset();
    } else {
        // Marks whose lines were joined now share one line: keep one of them.
        std::vector<int> seen;
        std::erase_if(breakpoints_, [&seen](const QTextCursor& mark) {
            const int line = mark.blockNumber();
            if (std::find(seen.begin(), seen.end(), line) != seen.end()) {
                return true;
            }
            seen.push_back(line);
            return false;
        });
    }
    show();
}

void EditorMarks::show() {
    QList<QTextEdit::ExtraSelection> selections;
    // Selections without the mark property are carried over; the debugger's own are dropped and
    // built anew, so repeated calls do not pile them up.
    for (const QTextEdit::ExtraSelection& other : editor_.extraSelections()) {
        if (!other.format.hasProperty(kMarkProperty)) {
            selections << other;
        }
    }
    for (const QTextCursor& mark : breakpoints_) {
        selections << lineMark(mark, breakpointLineColour());
    }
    // Last, so it shows over a breakpoint on the same line.
    if (current_) {
        selections << lineMark(*current_, currentLineColour());
    }
    editor_.setExtraSelections(selections);
}

} // namespace kx
