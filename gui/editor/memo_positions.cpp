/*
 * Converts in two ways that differ in cost: toCore() adds the block number, one extra character
 * for every line break before the position, while toQt() has to walk the blocks from the start of
 * the document. The caret helpers use the widget's own cursor and need no conversion.
 */
#include "editor/memo_positions.h"

#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace kx {

int MemoPositions::toCore(int qtPosition) const {
    const QTextBlock block = memo_.document()->findBlock(qtPosition);
    return qtPosition + (block.isValid() ? block.blockNumber() : 0);
}

// For the lines "ab" and "cd", position 4 passes the first block and, with coreStart now 4, gives
// Qt position 3; position 3 lies between CR and LF and gives 2. A position past the end stops at
// the end of the last line.
int MemoPositions::toQt(int corePosition) const {
    const QTextDocument* document = memo_.document();
    int coreStart = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int length = block.length() - 1; // without the line break
        if (corePosition <= coreStart + length || !block.next().isValid()) {
            return block.position() + std::min(std::max(corePosition - coreStart, 0), length);
        }
        coreStart += length + 2;
        if (corePosition < coreStart) {
            return block.position() + length; // between CR and LF
        }
    }
    return 0;
}

int MemoPositions::caretLine() const { return memo_.textCursor().blockNumber(); }

int MemoPositions::caretColumn() const { return memo_.textCursor().positionInBlock(); }

void MemoPositions::moveCaretToLine(int line, QPlainTextEdit& memo) const {
    QTextDocument* document = memo.document();
    const int target = std::clamp(line, 0, std::max(document->blockCount() - 1, 0));
    const int current = memo.textCursor().blockNumber();
    // Scroll by the distance first, so the target keeps its place on screen
    // relative to where the user was looking.
    if (QScrollBar* bar = memo.verticalScrollBar()) {
        bar->setValue(bar->value() + (target - current));
    }
    QTextCursor cursor(document->findBlockByNumber(target));
    memo.setTextCursor(cursor);
    memo.ensureCursorVisible();
    memo.setFocus();
}

} // namespace kx
