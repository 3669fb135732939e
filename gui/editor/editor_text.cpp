/*
 * Joins the document's blocks with single line feeds between them, so an empty last line still
 * shows as a trailing line feed.
 */
#include "editor/editor_text.h"

#include <QTextBlock>
#include <QTextDocument>

namespace kx {

QString editorPlainText(const QTextDocument& document) {
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            text += QLatin1Char('\n');
        }
        text += block.text();
    }
    return text;
}

} // namespace kx
