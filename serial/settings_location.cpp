/*
 * Chooses the folder of the settings file from the program's place and gives the full path; the
 * overload for an executable's folder first locates the program.
 */
#include "serial/settings_location.h"

#include "app/settings.h"

#include <QDir>
#include <QStandardPaths>

namespace kx {

std::filesystem::path settingsFileLocation(const ProgramPlace& place) {
    const QString name = QString::fromLatin1(kSettingsFileName.data(),
                                             static_cast<qsizetype>(kSettingsFileName.size()));
    const QString folder =
        keepsUserFilesBeside(place)
            ? QString::fromStdU16String(place.dataDir.u16string())
            : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Going through UTF-16 keeps non-ASCII folder names intact whatever the narrow encoding is.
    return std::filesystem::path(QDir(folder).filePath(name).toStdU16String());
}

std::filesystem::path settingsFileLocation(const QString& executableFolder) {
    return settingsFileLocation(
        locateProgram(std::filesystem::path(executableFolder.toStdU16String())));
}

} // namespace kx
