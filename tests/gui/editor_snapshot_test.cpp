#include "editor/editor_snapshot.h"
#include "qt_printers.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kx {
namespace {

TEST(EditorSnapshot, JoinsTheLinesByCrLfAndKnowsWhereEachStarts) {
    struct Case {
        const char* note;
        QString text;
        std::string expected;
        std::vector<std::size_t> lineStarts;
    };
    const Case cases[] = {
        {"empty", QString(), "", {0}},
        {"one line", QStringLiteral("LD A"), "LD A", {0}},
        {"lines", QStringLiteral("A\nBC\n"), "A\r\nBC\r\n", {0, 3, 7}},
        {"empty lines", QStringLiteral("\n\n"), "\r\n\r\n", {0, 2, 4}},
        // A no-break space stays one (byte 0xA0), and what Windows-1252
        // cannot hold reads as "?", one per UTF-16 unit.
        {"outside ASCII",
         QStringLiteral("a\u00a0\u20ac\n\u4e2d\U0001F600"),
         "a\xa0\x80\r\n???",
         {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        QTextDocument document;
        document.setPlainText(c.text);
        const EditorSnapshot snapshot(document);
        EXPECT_EQ(snapshot.text, c.expected);
        EXPECT_EQ(snapshot.lineStarts, c.lineStarts);
    }
}

TEST(EditorSnapshot, EnginePositionsBecomeEditorPositions) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("AB\nC\n\nDEF"));
    const EditorSnapshot snapshot(document);
    ASSERT_EQ(snapshot.text, "AB\r\nC\r\n\r\nDEF");
    // Engine position -> editor position: a line break counts two, then one.
    const std::pair<std::size_t, int> cases[] = {{0, 0}, {2, 2}, {4, 3}, {5, 4},
                                                 {7, 5}, {9, 6}, {12, 9}};
    for (const auto& [engine, editor] : cases) {
        SCOPED_TRACE(engine);
        EXPECT_EQ(snapshot.toEditor(engine), editor);
    }
}

TEST(EditorSnapshot, ReplacingOccurrencesLeavesTheTextBetweenThem) {
    // Characters the code page cannot hold sit between the occurrences; the
    // engine saw them as "?" but they are never rewritten.
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("mov \u4e2d\nmov \U0001F600 mov"));
    const EditorSnapshot snapshot(*editor.document());
    ASSERT_EQ(snapshot.text, "mov ?\r\nmov ?? mov");
    replaceOccurrences(editor, snapshot, {0, 7, 14}, 3, QStringLiteral("ld^"), 0);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("ld^ \u4e2d\nld^ \U0001F600 ld^"));
    EXPECT_EQ(editor.textCursor().position(), 0);
    EXPECT_FALSE(editor.textCursor().hasSelection());
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("mov \u4e2d\nmov \U0001F600 mov"));
    EXPECT_FALSE(editor.document()->isUndoAvailable());
}

} // namespace
} // namespace kx
