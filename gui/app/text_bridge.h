#pragma once

#include "text/cp1252.h"
#include "text/file_io.h"
#include "text/input_limits.h"
#include "text/lines.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kx {

// The program's texts are Windows-1252 bytes in core; Qt speaks Unicode.
inline QString fromCp1252(std::string_view bytes) {
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

inline Cp1252Encoding toCp1252(const QString& text) {
    return utf8ToCp1252(text.toStdString());
}

// A line of outside text quoted in a message: cut with a mark where it is
// too long to read in a message box.
inline QString shownLine(std::string_view bytes, qsizetype limit = 200) {
    QString text = fromCp1252(bytes);
    if (text.size() > limit) {
        text = text.left(limit) + QStringLiteral(" \u2026");
    }
    return text;
}

inline std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(name.toStdU16String());
}

// A menu caption as hints and titles show it: without its "&" marks.
inline QString withoutAmpersands(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

inline QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// The lines of a data file (Windows-1252, any line ends); none when it
// cannot be read or is larger than any data file (a damaged installation),
// which is then not read beyond that size.
inline std::optional<std::vector<std::string>> readLines(const QString& path) {
    std::string bytes;
    if (!readFileBytes(toPath(path), bytes, kMaxDataFileBytes).ok) {
        return std::nullopt;
    }
    return splitLines(bytes);
}

} // namespace kx
