#include "editor/editor_snapshot.h"

#include "editor/line_bytes.h"
#include "editor/memo_positions.h"
#include "text/cp1252.h"

#include <QAbstractUndoItem>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <memory>

namespace kx {

char snapshotByte(QChar c) {
    return lineByte(c);
}

namespace {

void appendSnapshotBytes(QStringView text, std::string& out) {
    for (const QChar c : text) {
        out += snapshotByte(c);
    }
}

} // namespace

std::string snapshotBytes(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    appendSnapshotBytes(text, bytes);
    return bytes;
}

QString questionMarkSources(QStringView text) {
    QString sources;
    for (const QChar c : text) {
        if (snapshotByte(c) == '?') {
            sources += c;
        }
    }
    return sources;
}

QString editorText(std::string_view bytes, QStringView questionMarks) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    qsizetype next = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            text += u'\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '?' && next < questionMarks.size()) {
            text += questionMarks[next++];
        } else {
            text += QChar(static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c))));
        }
    }
    return text;
}

EditorSnapshot::EditorSnapshot(const QTextDocument& document) {
    // The document's characters in one piece, a paragraph separator between
    // lines: much quicker than a string per line on a long text.
    const QString raw = document.toRawText();
    text.reserve(static_cast<std::size_t>(raw.size() + document.blockCount()));
    lineStarts.reserve(static_cast<std::size_t>(document.blockCount()));
    lineStarts.push_back(0);
    for (const QChar c : raw) {
        if (c == QChar::ParagraphSeparator) {
            text += "\r\n";
            lineStarts.push_back(text.size());
        } else {
            text += lineByte(c);
        }
    }
}

int EditorSnapshot::toEditor(std::size_t position) const {
    // Each line before the position's own one has a break of two characters
    // here and of one in the editor.
    const auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    const auto breaks = std::max<std::ptrdiff_t>(std::distance(lineStarts.begin(), line) - 1, 0);
    return static_cast<int>(static_cast<std::ptrdiff_t>(position) - breaks);
}

CoreSelection coreSelection(const QPlainTextEdit& editor) {
    const MemoPositions positions(editor);
    const QTextCursor cursor = editor.textCursor();
    const int start = positions.toCore(cursor.selectionStart());
    const int end = positions.toCore(cursor.selectionEnd());
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

void selectCore(QPlainTextEdit& editor, std::size_t start, std::size_t length) {
    const MemoPositions positions(editor);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(positions.toQt(static_cast<int>(start)));
    cursor.setPosition(positions.toQt(static_cast<int>(start + length)), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
}

void replaceCore(QPlainTextEdit& editor, std::size_t start, std::size_t end, const QString& text) {
    const MemoPositions positions(editor);
    QTextCursor cursor(editor.document());
    cursor.setPosition(positions.toQt(static_cast<int>(start)));
    cursor.setPosition(positions.toQt(static_cast<int>(end)), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

namespace {

// What the user looks at: the selection and the scroll position.
struct EditorView {
    int anchor = 0;
    int position = 0;
    int horizontal = 0;
    int vertical = 0;
};

EditorView viewOf(const QPlainTextEdit& editor) {
    const QTextCursor cursor = editor.textCursor();
    return {cursor.anchor(), cursor.position(), editor.horizontalScrollBar()->value(),
            editor.verticalScrollBar()->value()};
}

void showView(QPlainTextEdit& editor, const EditorView& view) {
    const int last = std::max(editor.document()->characterCount() - 1, 0);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(std::clamp(view.anchor, 0, last));
    cursor.setPosition(std::clamp(view.position, 0, last), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.horizontalScrollBar()->setValue(view.horizontal);
    editor.verticalScrollBar()->setValue(view.vertical);
}

// Rides in the document's undo step of a replace-all. Undoing the step
// leaves Qt's caret at the last change it reverted (for a replace-all, far
// down the text) and scrolls there; this puts the view back as it was. It
// runs once the undo has finished, when the layout follows the text again.
class ViewKeeper : public QAbstractUndoItem {
public:
    struct Views {
        EditorView before;
        EditorView after;
    };

    ViewKeeper(QPlainTextEdit& editor, std::shared_ptr<Views> views)
        : editor_(&editor), views_(std::move(views)) {}

    void undo() override { show(views_->before); }
    void redo() override { show(views_->after); }

private:
    void show(const EditorView& view) {
        QMetaObject::invokeMethod(
            editor_.data(),
            [editor = editor_, view] {
                if (editor) {
                    showView(*editor, view);
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<QPlainTextEdit> editor_;
    std::shared_ptr<Views> views_;
};

} // namespace

void replaceOccurrences(QPlainTextEdit& editor, const EditorSnapshot& snapshot,
                        const std::vector<std::size_t>& starts, std::size_t length,
                        const QString& text, std::size_t caret) {
    if (starts.empty()) {
        return;
    }
    auto views = std::make_shared<ViewKeeper::Views>();
    views->before = viewOf(editor);
    // Every occurrence holds the same line breaks, so one length serves all.
    const int first = snapshot.toEditor(starts.front());
    const int editorLength = snapshot.toEditor(starts.front() + length) - first;

    QTextDocument* document = editor.document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    document->appendUndoItem(new ViewKeeper(editor, views));
    // From the last occurrence back, so the positions ahead stay valid.
    for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
        const int start = snapshot.toEditor(*at);
        cursor.setPosition(start);
        cursor.setPosition(start + editorLength, QTextCursor::KeepAnchor);
        if (text.isEmpty()) {
            cursor.removeSelectedText();
        } else {
            cursor.insertText(text);
        }
    }
    cursor.endEditBlock();
    selectCore(editor, caret, 0);
    views->after = viewOf(editor);
}

} // namespace kx
