/*
 * Checks how MemoPositions maps places in a QPlainTextEdit to the core's text, where a line break
 * is two characters, and how it moves the caret. Both tests fill an editor, build the positions
 * object on it and run a table of cases.
 */
#include "editor/memo_positions.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

namespace kx {
namespace {

TEST(MemoPositions, LineBreaksCountTwoOnTheCoreSide) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("AB\nCDE\n\nF"));
    const MemoPositions positions(memo);
    struct Case {
        int qt;
        int core;
    };
    // Lines start at Qt 0, 3, 7, 8 and at core 0, 4, 9, 11.
    const Case cases[] = {{0, 0}, {2, 2}, {3, 4}, {6, 7}, {7, 9}, {8, 11}, {9, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qt);
        // Each line break before a position adds one: Qt 8 has three breaks before it, so the core
        // position is 11.
        EXPECT_EQ(positions.toCore(c.qt), c.core);
        EXPECT_EQ(positions.toQt(c.core), c.qt);
    }
    // Between CR and LF, and past the end, the position stays on its line.
    EXPECT_EQ(positions.toQt(3), 2);
    EXPECT_EQ(positions.toQt(100), 9);
}

TEST(MemoPositions, CaretJumpClampsToTheExistingLines) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("one\ntwo\nthree"));
    const MemoPositions positions(memo);
    struct Case {
        int requested;
        int line;
    };
    // Lines count from 0, so 7 falls back to 2, the last of three, and -3 to 0.
    const Case cases[] = {{1, 1}, {2, 2}, {7, 2}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        QTextCursor cursor = memo.textCursor();
        // Each case starts with a selection and the caret at column 2, so the jump has both to
        // clear.
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        positions.moveCaretToLine(c.requested, memo);
        EXPECT_EQ(positions.caretLine(), c.line);
        EXPECT_EQ(positions.caretColumn(), 0);
        EXPECT_FALSE(memo.textCursor().hasSelection());
    }
}

} // namespace
} // namespace kx
