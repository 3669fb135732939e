// Kestrelix: the development environment for Sharp pocket computers.

#include "app/icons.h"
#include "app/program_dir.h"
#include "app/settings.h"
#include "app/text_bridge.h"
#include "serial/settings_location.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelix"));
    QApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    QApplication::setWindowIcon(kx::applicationIcon());

    const QString executableFolder = QCoreApplication::applicationDirPath();
    kx::StartupOptions options;
    options.programDir = kx::findProgramDir(kx::toPath(executableFolder), "Deutsch.lng");
    options.settingsFile = kx::settingsFileLocation(executableFolder);
    options.arguments = QCoreApplication::arguments().mid(1);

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
