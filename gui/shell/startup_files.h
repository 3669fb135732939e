#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace kx {

// The files the program was started with, as a file manager passes several
// at once: the first one that exists opens in this window, each further one
// in a Kestrelix window of its own, and those that do not exist are named in
// a single message rather than one dialog each.
struct StartupFiles {
    QString first;       // absolute; empty when no file exists
    QStringList further; // absolute, in the order given
    QStringList missing; // absolute, in the order given
};

inline StartupFiles sortStartupFiles(const QStringList& arguments) {
    StartupFiles files;
    for (const QString& argument : arguments) {
        // Absolute, so another window gets the same file whatever its working
        // folder, and no name can be taken for one of the toolkit's options.
        const QString file = QFileInfo(argument).absoluteFilePath();
        if (!QFileInfo::exists(argument)) {
            files.missing.push_back(file);
        } else if (files.first.isEmpty()) {
            files.first = file;
        } else {
            files.further.push_back(file);
        }
    }
    return files;
}

inline QString missingFilesMessage(const QStringList& missing, bool german) {
    QStringList shown;
    for (const QString& file : missing) {
        shown.push_back(QDir::toNativeSeparators(file));
    }
    const QString heading = missing.size() == 1
                                ? (german ? QStringLiteral("Die Datei wurde nicht gefunden:")
                                          : QStringLiteral("The file was not found:"))
                                : (german ? QStringLiteral("Diese Dateien wurden nicht gefunden:")
                                          : QStringLiteral("These files were not found:"));
    return heading + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
}

// The status bar's account of the further files.
inline QString furtherFilesHint(qsizetype opened, const QStringList& failed, bool german) {
    QString hint;
    if (opened > 0) {
        hint = german
                   ? QStringLiteral("%1 weitere Datei(en) in eigenen Fenstern ge\u00f6ffnet")
                         .arg(opened)
                   : QStringLiteral("%1 more file(s) opened in windows of their own").arg(opened);
    }
    if (!failed.isEmpty()) {
        QStringList names;
        for (const QString& file : failed) {
            names.push_back(QFileInfo(file).fileName());
        }
        if (!hint.isEmpty()) {
            hint += QStringLiteral("; ");
        }
        hint += (german ? QStringLiteral("kein neues Fenster f\u00fcr: %1")
                        : QStringLiteral("no new window for: %1"))
                    .arg(names.join(QStringLiteral(", ")));
    }
    return hint;
}

} // namespace kx
