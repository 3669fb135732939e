#pragma once

// The editor text as the search engine reads it (Windows-1252 bytes, line
// breaks as CR LF), and the edits the engine answers with, applied back to
// the editor. Engine positions count a line break as two characters; they
// cross over to the editor only here and through MemoPositions.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;
class QTextDocument;

namespace kx {

// One byte for every Qt character, so that the engine's positions and the
// editor's differ by the line breaks only; a character that Windows-1252
// cannot hold (and each half of a surrogate pair) reads as "?".
char snapshotByte(QChar c);
std::string snapshotBytes(QStringView text);

// The characters of `text` that snapshotBytes() writes as "?", in order.
QString questionMarkSources(QStringView text);

// Engine text back to editor text: CR LF is one line break. Each "?" takes
// the next character of `questionMarks` while there is one, so characters
// the code page cannot hold survive the round trip.
QString editorText(std::string_view bytes, QStringView questionMarks = {});

// The editor text joined by CR LF, with where each line starts in it.
struct EditorSnapshot {
    std::string text;
    std::vector<std::size_t> lineStarts; // ascending, the first is 0

    explicit EditorSnapshot(const QTextDocument& document);
    // An engine position as an editor position. Positions between CR and LF
    // do not occur in what the engine finds: its patterns hold whole breaks.
    int toEditor(std::size_t position) const;
};

struct CoreSelection {
    std::size_t start = 0;
    std::size_t length = 0;
};
CoreSelection coreSelection(const QPlainTextEdit& editor);
// Selects [start, start + length) (engine positions) and scrolls it into view.
void selectCore(QPlainTextEdit& editor, std::size_t start, std::size_t length);

// Replaces [start, end) (engine positions) as one undo step.
void replaceCore(QPlainTextEdit& editor, std::size_t start, std::size_t end, const QString& text);

// Replaces `length` engine characters at each of `starts` (ascending, not
// overlapping) by `text`, as one undo step that changes nothing between the
// occurrences. Undoing or redoing that step puts the caret and the scroll
// position back where they were before or after it; `caret` is where the
// caret goes now (an engine position in the new text).
void replaceOccurrences(QPlainTextEdit& editor, const EditorSnapshot& snapshot,
                        const std::vector<std::size_t>& starts, std::size_t length,
                        const QString& text, std::size_t caret);

} // namespace kx
