// The file dialogs as the desktop shows them: the language file's filters in
// Qt's form, "all files" that really lists every file, no suffix added to a
// name that is opened, and the folder and filter the open dialog starts with.

#include "app/prompter.h"
#include "shell_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <array>

namespace kxtest {
namespace {

using kx::Prompter;

// Goes from single functions up to the whole program. toQtFilter translates label and pattern
// pairs separated by bars; prepareFileDialog sets up a QFileDialog from a request and a mode, and
// FileDialogTest inspects the result over a temporary folder tree. OpenDialogFlowTest then presses
// Ctrl+O in the shell, with the prompter checking what each dialog is offered and supplying its
// answer, so expectations come before the key press. Tests that reach into the dialog's child
// widgets turn the native dialog off, since only Qt's own dialog has them.
TEST(FileDialogFilter, AllFilesPatternMatchesNamesWithoutADot) {
    struct Case {
        const char* pipe;
        const char* qt;
    };
    // The patterns after the bar decide, not the ones in the label: "(*.hlp,*.chm)" becomes
    // "(*.chm *.hlp)" because the pattern part lists chm first. A label without brackets gains
    // them, semicolons turn into spaces, and pairs are joined by ";;".
    const std::array cases{
        Case{"Alle Dateien (*.*)|*.*", "Alle Dateien (*)"},
        Case{"Assembler Dateien (*.asm)|*.asm|Alle Dateien (*.*)|*.*",
             "Assembler Dateien (*.asm);;Alle Dateien (*)"},
        Case{"Help files (*.hlp,*.chm)|*.chm;*.hlp|All files (*.*)|*.*",
             "Help files (*.chm *.hlp);;All files (*)"},
        Case{"Sprachdateien|*.lng", "Sprachdateien (*.lng)"},
        Case{"Bilder (*.bmp)|*.bmp;*.*", "Bilder (*.bmp *)"},
        // Only the pattern for every file changes.
        Case{"Archive|*.a*;x.*", "Archive (*.a* x.*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pipe);
        EXPECT_EQ(kx::toQtFilter(QString::fromUtf8(c.pipe)), QString::fromUtf8(c.qt));
    }
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        // The subfolder must exist before the loop writes "other/ls" into it. A failed ASSERT in
        // SetUp keeps the test body from running on a half-built tree.
        ASSERT_TRUE(QDir(temp_.path()).mkdir(QStringLiteral("other")));
        for (const char* name : {"ls", "README", "prog.asm", "other/ls", "other/prog.bas"}) {
            writeBytes(path(QString::fromLatin1(name)), "RTN\r\n");
        }
    }

    // Absolute, so that it compares equal as a string with the paths the dialog reports.
    QString folder() const { return QDir(temp_.path()).absolutePath(); }
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    Prompter::FileRequest request(const QString& fileName = {}) const {
        // The title is left empty so that the dialog has to supply its own; tests that need
        // another title or suffix change their copy.
        return {QString(), temp_.path(), fileName, kOpenFilter, QStringLiteral("asm")};
    }

    // The names the dialog's list shows in its folder, once the system has
    // listed the folder.
    static QStringList listedNames(QFileDialog& dialog, const QString& expected) {
        // "listView" is the object name inside Qt's own dialog; a null result is reported as a
        // failure instead of being dereferenced.
        auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!view) {
            ADD_FAILURE() << "the dialog has no list view";
            return {};
        }
        QStringList names;
        // QFileDialog fills its list in the background, so the list is polled: at most 250 rounds
        // of 20 ms, about 5 seconds. When the name never turns up, the last list read is returned
        // and the caller's checks fail on it.
        for (int attempt = 0; attempt < 250 && !names.contains(expected); ++attempt) {
            QTest::qWait(20);
            // Each round starts from nothing, otherwise rows seen earlier would be listed twice or
            // outlive a change of filter. The root index is fetched anew for the same reason.
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                names << view->model()->index(row, 0, root).data().toString();
            }
        }
        return names;
    }

private:
    QTemporaryDir temp_;
};

TEST_F(FileDialogTest, AllFilesListsFilesWithoutAnExtension) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    kx::prepareFileDialog(dialog, request(), Prompter::FileMode::Open);
    // Checked first because the filter selected next has to be one the dialog offers.
    ASSERT_EQ(dialog.nameFilters().last(), QStringLiteral("Alle Dateien (*)"));

    dialog.selectNameFilter(QStringLiteral("Alle Dateien (*)"));
    const QStringList all = listedNames(dialog, QStringLiteral("prog.asm"));
    EXPECT_TRUE(all.contains(QStringLiteral("ls"))) << all.join(u' ').toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("README"))) << all.join(u' ').toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("prog.asm"))) << all.join(u' ').toStdString();

    // The other filters still choose: the list can tell them apart.
    dialog.selectNameFilter(dialog.nameFilters().first());
    // prog.asm passes both filters, so listedNames would be content with the list from before the
    // change. The pause gives the new filter time to take effect.
    QTest::qWait(50);
    const QStringList assembler = listedNames(dialog, QStringLiteral("prog.asm"));
    EXPECT_FALSE(assembler.contains(QStringLiteral("ls"))) << assembler.join(u' ').toStdString();
}

TEST_F(FileDialogTest, OnlyASavedNameGetsTheDefaultSuffix) {
    struct Case {
        Prompter::FileMode mode;
        const char* typed;  // in the folder "other", which the dialog does not show
        const char* chosen; // what the dialog gives back
        const char* suffix; // the dialog's default suffix
    };
    // With a suffix set, opening "ls" would come back as "ls.asm", a different file. In save mode
    // only a bare name is completed: "prog" becomes "prog.asm", while "game.sbx" already has a
    // suffix and stays.
    const std::array cases{
        Case{Prompter::FileMode::Open, "ls", "ls", ""},
        Case{Prompter::FileMode::Open, "prog.bas", "prog.bas", ""},
        Case{Prompter::FileMode::Save, "prog", "prog.asm", "asm"},
        Case{Prompter::FileMode::Save, "game.sbx", "game.sbx", "asm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        kx::prepareFileDialog(dialog, request(), c.mode);
        EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(c.suffix));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // A full path is typed, so the result does not depend on the folder shown; selectedFiles
        // reads the line edit without the dialog being accepted.
        name->setText(path(QStringLiteral("other/") + QString::fromLatin1(c.typed)));
        EXPECT_EQ(dialog.selectedFiles(),
                  QStringList{path(QStringLiteral("other/") + QString::fromLatin1(c.chosen))});
    }
}

// The kind chosen in the save dialog gives a bare name its suffix; a new
// document's dialog starts on the kind it will be saved as.
TEST_F(FileDialogTest, SavedNameTakesTheSuffixOfTheChosenKind) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    Prompter::FileRequest basic = request();
    // request() asks for "asm"; with "bas" the dialog has to move off the assembler filter to the
    // one that lists that suffix.
    basic.defaultSuffix = QStringLiteral("bas");
    kx::prepareFileDialog(dialog, basic, Prompter::FileMode::Save);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Basic Dateien (*.bas)"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("bas"));

    auto* kinds = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_NE(name, nullptr);
    struct Case {
        const char* kind;
        const char* chosen;
    };
    // The dialog starts on the Basic kind, so the first case already needs a real change. "Alle
    // Dateien (*)" stands for no single suffix, and the bare name stays "kass" even though "bas"
    // was set just before.
    const std::array cases{
        Case{"Assembler Dateien (*.asm)", "other/kass.asm"},
        Case{"Basic Dateien (*.bas)", "other/kass.bas"},
        Case{"Alle Dateien (*)", "other/kass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int index = kinds->findText(QString::fromLatin1(c.kind));
        ASSERT_GE(index, 0);
        // As the user picks it: the list reports an activated entry.
        kinds->setCurrentIndex(index);
        // setCurrentIndex called from code does not emit textActivated, which QComboBox sends only
        // for a choice by the user. Without this line the dialog would not learn of the new kind.
        emit kinds->textActivated(kinds->itemText(index));
        name->setText(path(QStringLiteral("other/kass")));
        EXPECT_EQ(dialog.selectedFiles(), QStringList{path(QString::fromLatin1(c.chosen))});
    }
}

// A dialog without a title of its own says what it does.
TEST_F(FileDialogTest, AnUntitledDialogSaysWhetherItOpensOrSaves) {
    QFileDialog open;
    kx::prepareFileDialog(open, request(), Prompter::FileMode::Open);
    QFileDialog save;
    kx::prepareFileDialog(save, request(), Prompter::FileMode::Save);
    // Only presence and difference are checked, so the wording of the titles is free to change.
    EXPECT_FALSE(open.windowTitle().isEmpty());
    EXPECT_FALSE(save.windowTitle().isEmpty());
    EXPECT_NE(open.windowTitle(), save.windowTitle());
    QFileDialog titled;
    Prompter::FileRequest named = request();
    named.title = QStringLiteral("Bild laden");
    kx::prepareFileDialog(titled, named, Prompter::FileMode::Open);
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Bild laden"));
}

TEST_F(FileDialogTest, DialogStartsInTheFolderWithTheFileAndAFilterThatListsIt) {
    struct Case {
        const char* fileName;
        const char* filter;
    };
    // README has no suffix and falls to the filter for all files, while prog.asm gets its own kind
    // although the other filter lists it too. PROG.BAS shows that case is ignored, and that a name
    // is offered even when the folder holds no such file.
    const std::array cases{
        Case{"README", "Alle Dateien (*)"},
        Case{"prog.asm", "Assembler Dateien (*.asm)"},
        Case{"PROG.BAS", "Basic Dateien (*.bas)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        kx::prepareFileDialog(dialog, request(QString::fromLatin1(c.fileName)),
                              Prompter::FileMode::Open);
        EXPECT_EQ(dialog.directory().absolutePath(), folder());
        EXPECT_EQ(dialog.selectedFiles(), QStringList{path(QString::fromLatin1(c.fileName))});
        EXPECT_EQ(dialog.selectedNameFilter(), QString::fromLatin1(c.filter));
    }
}

class OpenDialogFlowTest : public ShellTest {
protected:
    void open() {
        // Qt delivers shortcuts only in the active window, so Ctrl+O would go nowhere without
        // this.
        activate();
        QTest::keyClick(form().Memo1, Qt::Key_O, Qt::ControlModifier);
    }
};

TEST_F(OpenDialogFlowTest, FileWithoutExtensionOpensAsText) {
    kx::TForm1& window = startGerman();
    writeBytes(doc(QStringLiteral("README")), "ORG 100\r\nRTN\r\n");
    prompter.expectOpenFile(openDialog(doc(QStringLiteral("README"))));
    open();

    // The file ends in a line break, which does not become an empty last line in the editor.
    EXPECT_EQ(editorText(), QStringLiteral("ORG 100\nRTN"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("README - Kestrelix"));
    // A name without a suffix counts as assembler source.
    EXPECT_TRUE(window.assemblerModeChecked());
}

TEST_F(OpenDialogFlowTest, NextDialogStartsInTheFolderOfTheFileChosenLast) {
    kx::TForm1& window = startGerman();
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("work"))));
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("elsewhere"))));
    writeBytes(doc(QStringLiteral("work/one.asm")), "RTN\r\n");
    const QString work = QFileInfo(doc(QStringLiteral("work"))).absoluteFilePath();
    const QString elsewhere = QFileInfo(doc(QStringLiteral("elsewhere"))).absoluteFilePath();

    ExpectFile first = openDialog(doc(QStringLiteral("work/one.asm")));
    // Nothing has been chosen yet, so the first dialog starts in the program's folder.
    first.folder = programDir();
    prompter.expectOpenFile(first);
    open();
    // Checked after each step, so a dialog that did not appear is reported there and not at the
    // end.
    prompter.verifyAllConsumed();

    // A file that cannot be read: the dialog still comes back to its folder.
    ExpectFile second = openDialog(doc(QStringLiteral("elsewhere/gone.asm")));
    // The second dialog is expected in the folder of the first choice, with the open file's name
    // filled in.
    second.folder = work;
    second.fileName = QStringLiteral("one.asm");
    prompter.expectOpenFile(second);
    prompter.expectMessage(errorNaming(QStringLiteral("gone.asm")));
    open();
    prompter.verifyAllConsumed();

    ExpectFile third = openDialog(std::nullopt);
    // The folder follows the choice and not the success of loading: gone.asm was never written,
    // yet its folder is remembered.
    third.folder = elsewhere;
    prompter.expectOpenFile(third);
    open();
    // Neither the failed load nor the cancelled dialog replaces the open document.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("one.asm - Kestrelix"));
}

} // namespace
} // namespace kxtest
