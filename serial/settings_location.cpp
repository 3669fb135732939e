#include "serial/settings_location.h"

#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kx {

std::filesystem::path settingsFileLocation(const QString& programFolder) {
    const QString name = QString::fromLatin1(kSettingsFileName.data(),
                                             static_cast<qsizetype>(kSettingsFileName.size()));
    const QFileInfo folder(programFolder);
    const QString file =
        folder.isDir() && folder.isWritable()
            ? QDir(programFolder).filePath(name)
            : QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                  .filePath(name);
    return std::filesystem::path(file.toStdU16String());
}

} // namespace kx
