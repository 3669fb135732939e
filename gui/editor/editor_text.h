#pragma once

#include <QString>

class QTextDocument;

namespace kx {

// The editor's text exactly as it holds it, lines joined by "\n". Unlike
// QTextDocument::toPlainText it keeps U+00A0 (byte 0xA0 of a Windows-1252
// file) instead of turning it into a blank, so saving, assembling, sending
// and searching all see the bytes the file had.
QString editorPlainText(const QTextDocument& document);

} // namespace kx
