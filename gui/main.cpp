// Kestrelix: the development environment for Sharp pocket computers.

#include "app/icons.h"
#include "app/program_dir.h"
#include "app/settings.h"
#include "app/text_bridge.h"
#include "serial/settings_location.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelix"));
    QApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    QApplication::setWindowIcon(kx::applicationIcon());
    // Ties the windows to kestrelix.desktop (its icon and name on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrelix"));

    const QString executableFolder = QCoreApplication::applicationDirPath();
    kx::StartupOptions options;
    const kx::ProgramPlace place = kx::locateProgram(kx::toPath(executableFolder));
    options.programDir = place.dataDir;
    options.portable = place.portable;
    options.settingsFile = kx::settingsFileLocation(place);
    options.arguments = QCoreApplication::arguments().mid(1);
    // Each further file the file manager passes gets a window of its own: the
    // program is started again with that file alone, without a shell.
    options.openInNewWindow = [](const QString& file) {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {file});
    };

    kx::TForm1 window(std::move(options));
    window.show();
    // bench/startup_time.sh measures how long the window takes to be usable.
    if (qEnvironmentVariableIsSet("KESTRELIX_STARTUP_PROBE")) {
        QTimer::singleShot(0, &app, [&] {
            std::printf("startup_ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
