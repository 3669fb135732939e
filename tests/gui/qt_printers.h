#pragma once

// Readable failure output for Qt values in GoogleTest assertions. They live
// in the global namespace, where argument-dependent lookup finds them for
// Qt's types.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    }
    *out << '}';
}

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << 'x' << rect.height() << " at " << rect.x() << ',' << rect.y();
}

// Printable bytes as they are, the others as \xNN.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    *out << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            *out << c;
        } else {
            *out << "\\x" << kDigits[byte >> 4] << kDigits[byte & 0xF];
        }
    }
    *out << '"';
}
