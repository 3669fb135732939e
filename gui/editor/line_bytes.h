#pragma once

#include "text/cp1252.h"

#include <QChar>
#include <QString>
#include <string>

namespace kx {

// The Windows-1252 byte of an editor character; "?" for one the code page
// cannot hold.
inline char lineByte(QChar c) {
    const int byte = unicodeToCp1252(c.unicode());
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// One byte per UTF-16 unit, so a column means the same on both sides (a
// surrogate pair becomes two "?" instead of one, which would shift every
// column after it).
inline void toLineBytes(const QString& text, std::string& out) {
    out.resize(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[static_cast<std::size_t>(i)] = lineByte(text[i]);
    }
}

} // namespace kx
