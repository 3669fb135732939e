// Several files given at start, as a file manager passes them: the first that
// exists opens in the window, each further one is handed on to a window of its
// own, and the missing ones are named in one message. And what an installed
// program (its data apart from the executable) may write into its folder.

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "editor/color_memo.h"
#include "macros/macro_commands.h"
#include "shell_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>
#include <set>

namespace kxtest {
namespace {

class StartupFilesTest : public ShellTest {
protected:
    void TearDown() override {
        window_.reset();
        ShellTest::TearDown();
    }

    // Starts with `arguments`; the files handed on to other windows are
    // recorded, and those named in `refused` are reported as not started.
    kx::TForm1& startWith(const QStringList& arguments, const std::set<QString>& refused = {},
                          bool portable = true, bool withSettings = true) {
        if (withSettings) {
            writeGermanSettings();
        }
        kx::StartupOptions options;
        options.portable = portable;
        options.programDir = kx::toPath(programDir());
        options.settingsFile = kx::toPath(settingsPath());
        options.arguments = arguments;
        options.prompter = &prompter;
        options.showLoadingWindow = false;
        options.openInNewWindow = [this, refused](const QString& file) {
            handedOn.push_back(file);
            QFile settings(settingsPath());
            settingsWhenHandedOn.push_back(settings.open(QIODevice::ReadOnly) ? settings.readAll()
                                                                              : QByteArray());
            return !refused.contains(QFileInfo(file).fileName());
        };
        window_ = std::make_unique<kx::TForm1>(std::move(options));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    QString absolute(const QString& name) const { return QFileInfo(doc(name)).absoluteFilePath(); }

    QStringList handedOn;
    std::vector<QByteArray> settingsWhenHandedOn; // the settings file as each was handed on

private:
    std::unique_ptr<kx::TForm1> window_;
};

TEST_F(StartupFilesTest, TheFirstFileOpensHereAndEachFurtherOneIsHandedOnAlone) {
    struct Case {
        const char* name;
        QStringList given;         // names in the documents folder
        QStringList missing;       // the message names these, in this order
        const char* opened;        // the file in the editor; empty: none
        QStringList handed;        // passed on to windows of their own
        std::set<QString> refused; // those whose window does not start
        const char* hint;          // part of the status bar's account; empty: none
    };
    const std::array cases{
        Case{"three files",
             {"a.asm", "b.bas", "c.asm"},
             {},
             "a.asm",
             {"b.bas", "c.asm"},
             {},
             "2 weitere Datei(en) in eigenen Fenstern"},
        Case{"the first one missing",
             {"gone.asm", "a.asm", "b.bas"},
             {"gone.asm"},
             "a.asm",
             {"b.bas"},
             {},
             "1 weitere Datei(en) in eigenen Fenstern"},
        Case{"two missing among them",
             {"a.asm", "gone.asm", "b.bas", "lost.bas"},
             {"gone.asm", "lost.bas"},
             "a.asm",
             {"b.bas"},
             {},
             "1 weitere Datei(en)"},
        Case{"a window that does not start",
             {"a.asm", "b.bas", "c.asm"},
             {},
             "a.asm",
             {"b.bas", "c.asm"},
             {"c.asm"},
             "1 weitere Datei(en) in eigenen Fenstern ge\u00f6ffnet; kein neues Fenster f\u00fcr: "
             "c.asm"},
        Case{"only missing files",
             {"gone.asm", "lost.bas"},
             {"gone.asm", "lost.bas"},
             "",
             {},
             {},
             ""},
    };
    const std::array<const char*, 3> existing{"a.asm", "b.bas", "c.asm"};
    for (const char* name : existing) {
        writeBytes(doc(QString::fromLatin1(name)),
                   QByteArray("10 REM ") + QByteArray(name) + QByteArray("\r\n"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handedOn.clear();
        if (!c.missing.isEmpty()) {
            QStringList shown;
            for (const QString& name : c.missing) {
                shown.push_back(QDir::toNativeSeparators(absolute(name)));
            }
            const QString heading = c.missing.size() == 1
                                        ? QStringLiteral("Die Datei wurde nicht gefunden:")
                                        : QStringLiteral("Diese Dateien wurden nicht gefunden:");
            prompter.expectMessage({heading + QLatin1Char('\n') + shown.join(QLatin1Char('\n')),
                                    false, kError, Icon::Error, Buttons::Ok, Answer::Ok});
        }
        QStringList arguments;
        for (const QString& name : c.given) {
            arguments.push_back(doc(name));
        }
        kx::TForm1& window = startWith(arguments, c.refused);
        prompter.verifyAllConsumed();

        QStringList expectedHanded;
        for (const QString& name : c.handed) {
            expectedHanded.push_back(absolute(name));
        }
        EXPECT_EQ(handedOn, expectedHanded);
        const QString opened = QString::fromLatin1(c.opened);
        EXPECT_EQ(kx::fromPath(window.state().CurrentFile),
                  opened.isEmpty() ? QString() : absolute(opened));
        EXPECT_EQ(window.memo()->toPlainText(),
                  opened.isEmpty() ? QString() : QStringLiteral("10 REM ") + opened);
        const QString status = window.statusBar()->panelText(1);
        if (*c.hint) {
            EXPECT_TRUE(status.contains(QString::fromUtf8(c.hint))) << status.toStdString();
        } else {
            EXPECT_FALSE(status.contains(QStringLiteral("Fenster"))) << status.toStdString();
        }
    }
}

// On a first start the window asks for the language; the windows it hands
// files to would ask again, unless the choice is stored before they start.
TEST_F(StartupFilesTest, ALanguageChosenAtFirstStartIsStoredBeforeFurtherWindowsStart) {
    writeBytes(doc(QStringLiteral("a.asm")), "RTN\r\n");
    writeBytes(doc(QStringLiteral("b.bas")), "10 END\r\n");
    QFile::remove(settingsPath());
    prompter.expectOpenFile({.title = QStringLiteral("Language"),
                             .answer = programDir() + QStringLiteral("/English.lng")});
    startWith({doc(QStringLiteral("a.asm")), doc(QStringLiteral("b.bas"))}, {}, true, false);
    prompter.verifyAllConsumed();
    ASSERT_EQ(handedOn, QStringList{absolute(QStringLiteral("b.bas"))});
    ASSERT_EQ(settingsWhenHandedOn.size(), 1u);
    EXPECT_TRUE(settingsWhenHandedOn[0].contains("English.lng"))
        << settingsWhenHandedOn[0].toStdString();
}

TEST_F(StartupFilesTest, OneFileHandsNothingOnAndLeavesTheSizeInTheStatusBar) {
    writeBytes(doc(QStringLiteral("a.asm")), "RTN\r\n");
    kx::TForm1& window = startWith({doc(QStringLiteral("a.asm"))});

    EXPECT_TRUE(handedOn.isEmpty());
    EXPECT_EQ(window.statusBar()->panelText(1), QStringLiteral("3 bytes"));
}

// Run by root, the program folder of an installed copy is writable too; the
// macro library must still go to the user's folder.
TEST_F(StartupFilesTest, OnlyAPortableCopyKeepsTheMacroLibraryInItsWritableFolder) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    struct Case {
        bool portable;
        QString folder;
    };
    const std::array cases{
        Case{true, QDir(programDir()).filePath(QStringLiteral("Benutzer/Makros"))},
        Case{false, QDir(data.path()).filePath(QStringLiteral("Kestrelix/Makros"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portable ? "portable" : "installed");
        kx::TForm1& window = startWith({}, {}, c.portable);
        const kx::MacroLibraryPlace place = window.macros().libraryPlace();
        EXPECT_EQ(place.file, kx::toPath(c.folder) / "Deutschmakros.mak");
        EXPECT_EQ(place.shippedFolder, kx::toPath(programDir()) / "Makros");
    }
    if (wasSet) {
        qputenv("XDG_DATA_HOME", previous);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}

} // namespace
} // namespace kxtest
