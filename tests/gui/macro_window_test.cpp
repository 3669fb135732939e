// The macro window: opening the library (with and without its file and
// folder), selecting entries, the option groups, the designer, renaming,
// deleting, drag and drop, inserting into the editor, and the library
// saved at close and when the language changes.

#include "app/loading_window.h"
#include "app/text_bridge.h"
#include "app/user_folders.h"
#include "assembler/assembler.h"
#include "editor/color_memo.h"
#include "editor/editing_commands.h"
#include "macros/macro_commands.h"
#include "macros/macro_designer.h"
#include "macros/macro_tree.h"
#include "macros/macro_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <array>
#include <csignal>
#include <memory>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kxtest {
namespace {

using kx::MacroImage;
using kx::MacroTree;

const QString kFieldsMissing = QStringLiteral("Es sind nicht alle benötigten Felder ausgefüllt!");
const QString kMacroFileMissing = QStringLiteral("Die Makrodatei wurde nicht gefunden!");

// A group with a folder holding a plain macro and one with a comparison,
// an empty folder, a second group.
const QByteArray kLibrary = "PC-1360\r\n"
                            "\tDisplay\r\n"
                            "\t\tClear|Clears the display.\\NNeeds nothing.|Changes A.|0|"
                            "LIA 0\\NRTN|LIA 1\\NRTN|||\r\n"
                            "\t\tCompare|Compares.|Result in A.|1|NUM0|NUM1|STR0|STR1|\r\n"
                            "\tEmpty\r\n"
                            "Tools\r\n";

// Fixture for the macro window tests. The files a test depends on are written before open(),
// because the library is read at the first opening and a later opening keeps the loaded tree. Most
// helpers drive the window through real clicks, keys and events, so the program's own handlers
// run. Tree entries are plain pointers into the tree, so a test looks them up again after the
// library has been reloaded.
class MacroWindowTest : public ShellTest {
protected:
    // Only builds the path. writeLibrary and writeMakrosFile create the folder, so a test that
    // calls neither can check how the program behaves without it.
    QString makrosDir() const { return QDir(programDir()).filePath(QStringLiteral("Makros")); }
    // The library the program ships: only ever read.
    QString library(const QString& name = QStringLiteral("Deutschmakros.mak")) const {
        return QDir(makrosDir()).filePath(name);
    }
    // The user's own library, which every save writes: in a portable copy
    // (as the test's program folder is) apart from the shipped one.
    QString ownLibrary(const QString& name = QStringLiteral("Deutschmakros.mak")) const {
        // The folder is not made here either. A test that wants this file to exist before the
        // program has saved must create the folder first, as the failed-save test does.
        return QDir(programDir()).filePath(QStringLiteral("Benutzer/Makros/") + name);
    }
    // Writes the shipped library, not the user's own. Once a library is loaded, a new file takes
    // effect only through loadmakro() or a new start, and an existing own library is preferred to
    // it when the window opens.
    void writeLibrary(const QByteArray& bytes,
                      const QString& name = QStringLiteral("Deutschmakros.mak")) {
        QDir().mkpath(makrosDir());
        writeBytes(library(name), bytes);
    }
    // For the text files that stand beside the library and that inserting reads, such as
    // readORx.txt and orXYstart.txt.
    void writeMakrosFile(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(makrosDir());
        writeBytes(QDir(makrosDir()).filePath(name), bytes);
    }

    // This and the two accessors below dereference without a check, so they may be called only
    // once the main form has been started and while it lives.
    kx::TMakro& window() { return *form().macros().window(); }
    MacroTree& tree() { return *window().test1; }
    kx::TMakrodesigner& designer() { return *form().macros().designer(); }
    // Opening runs inside this call, including any message it shows, so the expected prompts must
    // be queued before it.
    void open() { form().action(QStringLiteral("Makros1"))->trigger(); }

    // The entry a path of names leads to ("PC-1360/Display/Clear").
    QTreeWidgetItem* entry(const QString& path) {
        // Null stands for the root, so the first name is sought among the top-level entries and
        // each later one among the children of the entry found before. "PC-1360/Display/Clear"
        // takes three rounds. Names that contain a slash cannot be reached this way, and of two
        // equal siblings the first is taken.
        QTreeWidgetItem* item = nullptr;
        for (const QString& name : path.split(u'/')) {
            QTreeWidgetItem* found = nullptr;
            const int count = item ? item->childCount() : tree().topLevelItemCount();
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* child = item ? item->child(i) : tree().topLevelItem(i);
                if (child->text(0) == name) {
                    found = child;
                }
            }
            if (!found) {
                // The failure is recorded without ending the test, because a helper that returns a
                // value cannot use the fatal form. The caller gets null.
                ADD_FAILURE() << "no entry " << path.toStdString();
                return nullptr;
            }
            item = found;
        }
        return item;
    }
    // The first entry of that name anywhere in the tree.
    QTreeWidgetItem* find(const QString& name) {
        // Without the recursive flag findItems looks at the top level only. Unlike entry(), this
        // needs no path, which suits the drop test, where the parent of an entry changes from case
        // to case.
        const QList<QTreeWidgetItem*> found =
            tree().findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            ADD_FAILURE() << "no entry " << name.toStdString();
            return nullptr;
        }
        return found.front();
    }
    // Every entry, one line each, indented by two blanks per level.
    QStringList listing() {
        QStringList lines;
        // A std::function, since the lambda has to call itself by name. It visits a parent before
        // its children, so the lines come in the order in which the tree shows them.
        const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item,
                                                                    int depth) {
            // The top level has depth 0, so "Clear" in PC-1360/Display has depth 2 and is listed
            // with four blanks in front. Comparing the listing therefore checks names, order and
            // nesting at once.
            lines << QString(depth * 2, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i) {
                walk(item->child(i), depth + 1);
            }
        };
        for (int i = 0; i < tree().topLevelItemCount(); ++i) {
            walk(tree().topLevelItem(i), 0);
        }
        return lines;
    }
    // Makes the entry visible and clicks on its name, as the user does.
    void click(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton) {
        // An entry under a collapsed parent has no rectangle to click on, so every ancestor is
        // opened first. This also changes the picture of a folder on the way, which a test that
        // looks at pictures has to allow for.
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) {
            up->setExpanded(true);
        }
        // Must come before the rectangle is read: visualItemRect gives viewport coordinates, and
        // these change with scrolling.
        tree().scrollToItem(item);
        QTest::mouseClick(tree().viewport(), button, {}, tree().visualItemRect(item).center());
    }
    // A real click, not a call that sets the current entry. Selecting this way also sets the
    // library's changed mark, so tests that check the mark reset it after selecting.
    void select(const QString& path) { click(entry(path)); }

    // Points in the tree's viewport.
    QPoint onName(QTreeWidgetItem* item) { return tree().visualItemRect(item).center(); }
    // The item's rectangle starts to the right of the indentation. Four pixels to the left of it
    // is still the same row but no longer the name, and the drop handler tells the two apart.
    QPoint onIndentation(QTreeWidgetItem* item) {
        const QRect rect = tree().visualItemRect(item);
        return {rect.left() - 4, rect.center().y()};
    }
    // Empty only while the entries do not fill the view down to its last pixels. The drop test
    // confirms this with itemAt() before it relies on the point.
    QPoint onEmptySpace() { return {10, tree().viewport()->height() - 3}; }

    // A drag of `dragged` that moves over `at` and is dropped there, through
    // the tree's own event handlers. Gives whether the move was accepted.
    bool dragTo(QTreeWidgetItem* dragged, QPoint at, bool drop = true) {
        // The drag events only point to the data and do not own it, so it is held here until the
        // last of them has been handled.
        const std::unique_ptr<QMimeData> data(tree().dragData(dragged));
        // The application takes moves only after the drag has entered.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &move);
        // The drop is sent even when the move was refused, so the refused cases also prove that
        // the drop handler leaves the tree as it was. Without a drop the drag stays under way, and
        // the highlight and the timer can be examined.
        if (drop) {
            QDropEvent dropped(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(tree().viewport(), &dropped);
        }
        // The answer comes from the move event, not from the drop.
        return move.isAccepted();
    }

    // The designer, worked by `act` when it opens.
    void expectDesigner(std::function<void(kx::TMakrodesigner&)> act) {
        // The callback runs after this function has returned, so `act` is captured by value. The
        // cast is unchecked and relies on the dialog of this name being a TMakrodesigner. Each
        // `act` in these tests ends by pressing ok or cancel, which ends the dialog.
        prompter.expectDialog(QStringLiteral("Makrodesigner"), [act](QDialog& dialog) {
            act(static_cast<kx::TMakrodesigner&>(dialog));
        });
    }

    QString caretLineText() { return form().Memo1->textCursor().block().text(); }
    int caretPosition() { return form().Memo1->textCursor().position(); }
};

// "&Entfernen"'s question, its text containing `part`.
ExpectMessage askDelete(const QString& part, Answer answer) {
    // The `true` asks for a match on part of the text. Tests that check the exact wording of the
    // question pass false and the whole sentence.
    return {part, true, kWarning, Icon::Warning, Buttons::YesNo, answer};
}

QString stored(const QTreeWidgetItem* item) {
    // The record is compared in the form the library file has, with "|" between fields and "\N"
    // for a line end. Latin-1 maps each byte to one character, so no byte can get lost in the
    // comparison. A folder gives an empty text.
    const QByteArray record = MacroTree::record(item);
    return QString::fromLatin1(record);
}

// With neither a shipped nor an own library, opening must create the user's own at once, holding
// the single group PC-1360. Since that file is already on disk, the changed mark stays off.
TEST_F(MacroWindowTest, OpeningWithoutFolderOrFileMakesTheNewLibrary) {
    startGerman();
    ASSERT_FALSE(QDir(makrosDir()).exists());
    activate();
    // Typed into the editor instead of triggering the action, so that the shortcut itself is
    // covered. A shortcut needs an active window, hence the activation before it.
    QTest::keyClick(form().Memo1, Qt::Key_M, Qt::ControlModifier);

    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(readBytes(ownLibrary()), QByteArray("PC-1360\r\n"));
    EXPECT_FALSE(QDir(makrosDir()).exists()) << "the program's own folder is left alone";
    EXPECT_EQ(listing(), QStringList{QStringLiteral("PC-1360")});
    EXPECT_EQ(MacroTree::image(tree().topLevelItem(0)), MacroImage::Group);
    EXPECT_TRUE(form().state().MacroLibraryLoaded);
    EXPECT_FALSE(form().state().MacroLibraryModified);
    // Loaded behind the progress window, which is gone again.
    const auto& history = form().loadingWindow()->history();
    // The history holds pairs of percentage and text. The last must be 100, and a 0 must occur
    // somewhere; the steps between are left open.
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.back(), std::make_pair(100, QStringLiteral("Loading macros...")));
    EXPECT_TRUE(history.contains(std::make_pair(0, QStringLiteral("Loading macros..."))));
    EXPECT_FALSE(form().loadingWindow()->isVisible());
}

TEST_F(MacroWindowTest, OpeningShowsTheLibraryWithItsPicturesAndTheFirstEntryOpen) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    // The line that holds a macro is shown by its name alone: the part before the first "|" is the
    // name, the rest is the record.
    EXPECT_EQ(listing(), QStringList({"PC-1360", "  Display", "    Clear", "    Compare", "  Empty",
                                      "Tools"}));
    struct Picture {
        const char* path;
        MacroImage image;
    };
    const std::array<Picture, 6> pictures = {{{"PC-1360", MacroImage::Group},
                                              {"Tools", MacroImage::Group},
                                              {"PC-1360/Display", MacroImage::ClosedFolder},
                                              {"PC-1360/Empty", MacroImage::ClosedFolder},
                                              {"PC-1360/Display/Clear", MacroImage::Macro},
                                              {"PC-1360/Display/Compare", MacroImage::Macro}}};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(MacroTree::image(entry(QString::fromLatin1(p.path))), p.image);
    }
    // Loading opens the first top-level entry but not the folders within it.
    EXPECT_TRUE(entry(QStringLiteral("PC-1360"))->isExpanded());
    EXPECT_FALSE(entry(QStringLiteral("PC-1360/Display"))->isExpanded());
    // Nothing is selected yet: the options wait for a macro.
    for (QWidget* control :
         {static_cast<QWidget*>(window().Vers), static_cast<QWidget*>(window().StrZahl),
          static_cast<QWidget*>(window().Daten), static_cast<QWidget*>(window().orreg),
          static_cast<QWidget*>(window().inh)}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_TRUE(window().B->toPlainText().isEmpty());
    EXPECT_FALSE(form().state().MacroLibraryModified);

    // Expanding a folder shows it open; collapsing shows it closed again.
    QTreeWidgetItem* display = entry(QStringLiteral("PC-1360/Display"));
    // The picture follows the expanded state through the tree's own signals, so no window method
    // is called here.
    display->setExpanded(true);
    EXPECT_EQ(MacroTree::image(display), MacroImage::OpenFolder);
    display->setExpanded(false);
    EXPECT_EQ(MacroTree::image(display), MacroImage::ClosedFolder);

    // A second opening keeps the loaded tree.
    window().close();
    writeLibrary("Other\r\n");
    // The file now says "Other". If opening read it again, the first entry would have that name.
    open();
    EXPECT_EQ(tree().topLevelItem(0)->text(0), QStringLiteral("PC-1360"));
}

TEST_F(MacroWindowTest, FolderThatCannotBeMadeIsReportedWithFileAndReason) {
    // A file stands where the user's folder should be, and nothing ships.
    const QString userFolder = QDir(programDir()).filePath(QStringLiteral("Benutzer"));
    // A regular file with the folder's name makes it impossible to create Benutzer/Makros below
    // it, on any platform and for any user, which changed permissions would not achieve.
    writeBytes(userFolder, "not a folder");
    startGerman();
    prompter.expectMessage(errorNaming(QDir::toNativeSeparators(ownLibrary())));
    open();
    prompter.verifyAllConsumed();
    // After the failure the window stays hidden and the library counts as not loaded, so a later
    // close has nothing to write. The file that stood in the way must be untouched.
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(form().state().MacroLibraryLoaded);
    EXPECT_EQ(readBytes(userFolder), QByteArray("not a folder"));
}

TEST_F(MacroWindowTest, SelectingShowsTheTextsAndEnablesTheOptionsAMacroHas) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    struct Case {
        const char* path;
        const char* description;
        const char* result;
        bool options;
        bool comparison;
    };
    // The folders come after the macros on purpose: their empty texts are then proof that the
    // panes were cleared, not that they had never been filled.
    const std::array<Case, 4> cases = {{
        {"PC-1360/Display/Clear", "Clears the display.\nNeeds nothing.", "Changes A.", true, false},
        {"PC-1360/Display/Compare", "Compares.", "Result in A.", true, true},
        {"PC-1360/Empty", "", "", false, false},
        {"Tools", "", "", false, false},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        select(QString::fromLatin1(c.path));
        EXPECT_EQ(tree().selectedEntry(), entry(QString::fromLatin1(c.path)));
        EXPECT_EQ(window().B->toPlainText(), QString::fromLatin1(c.description));
        EXPECT_EQ(window().E->toPlainText(), QString::fromLatin1(c.result));
        // The controls have different classes. The casts give the braced list one element type,
        // without which the loop would not compile.
        for (QWidget* control :
             {static_cast<QWidget*>(window().Vers), static_cast<QWidget*>(window().Daten),
              static_cast<QWidget*>(window().orreg), static_cast<QWidget*>(window().inh),
              static_cast<QWidget*>(window().Einsetzen)}) {
            EXPECT_EQ(control->isEnabled(), c.options) << control->objectName().toStdString();
        }
        // Checked apart from the others because the choice between number and string exists only
        // for a macro of kind 1, such as Compare.
        EXPECT_EQ(window().StrZahl->isEnabled(), c.comparison);
        // Merely selecting an entry marks the library as changed. Other tests build on this: one
        // selects to provoke a save at close, others clear the mark afterwards.
        EXPECT_TRUE(form().state().MacroLibraryModified);
    }
    // The comparison choice keeps its value while it is disabled.
    select(QStringLiteral("PC-1360/Display/Compare"));
    // Chosen on the comparison macro and then looked at on a plain one, which disables the group
    // but must not reset the button.
    window().Strng->click();
    select(QStringLiteral("PC-1360/Display/Clear"));
    EXPECT_TRUE(window().Strng->isChecked());
    EXPECT_FALSE(window().StrZahl->isEnabled());

    // A right click selects too, and opens the pop-up menu.
    click(entry(QStringLiteral("Tools")), Qt::RightButton);
    const QPoint at = onName(entry(QStringLiteral("Tools")));
    // The click above delivers only press and release. The context menu request is an event of its
    // own and needs the position both in the viewport and on the screen.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree().viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree().viewport(), &menuEvent);
    EXPECT_EQ(tree().selectedEntry(), entry(QStringLiteral("Tools")));
    EXPECT_TRUE(window().makedmen->isVisible());
    // An open pop-up menu would take the input that follows, so it is closed before the test ends.
    window().makedmen->hide();
}

// The two panes have different limits: the description gets its bar from 6 lines, the result from
// 7. The cases stand on both sides of each limit, so 5 and 6 lines show no bar, while 6 and 7 show
// one each.
TEST_F(MacroWindowTest, PanesShowAScrollBarFromSixAndSevenLines) {
    struct Case {
        int descriptionLines;
        int resultLines;
        bool descriptionBar;
        bool resultBar;
    };
    const std::array<Case, 3> cases = {
        {{5, 6, false, false}, {6, 6, true, false}, {5, 7, false, true}}};
    startGerman();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.descriptionLines << " / " << c.resultLines);
        QStringList description;
        QStringList result;
        for (int i = 0; i < c.descriptionLines; ++i) {
            description << QStringLiteral("d%1").arg(i);
        }
        for (int i = 0; i < c.resultLines; ++i) {
            result << QStringLiteral("r%1").arg(i);
        }
        // Five description lines become "d0\Nd1\Nd2\Nd3\Nd4". The backslash and N are two literal
        // characters here, as the library file stores a line end within a field. The rest makes a
        // valid macro of kind 0.
        const QString record = description.join(QStringLiteral("\\N")) + u'|' +
                               result.join(QStringLiteral("\\N")) + QStringLiteral("|0|RTN|RTN|||");
        writeLibrary(("G\r\n\tM|" + record + "\r\n").toLatin1());
        // Loads the file directly, because open() would keep the tree that is already loaded. The
        // path is given outright, since the first opening has created an own library as well.
        ASSERT_TRUE(form().macros().loadmakro(kx::toPath(library())));
        select(QStringLiteral("G/M"));
        EXPECT_EQ(window().B->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.descriptionBar);
        EXPECT_EQ(window().E->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.resultBar);
    }
}

TEST_F(MacroWindowTest, NewEntryGoesUnderTheSelectionOrToTheTopmostLevelAndOpensTheDesigner) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    select(QStringLiteral("PC-1360/Display"));
    // The callback first checks what the designer offers for a new entry, then fills it in. The
    // name is selected, so that typing replaces it.
    expectDesigner([](kx::TMakrodesigner& d) {
        EXPECT_EQ(d.name->text(), QStringLiteral("Neues Makro"));
        EXPECT_TRUE(d.name->hasSelectedText());
        EXPECT_TRUE(d.vgloff->isChecked());
        d.name->setText(QStringLiteral("Beep"));
        d.text->setPlainText(QStringLiteral("A beep.\nTwo lines."));
        d.ergebnis->setPlainText(QStringLiteral("Nothing."));
        d.novglv0->setPlainText(QStringLiteral("CALL &1234\nRTN"));
        d.novglv1->setPlainText(QStringLiteral("CALL &1235\nRTN"));
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    window().findChild<QAction*>(QStringLiteral("makedNeu"))->trigger();
    prompter.verifyAllConsumed();
    QTreeWidgetItem* beep = entry(QStringLiteral("PC-1360/Display/Beep"));
    ASSERT_NE(beep, nullptr);
    // Clear and Compare have the places 0 and 1, so the new entry at 2 is the last one in the
    // selected folder.
    EXPECT_EQ(beep->parent()->indexOfChild(beep), 2);
    EXPECT_EQ(MacroTree::image(beep), MacroImage::Macro);
    // Both line breaks have become "\N", the kind is 0, and the two fields for the string variants
    // are written empty, which gives the three bars at the end.
    EXPECT_EQ(stored(beep), QStringLiteral("A beep.\\NTwo lines.|Nothing.|0|CALL &1234\\NRTN|"
                                           "CALL &1235\\NRTN|||"));
    EXPECT_EQ(tree().selectedEntry(), beep);
    EXPECT_EQ(window().B->toPlainText(), QStringLiteral("A beep.\nTwo lines."));
    EXPECT_TRUE(window().Vers->isEnabled());

    // Nothing selected: at the end of the level of the topmost entry in view;
    // a cancelled designer leaves the new entry as a folder.
    tree().clearSelection();
    // The topmost entry in view is PC-1360, so its level is the top one and the new entry comes
    // after Tools.
    expectDesigner([](kx::TMakrodesigner& d) { QTest::mouseClick(d.cancel, Qt::LeftButton); });
    window().NeuClick();
    prompter.verifyAllConsumed();
    ASSERT_EQ(tree().topLevelItemCount(), 3);
    QTreeWidgetItem* added = tree().topLevelItem(2);
    EXPECT_EQ(added->text(0), QStringLiteral("Neues Makro"));
    // Cancelling does not remove the entry made before the designer opened. It has no record, and
    // without one a top-level entry shows the group picture, not the macro's.
    EXPECT_TRUE(MacroTree::record(added).isEmpty());
    EXPECT_EQ(MacroTree::image(added), MacroImage::Group);
}

TEST_F(MacroWindowTest, NewEntryInAnEmptyTreeIsATopLevelGroup) {
    writeLibrary("");
    startGerman();
    open();
    ASSERT_EQ(tree().topLevelItemCount(), 0);
    // Ok is pressed with the offered name and all code fields empty. Without code there is no
    // record, so the entry is a group although the designer was confirmed.
    expectDesigner([](kx::TMakrodesigner& d) { QTest::mouseClick(d.ok, Qt::LeftButton); });
    window().NeuClick();
    ASSERT_EQ(tree().topLevelItemCount(), 1);
    EXPECT_EQ(MacroTree::image(tree().topLevelItem(0)), MacroImage::Group);
}

TEST_F(MacroWindowTest, EditAndDoubleClickOpenTheDesignerOnTheEntrysMacro) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    select(QStringLiteral("PC-1360/Display/Clear"));
    expectDesigner([](kx::TMakrodesigner& d) {
        EXPECT_EQ(d.name->text(), QStringLiteral("Clear"));
        EXPECT_EQ(d.text->toPlainText(), QStringLiteral("Clears the display.\nNeeds nothing."));
        EXPECT_EQ(d.ergebnis->toPlainText(), QStringLiteral("Changes A."));
        EXPECT_TRUE(d.vgloff->isChecked());
        EXPECT_EQ(d.novglv0->toPlainText(), QStringLiteral("LIA 0\nRTN"));
        EXPECT_EQ(d.novglv1->toPlainText(), QStringLiteral("LIA 1\nRTN"));
        EXPECT_FALSE(d.vglv0->isEnabled());
        EXPECT_FALSE(d.vglv1->isEnabled());
        // Fields that are not in use take the colour of the dialog's buttons as background, so
        // that they look switched off.
        EXPECT_EQ(d.vglv0->palette().color(QPalette::Disabled, QPalette::Base),
                  d.palette().color(QPalette::Active, QPalette::Button));
        EXPECT_EQ(d.novglv0->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The tab checks that a character which marks the level at the start of a library line
        // passes unchanged within a field.
        d.text->setPlainText(QStringLiteral("Clears\tall."));
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    window().findChild<QAction*>(QStringLiteral("makedBearbeiten"))->trigger();
    prompter.verifyAllConsumed();
    QTreeWidgetItem* clear = entry(QStringLiteral("PC-1360/Display/Clear"));
    EXPECT_EQ(stored(clear),
              QStringLiteral("Clears\tall.|Changes A.|0|LIA 0\\NRTN|LIA 1\\NRTN|||"));
    EXPECT_EQ(window().B->toPlainText(), QStringLiteral("Clears\tall."));

    // A double click on the comparison macro shows its string variants.
    QTreeWidgetItem* compare = entry(QStringLiteral("PC-1360/Display/Compare"));
    expectDesigner([](kx::TMakrodesigner& d) {
        EXPECT_EQ(d.name->text(), QStringLiteral("Compare"));
        EXPECT_TRUE(d.vglon->isChecked());
        EXPECT_TRUE(d.vglv0->isEnabled());
        EXPECT_EQ(d.vglv0->toPlainText(), QStringLiteral("STR0"));
        EXPECT_EQ(d.vglv1->toPlainText(), QStringLiteral("STR1"));
        QTest::mouseClick(d.cancel, Qt::LeftButton);
    });
    // The point is taken once and used for both clicks. The first selects the entry, the second
    // opens the designer on it.
    const QPoint at = onName(compare);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, at);
    prompter.verifyAllConsumed();
    // The designer was cancelled, so the record must equal the one in the library, string variants
    // included.
    EXPECT_EQ(stored(compare), QStringLiteral("Compares.|Result in A.|1|NUM0|NUM1|STR0|STR1|"));
}

// A bar separates the fields of a record, so one inside a field would shift everything after it
// when the file is read again. Characters outside the file's code page could not be stored either.
// Both must be refused while the user can still correct them, and the message has to name the
// field or the character.
TEST_F(MacroWindowTest, DesignerRefusesWhatTheFileCannotHoldAndChangesNothing) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    struct Case {
        const char* label;
        const char* field;
        const char* text;
        const char* message; // part of the message shown
    };
    const std::array<Case, 5> cases = {{
        {"empty name", "name", "", "Es sind nicht alle benötigten Felder ausgefüllt!"},
        {"bar in the name", "name", "A|B", "\u201eName\u201c"},
        {"bar in the description", "text", "a | b", "\u201eBeschreibung:\u201c"},
        {"bar in code A", "novglv0", "LIA 1|", "\u201eCode Version 0\u201c"},
        {"character outside the code page", "ergebnis", "x \u2192 y", "\u2192"},
    }};
    QTreeWidgetItem* clear = entry(QStringLiteral("PC-1360/Display/Clear"));
    const QString before = stored(clear);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        select(QStringLiteral("PC-1360/Display/Clear"));
        // Queued before the designer although it appears while the designer is open: the click on
        // ok in the callback is what brings it up.
        prompter.expectMessage(
            {QString::fromUtf8(c.message), true, kError, Icon::Error, Buttons::Ok, Answer::Ok});
        const QString field = QString::fromLatin1(c.field);
        const QString value = QString::fromUtf8(c.text);
        expectDesigner([field, value](kx::TMakrodesigner& d) {
            // The name is a QLineEdit and the other fields are QPlainTextEdits. findChild also
            // compares the type, so it gives null for the others and the second branch handles
            // them.
            if (auto* line = d.findChild<QLineEdit*>(field)) {
                line->setText(value);
            } else {
                d.findChild<QPlainTextEdit*>(field)->setPlainText(value);
            }
            QTest::mouseClick(d.ok, Qt::LeftButton);
            // Refused: the dialog is still open; the user gives up.
            EXPECT_EQ(d.result(), QDialog::Rejected);
            // The result alone would prove little, because Rejected is also the value a dialog has
            // before it is closed. Being visible shows that ok did not end it.
            EXPECT_TRUE(d.isVisible());
            QTest::mouseClick(d.cancel, Qt::LeftButton);
        });
        window().BearbeitenClick();
        prompter.verifyAllConsumed();
        EXPECT_EQ(clear->text(0), QStringLiteral("Clear"));
        // Neither the refused ok nor the cancel after it may leave a partly changed record.
        EXPECT_EQ(stored(clear), before);
    }
}

// Follows the kind switch in both directions and then the case where code A is empty. The last
// step works on Compare, which is still selected and has just become kind 0.
TEST_F(MacroWindowTest, DesignerKindSwitchAndOnlyCodeB) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    // Turned into a comparison: code B is written too.
    select(QStringLiteral("PC-1360/Display/Clear"));
    expectDesigner([](kx::TMakrodesigner& d) {
        d.vglon->click();
        EXPECT_TRUE(d.vglv0->isEnabled());
        EXPECT_TRUE(d.vglv1->isEnabled());
        d.vglv0->setPlainText(QStringLiteral("S0"));
        d.vglv1->setPlainText(QStringLiteral("S1"));
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    window().BearbeitenClick();
    QTreeWidgetItem* clear = entry(QStringLiteral("PC-1360/Display/Clear"));
    // The kind field has changed from 0 to 1 and S0 and S1 fill the last two fields. The texts
    // that were not touched are carried over.
    EXPECT_EQ(stored(clear),
              QStringLiteral("Clears the display.\\NNeeds nothing.|Changes A.|1|LIA 0\\NRTN|"
                             "LIA 1\\NRTN|S0|S1|"));
    EXPECT_TRUE(window().StrZahl->isEnabled());

    // Turned back: code B is dropped, whatever its fields still hold.
    select(QStringLiteral("PC-1360/Display/Compare"));
    expectDesigner([](kx::TMakrodesigner& d) {
        d.vgloff->click();
        EXPECT_FALSE(d.vglv0->isEnabled());
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    window().BearbeitenClick();
    QTreeWidgetItem* compare = entry(QStringLiteral("PC-1360/Display/Compare"));
    // The string fields held STR0 and STR1 when ok was pressed. The kind decides what is written,
    // not the content of the fields.
    EXPECT_EQ(stored(compare), QStringLiteral("Compares.|Result in A.|0|NUM0|NUM1|||"));
    EXPECT_FALSE(window().StrZahl->isEnabled());

    // Only code B filled: the entry becomes a folder.
    expectDesigner([](kx::TMakrodesigner& d) {
        d.vglon->click();
        d.novglv0->clear();
        d.novglv1->clear();
        d.vglv0->setPlainText(QStringLiteral("S0"));
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    window().BearbeitenClick();
    // Whether an entry is a macro depends on code A. With both of its versions empty the whole
    // record goes, including the S0 just typed, and the entry takes the folder picture and loses
    // its options.
    EXPECT_TRUE(MacroTree::record(compare).isEmpty());
    EXPECT_EQ(MacroTree::image(compare), MacroImage::ClosedFolder);
    EXPECT_FALSE(window().Vers->isEnabled());
    EXPECT_FALSE(window().Einsetzen->isEnabled());
}

TEST_F(MacroWindowTest, F2RenamesInPlaceAndDeleteThenWorksOnTheText) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    window().activateWindow();
    // The inline editor can be found through the focus widget only while this window is the active
    // one, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    select(QStringLiteral("PC-1360/Display/Clear"));
    // The selection has just set the mark. It is cleared so that the check after the renaming
    // shows the effect of the renaming alone.
    form().state().MacroLibraryModified = false;
    QTest::keyClick(&tree(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(tree().editingName());
    // The old name is selected when editing begins, so the typing replaces it: the editor holds
    // "Wipe", not "ClearWipe". Home and Delete then leave "ipe".
    QTest::keyClicks(editor, QStringLiteral("Wipe"));
    QTest::keyClick(editor, Qt::Key_Home);
    // Delete takes the first letter, not the entry.
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QStringLiteral("ipe"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the key is handled.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tree().editingName(); }));
    EXPECT_EQ(listing(),
              QStringList({"PC-1360", "  Display", "    ipe", "    Compare", "  Empty", "Tools"}));
    EXPECT_TRUE(form().state().MacroLibraryModified);

    // A name the file cannot hold is refused and the old one comes back.
    prompter.expectMessage(
        {QStringLiteral("\u201e|\u201c"), true, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    QTest::keyClick(&tree(), Qt::Key_F2);
    ASSERT_TRUE(tree().editingName());
    // Fetched again, since each renaming works in a line edit of its own and the earlier pointer
    // must not be used any more.
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("a|b"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tree().editingName(); }));
    prompter.verifyAllConsumed();
    // Reached by position, not by name, so that a wrong name shows up as a failed comparison.
    EXPECT_EQ(entry(QStringLiteral("PC-1360/Display"))->child(0)->text(0), QStringLiteral("ipe"));
}

TEST_F(MacroWindowTest, RemovingAsksFirstNamingTheMacroOrTheFolderAndTheMacrosInIt) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    QAction* remove = window().findChild<QAction*>(QStringLiteral("makedEntfernen"));
    ASSERT_NE(remove, nullptr);
    const QStringList all{"PC-1360", "  Display", "    Clear", "    Compare", "  Empty", "Tools"};
    struct Case {
        const char* path;
        bool byKey; // the Delete key, else the pop-up menu's "&Entfernen"
        QString question;
    };
    // The number in the question counts macros at any depth and leaves folders out: PC-1360 holds
    // two folders, but the 2 stands for Clear and Compare inside Display. The wording differs for
    // several macros, one, none, and for a macro itself.
    const std::array cases{
        Case{"PC-1360", false,
             QStringLiteral(
                 "Den Ordner \u201ePC-1360\u201c mit allen 2 Makros darin l\u00f6schen?")},
        Case{"PC-1360/Display", true,
             QStringLiteral(
                 "Den Ordner \u201eDisplay\u201c mit allen 2 Makros darin l\u00f6schen?")},
        Case{"PC-1360/Empty", false,
             QStringLiteral(
                 "Den Ordner \u201eEmpty\u201c l\u00f6schen? Er enth\u00e4lt keine Makros.")},
        Case{"PC-1360/Display/Compare", true,
             QStringLiteral("Das Makro \u201eCompare\u201c l\u00f6schen?")},
    };
    // No keeps every entry and leaves the library unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        select(QString::fromLatin1(c.path));
        // Cleared after the selection, so that a mark found at the end could only come from the
        // refused removal.
        form().state().MacroLibraryModified = false;
        prompter.expectMessage(
            {c.question, false, kWarning, Icon::Warning, Buttons::YesNo, Answer::No});
        if (c.byKey) {
            QTest::keyClick(&tree(), Qt::Key_Delete);
        } else {
            remove->trigger();
        }
        prompter.verifyAllConsumed();
        EXPECT_EQ(listing(), all);
        EXPECT_FALSE(form().state().MacroLibraryModified);
    }

    // Yes removes the entry with everything in it.
    select(QStringLiteral("PC-1360/Display/Compare"));
    prompter.expectMessage(
        {cases[3].question, false, kWarning, Icon::Warning, Buttons::YesNo, Answer::Yes});
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(listing(), QStringList({"PC-1360", "  Display", "    Clear", "  Empty", "Tools"}));
    select(QStringLiteral("PC-1360/Display"));
    // Compare has just been removed, so Display holds a single macro and the question uses the
    // singular wording without a number.
    prompter.expectMessage(
        {QStringLiteral("Den Ordner \u201eDisplay\u201c mit dem Makro darin l\u00f6schen?"), false,
         kWarning, Icon::Warning, Buttons::YesNo, Answer::Yes});
    remove->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(listing(), QStringList({"PC-1360", "  Empty", "Tools"}));
    EXPECT_TRUE(form().state().MacroLibraryModified);

    // The save goes to the user's own library; the shipped file keeps its bytes.
    ASSERT_TRUE(form().close());
    EXPECT_EQ(readBytes(library()), kLibrary);
    // Without its entry a folder is still written as a line of its own, indented by one tab per
    // level. Only the own library changes.
    EXPECT_EQ(readBytes(ownLibrary()), QByteArray("PC-1360\r\n\tEmpty\r\nTools\r\n"));
}

TEST_F(MacroWindowTest, RemovingAsksInTheInterfacesLanguage) {
    // G holds the macro only through the folder F, so the first question shows that nested macros
    // count. Once M is gone, G still holds F but no macro, and the last question says so.
    writeLibrary("G\r\n\tF\r\n\t\tM|d|r|0|RTN|RTN|||\r\n", QStringLiteral("Englishmakros.mak"));
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
    start();
    open();
    // The caption is read from the language file itself, so the test does not repeat its wording.
    const QString warning = languageLine(QStringLiteral("English.lng"), 76);
    select(QStringLiteral("G"));
    prompter.expectMessage(
        {QStringLiteral("Delete the folder \u201cG\u201d with the macro it holds?"), false, warning,
         Icon::Warning, Buttons::YesNo, Answer::No});
    QTest::keyClick(&tree(), Qt::Key_Delete);
    select(QStringLiteral("G/F/M"));
    prompter.expectMessage({QStringLiteral("Delete the macro \u201cM\u201d?"), false, warning,
                            Icon::Warning, Buttons::YesNo, Answer::Yes});
    QTest::keyClick(&tree(), Qt::Key_Delete);
    prompter.verifyAllConsumed();
    EXPECT_EQ(listing(), QStringList({"G", "  F"}));
    select(QStringLiteral("G"));
    prompter.expectMessage({QStringLiteral("Delete the folder \u201cG\u201d? It holds no macros."),
                            false, warning, Icon::Warning, Buttons::YesNo, Answer::Yes});
    QTest::keyClick(&tree(), Qt::Key_Delete);
    prompter.verifyAllConsumed();
    EXPECT_TRUE(listing().isEmpty());
}

TEST_F(MacroWindowTest, DropPositionDecidesWhereTheEntryGoes) {
    struct Case {
        const char* label;
        const char* dragged;
        const char* target; // empty: empty space
        bool indentation;
        bool accepted;
        QStringList expected;
    };
    const QStringList unchanged = {"PC-1360",     "  Display", "    Clear",
                                   "    Compare", "  Empty",   "Tools"};
    // A drop on a name puts the entry in as the last child. A drop on the indentation puts it
    // before that entry, under the same parent. A drop on empty space makes it the last top-level
    // entry. Moving an entry onto itself or into its own branch is refused, as the branch would
    // lose its connection to the tree.
    const std::array<Case, 7> cases = {{
        {"onto a folder's name",
         "PC-1360/Display/Clear",
         "PC-1360/Empty",
         false,
         true,
         {"PC-1360", "  Display", "    Compare", "  Empty", "    Clear", "Tools"}},
        {"onto a group's name: its last entry",
         "PC-1360/Display/Compare",
         "PC-1360",
         false,
         true,
         {"PC-1360", "  Display", "    Clear", "  Empty", "  Compare", "Tools"}},
        {"onto the indentation: before it, same parent",
         "PC-1360/Display/Compare",
         "PC-1360/Display/Clear",
         true,
         true,
         {"PC-1360", "  Display", "    Compare", "    Clear", "  Empty", "Tools"}},
        {"onto the indentation of a group",
         "PC-1360/Empty",
         "PC-1360",
         true,
         true,
         {"Empty", "PC-1360", "  Display", "    Clear", "    Compare", "Tools"}},
        {"onto empty space: last top-level entry",
         "PC-1360/Display",
         "",
         false,
         true,
         {"PC-1360", "  Empty", "Tools", "Display", "  Clear", "  Compare"}},
        {"onto its own sub-entry", "PC-1360/Display", "PC-1360/Display/Clear", false, false,
         unchanged},
        {"onto itself", "PC-1360/Display", "PC-1360/Display", false, false, unchanged},
    }};
    writeLibrary(kLibrary);
    startGerman();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes the move of the case before. The entries are rebuilt by this, so each pointer
        // below is looked up afterwards.
        ASSERT_TRUE(form().macros().loadmakro(kx::toPath(library())));
        // Clear and Compare need a visible row, both as targets and for their rectangles. PC-1360
        // is already open after loading.
        entry(QStringLiteral("PC-1360/Display"))->setExpanded(true);
        QTreeWidgetItem* dragged = entry(QString::fromLatin1(c.dragged));
        const QString target = QString::fromLatin1(c.target);
        QPoint at = onEmptySpace();
        if (!target.isEmpty()) {
            QTreeWidgetItem* over = entry(target);
            at = c.indentation ? onIndentation(over) : onName(over);
            // Makes sure that the computed point really hits the intended row. Otherwise a change
            // in the style's measures could turn one kind of drop into another without notice.
            ASSERT_EQ(tree().itemAt(at), over);
        } else {
            ASSERT_EQ(tree().itemAt(at), nullptr);
        }
        form().state().MacroLibraryModified = false;
        EXPECT_EQ(dragTo(dragged, at), c.accepted);
        EXPECT_EQ(listing(), c.expected);
        // A refused drop must leave the mark off, or closing would write a library that has not
        // changed.
        EXPECT_EQ(form().state().MacroLibraryModified, c.accepted);
        // The moved entries keep their records.
        EXPECT_EQ(stored(find(QStringLiteral("Clear"))),
                  QStringLiteral("Clears the display.\\NNeeds nothing.|Changes A.|0|LIA 0\\NRTN|"
                                 "LIA 1\\NRTN|||"));
        EXPECT_EQ(stored(find(QStringLiteral("Compare"))),
                  QStringLiteral("Compares.|Result in A.|1|NUM0|NUM1|STR0|STR1|"));
    }
}

TEST_F(MacroWindowTest, RestingOverAnEntryWhileDraggingOpensItAfterASecond) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    QTreeWidgetItem* display = entry(QStringLiteral("PC-1360/Display"));
    QTreeWidgetItem* tools = entry(QStringLiteral("Tools"));
    ASSERT_FALSE(display->isExpanded());
    // Dragged but not dropped, so the highlight and the running timer remain after the call.
    EXPECT_TRUE(dragTo(tools, onName(display), false));
    EXPECT_EQ(tree().dropHighlight(), display);
    EXPECT_TRUE(tree().expandTimer().isActive());
    EXPECT_EQ(tree().expandTimer().interval(), 1000);
    // The limit is ten times the timer's interval, so a slow machine does not fail the test. The
    // wait ends as soon as the folder opens.
    EXPECT_TRUE(QTest::qWaitFor([display] { return display->isExpanded(); }, 10000));
    EXPECT_EQ(MacroTree::image(display), MacroImage::OpenFolder);

    // Moving on to another entry takes the timer along: the first one stays shut.
    display->setExpanded(false);
    dragTo(tools, onName(display), false);
    // Moves on before the second is over. The timer now counts for Empty, and when it has run out,
    // Display must still be closed.
    dragTo(tools, onName(entry(QStringLiteral("PC-1360/Empty"))), false);
    EXPECT_EQ(tree().dropHighlight(), entry(QStringLiteral("PC-1360/Empty")));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tree().expandTimer().isActive(); }, 10000));
    EXPECT_FALSE(display->isExpanded());

    // Leaving the tree ends the highlight and the timer.
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree().viewport(), &leave);
    EXPECT_EQ(tree().dropHighlight(), nullptr);
    EXPECT_FALSE(tree().expandTimer().isActive());
}

TEST_F(MacroWindowTest, DraggingCloseToTheTopEdgeScrollsTheEntryAboveIntoView) {
    QByteArray many;
    // Eighty rows are more than the view can show, so there is something to scroll. The assertion
    // on `bottom` below confirms it.
    for (int i = 0; i < 80; ++i) {
        many += "Group " + QByteArray::number(i) + "\r\n";
    }
    writeLibrary(many);
    startGerman();
    open();
    tree().scrollToBottom();
    QScrollBar* bar = tree().verticalScrollBar();
    const int bottom = bar->value();
    ASSERT_GT(bottom, 0);
    QTreeWidgetItem* dragged = tree().topLevelItem(79);

    // Well below the edge nothing moves.
    QTreeWidgetItem* top = tree().itemAt(QPoint(30, 12));
    ASSERT_NE(top, nullptr);
    dragTo(dragged, QPoint(30, 12), false);
    EXPECT_EQ(bar->value(), bottom);

    // Read before the drag, because scrolling puts another entry under the same point. The
    // highlight must stay on the entry that was there when the move arrived.
    QTreeWidgetItem* highlighted = tree().itemAt(QPoint(30, 3));
    dragTo(dragged, QPoint(30, 3), false);
    EXPECT_EQ(tree().dropHighlight(), highlighted);
    EXPECT_LT(bar->value(), bottom);
    QTreeWidgetItem* above = tree().itemAbove(highlighted);
    ASSERT_NE(above, nullptr);
    // A top of 0 or more means that the row above is not cut off at the upper edge of the view.
    EXPECT_GE(tree().visualItemRect(above).top(), 0);
}

// One insertion. `string` picks the string variant and counts only for a macro of kind 1.
// `caretLine` is the line of the caret after inserting, which is the line it was on before, moved
// down by the code.
struct InsertCase {
    const char* label;
    const char* macro;
    bool version0;
    bool string;
    const char* expected; // the editor text afterwards
    int caretLine;        // from 0
};

TEST_F(MacroWindowTest, InsertPutsTheChosenCodeBeforeTheCaretsLine) {
    writeLibrary(kLibrary);
    startWithSource({QStringLiteral("START"), QStringLiteral("END")});
    open();
    const std::array<InsertCase, 4> cases = {{
        {"kind 0, version 0", "PC-1360/Display/Clear", true, false, "START\nLIA 0\nRTN\nEND", 3},
        {"kind 0 ignores the string choice", "PC-1360/Display/Clear", false, true,
         "START\nLIA 1\nRTN\nEND", 3},
        {"kind 1, string, version 1", "PC-1360/Display/Compare", false, true, "START\nSTR1\nEND",
         2},
        {"kind 1, number, version 0", "PC-1360/Display/Compare", true, false, "START\nNUM0\nEND",
         2},
    }};
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.label);
        form().Memo1->setPlainText(QStringLiteral("START\nEND"));
        // Block 1 is END. With the two lines LIA 0 and RTN put in front of it, END and the caret
        // move to block 3.
        form().Memo1->setTextCursor(QTextCursor(form().Memo1->document()->findBlockByNumber(1)));
        select(QString::fromLatin1(c.macro));
        (c.version0 ? window().vers0 : window().vers1)->click();
        (c.string ? window().Strng : window().Zahl)->setChecked(true);
        QTest::mouseClick(window().Einsetzen, Qt::LeftButton);
        EXPECT_EQ(editorText(), QString::fromLatin1(c.expected));
        EXPECT_EQ(form().Memo1->textCursor().blockNumber(), c.caretLine);
        EXPECT_EQ(form().Memo1->textCursor().positionInBlock(), 0);
        // The status panel counts lines from 1 and columns from 0, so block 3 is shown as "4 : 0".
        EXPECT_EQ(panel(0), QStringLiteral("%1 : 0").arg(c.caretLine + 1));
    }

    // Return in the tree presses the default button.
    form().Memo1->setPlainText(QStringLiteral("END"));
    select(QStringLiteral("PC-1360/Display/Compare"));
    window().Zahl->setChecked(true);
    // The version is still 0 from the last case of the loop, so Return inserts NUM0. The caret
    // stands at the start of the new text, which puts the code before END.
    QTest::keyClick(&tree(), Qt::Key_Return);
    EXPECT_EQ(editorText(), QStringLiteral("NUM0\nEND"));
}

TEST_F(MacroWindowTest, InsertWrapsTheCodeInTheRegisterFilesAndPutsTheStartLinesInFront) {
    writeLibrary(kLibrary);
    // The three lines can be told apart, so the result shows which of them are used: before the
    // code all three, after it, when restoring, the first and the third. No readORy.txt is
    // written, which the case with Y alone needs.
    writeMakrosFile(QStringLiteral("readORx.txt"), "RX1\r\nRX2\r\nRX3\r\n");
    writeMakrosFile(QStringLiteral("readORxy.txt"), "RXY1\r\nRXY2\r\nRXY3\r\n");
    QByteArray start;
    // Ten numbered lines make the cut visible: without the last eight, S1 and S2 remain.
    for (int i = 1; i <= 10; ++i) {
        start += "S" + QByteArray::number(i) + "\r\n";
    }
    writeMakrosFile(QStringLiteral("orXYstart.txt"), start);
    startWithSource({QStringLiteral("START"), QStringLiteral("END")});
    open();
    select(QStringLiteral("PC-1360/Display/Clear"));
    struct Case {
        const char* label;
        bool x;
        bool y;
        bool restore;
        bool fromMemory;
        const char* expected;
        int caretLine;
    };
    const std::array<Case, 5> cases = {{
        {"X only: all start lines but the last eight", true, false, false, false,
         "S1\nS2\nSTART\nRX1\nRX2\nRX3\nMVWD\nLIA 1\nRTN\nEND", 0},
        {"X and Y, restored: every start line", true, true, true, false,
         "S1\nS2\nS3\nS4\nS5\nS6\nS7\nS8\nS9\nS10\nSTART\nRXY1\nRXY2\nRXY3\nEXWD\nLIA 1\nRTN\n"
         "RXY1\nRXY3\nEXWD\nEND",
         0},
        {"data from memory: no start lines", true, false, true, true,
         "START\nRX1\nRX2\nRX3\nEXWD\nLIA 1\nRTN\nRX1\nRX3\nEXWD\nEND", 10},
        {"a missing read file leaves the code as it is", false, true, false, false,
         "S1\nS2\nSTART\nLIA 1\nRTN\nEND", 0},
        {"no register read: neither wrapping nor start lines", false, false, true, false,
         "START\nLIA 1\nRTN\nEND", 3},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        form().Memo1->setPlainText(QStringLiteral("START\nEND"));
        form().Memo1->setTextCursor(QTextCursor(form().Memo1->document()->findBlockByNumber(1)));
        // The window keeps its options from one insertion to the next, so every case sets all of
        // them. The selected macro stays the same throughout.
        window().vers1->click();
        window().xein->setChecked(c.x);
        window().yein->setChecked(c.y);
        window().orrecover->setChecked(c.restore);
        (c.fromMemory ? window().dhol : window().deinb)->click();
        window().Einsetzen->click();
        EXPECT_EQ(editorText(), QString::fromLatin1(c.expected));
        EXPECT_EQ(form().Memo1->textCursor().blockNumber(), c.caretLine);
        EXPECT_EQ(form().Memo1->textCursor().positionInBlock(), 0);
        // One undo step takes the whole insertion back.
        form().Memo1->undo();
        // The start lines, the wrapping and the code go into different places, yet they must form
        // a single undo step. Otherwise one undo would leave a half-wrapped program.
        EXPECT_EQ(editorText(), QStringLiteral("START\nEND"));
    }
}

TEST_F(MacroWindowTest, InsertingWithRegisterReadsIntoAProgramWithOrgKeepsItAssemblable) {
    for (const char* name :
         {"Deutschmakros.mak", "readORx.txt", "readORy.txt", "readORxy.txt", "orXYstart.txt"}) {
        // Uses the data files that come with the program, so the combination a user really gets is
        // assembled, not one made up for the test.
        writeMakrosFile(
            QString::fromLatin1(name),
            readBytes(QStringLiteral(KX_DATA_DIR "/Makros/") + QString::fromLatin1(name)));
    }
    const QStringList program{"\t$PC\t1360", "\t$JR", "\tORG\t&8031", "START:\tLIA\t1", "\tRTN"};
    startWithSource(program);
    open();
    select(QStringLiteral("PC-1360/Anzeige/Zeichenkette an Position (Spaltenbytes)"));
    window().vers1->click();
    window().xein->setChecked(true);
    window().deinb->click();
    // Index 1 goes with the version 1 chosen above. The record has CR LF line ends while the
    // editor's text has plain LF, so they are adapted before the code is searched for in it.
    QString code = kx::fromCp1252(window().currentMacro().codeA[1]);
    code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ASSERT_FALSE(code.isEmpty());
    // Block 4 is the line with RTN, the last of the program, so the code goes in behind START's
    // instruction.
    form().Memo1->setTextCursor(QTextCursor(form().Memo1->document()->findBlockByNumber(4)));
    window().Einsetzen->click();

    const QString text = editorText();
    std::vector<std::string> lines;
    int orgLines = 0;
    for (const QString& line : text.split(u'\n')) {
        lines.push_back(kx::toCp1252(line).bytes);
        // simplified() turns tabs into single blanks and trims the ends, so "\tORG\t&8031" begins
        // with "ORG " and is counted. More than one such line would mean that the insertion added
        // its own.
        orgLines += line.simplified().startsWith(QStringLiteral("ORG ")) ? 1 : 0;
    }
    kx::Assembler assembler;
    EXPECT_TRUE(assembler.Assemble(lines))
        << (assembler.lastError() ? assembler.lastError()->message : "") << "\n"
        << text.toStdString();
    // The address proves that the start lines went in behind ORG. Code in front of it would not
    // begin at the program's address.
    EXPECT_EQ(assembler.StartAddress(), 0x8031);
    EXPECT_EQ(orgLines, 1);
    EXPECT_EQ(text.count(code), 1);
    // The lines up to and including ORG must still be the first three, in their old order.
    EXPECT_TRUE(text.startsWith(program.mid(0, 3).join(u'\n') + u'\n')) << text.toStdString();
    // The caret stays behind the inserted code, on the program's RTN.
    EXPECT_EQ(caretLineText(), QStringLiteral("\tRTN"));
    // One undo step takes the whole insertion back.
    form().Memo1->undo();
    EXPECT_EQ(editorText(), program.join(u'\n'));

    // On the ORG line the code would stand before the program's start:
    // nothing is inserted, and the reason is said.
    form().Memo1->setTextCursor(QTextCursor(form().Memo1->document()->findBlockByNumber(2)));
    prompter.expectMessage(errorNaming(QStringLiteral("ORG-Zeile des Programms (Zeile 3)")));
    window().Einsetzen->click();
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), program.join(u'\n'));
}

TEST_F(MacroWindowTest, ChangedLibraryIsSavedAtCloseAndAnUntouchedOneIsLeftAlone) {
    // Line ends the program would not write: a save would show.
    const QByteArray original = "PC-1360\n\tA|d|r|0|RTN|RTN|||\n";
    writeLibrary(original);
    startGerman();
    open();
    // Opened but nothing selected, so the mark is off and the bare LF line ends survive.
    ASSERT_TRUE(form().close());
    EXPECT_EQ(readBytes(library()), original);

    startGerman();
    open();
    // One selection is enough to set the mark, and the close then writes the library with CR LF,
    // to the user's copy only.
    select(QStringLiteral("PC-1360/A"));
    ASSERT_TRUE(form().close());
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(readBytes(ownLibrary()), QByteArray("PC-1360\r\n\tA|d|r|0|RTN|RTN|||\r\n"));
    EXPECT_EQ(readBytes(library()), original);

    // Later the user's copy is read, and the shipped file stays as it came.
    writeLibrary("Shipped\r\n");
    startGerman();
    open();
    // Both files exist now and differ, so the listing tells which one was read.
    EXPECT_EQ(listing(), QStringList({"PC-1360", "  A"}));
    EXPECT_EQ(form().macros().loadedFile(), kx::toPath(ownLibrary()));
}

TEST_F(MacroWindowTest, LibraryThatIsNoTextIsNeitherShownNorWrittenOver) {
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end: seven characters for PC-1360, two for the line end and three more bytes make 12.
    const QByteArray binary("PC-1360\r\n\0\x01\x02", 12);
    writeLibrary(binary);
    startGerman();
    prompter.expectMessage(errorNaming(QDir::toNativeSeparators(library())));
    open();
    prompter.verifyAllConsumed();
    EXPECT_TRUE(prompter.calls().back().contains(QStringLiteral("NUL")));
    EXPECT_EQ(tree().topLevelItemCount(), 0);
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(form().state().MacroLibraryLoaded);
    // Set by hand to make closing want to save. As the library was never loaded, the empty tree
    // must not be written over the file.
    form().state().MacroLibraryModified = true;
    ASSERT_TRUE(form().close());
    EXPECT_EQ(readBytes(library()), binary);
}

TEST_F(MacroWindowTest, MisplacedLinesAreLoadedAndNamedOnce) {
    writeLibrary("G\r\n\t\t\tDeep|a|b|0|RTN|RTN|||\r\n\t\r\nH\r\n");
    startGerman();
    prompter.expectMessage({QDir::toNativeSeparators(library()), true, kWarning, Icon::Warning,
                            Buttons::Ok, Answer::Ok});
    open();
    prompter.verifyAllConsumed();
    const QString shown = prompter.calls().back();
    EXPECT_TRUE(shown.contains(QStringLiteral("Zeile 2:"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Zeile 3:"))) << shown.toStdString();
    EXPECT_EQ(listing(), QStringList({"G", "  Deep", "H"}));
    EXPECT_TRUE(window().isVisible());
}

#ifndef _WIN32
// Files written while it lives may grow to `bytes` only; a larger write
// fails as on a full disk.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so the object should live only around the write that
    // is meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit. With the signal
        // ignored, the write returns an error instead, which is what the program has to handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard one stays, since an ordinary process could not
        // raise it again in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old signal handler returns, so there is no moment in
        // which a write could end the process.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(MacroWindowTest, FailedSaveKeepsTheOldFileAndMayKeepTheProgramOpen) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    select(QStringLiteral("PC-1360/Display/Compare"));
    prompter.expectMessage(askDelete(QStringLiteral("\u201eCompare\u201c"), Answer::Yes));
    QTest::keyClick(&tree(), Qt::Key_Delete);
    // A user's library that the failed save must keep.
    QDir().mkpath(QFileInfo(ownLibrary()).path());
    // Written after the library was loaded, so the program does not read it. It only serves as the
    // older file whose bytes must survive.
    writeBytes(ownLibrary(), kLibrary);
    {
        // Sixteen bytes are far less than the library needs. The variable has a name so that it
        // lives to the end of the block; the close that must succeed comes after it.
        const FileSizeLimit limit(16);
        // The user is asked whether to go on without saving. No must cancel the close, which keeps
        // the changes in memory for another attempt.
        prompter.expectMessage({QDir::toNativeSeparators(ownLibrary()), true, kWarning,
                                Icon::Warning, Buttons::YesNo, Answer::No});
        EXPECT_FALSE(form().close());
    }
    prompter.verifyAllConsumed();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(readBytes(ownLibrary()), kLibrary);
    // Hidden files are listed too, so a temporary file left behind by the failed write would be
    // noticed.
    EXPECT_EQ(QFileInfo(ownLibrary()).dir().entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Deutschmakros.mak")});

    // With room again the next close saves.
    ASSERT_TRUE(form().close());
    EXPECT_FALSE(readBytes(ownLibrary()).contains("Compare"));
    EXPECT_TRUE(readBytes(ownLibrary()).contains("\t\tClear|"));
    EXPECT_EQ(readBytes(library()), kLibrary);
}
#endif

TEST_F(MacroWindowTest, LanguageSwitchSavesOneLibraryAndLoadsTheOther) {
    writeLibrary(kLibrary);
    writeLibrary("English group\n\tEnglish macro|d|r|0|RTN|RTN|||\n",
                 QStringLiteral("Englishmakros.mak"));
    startGerman();
    open();
    select(QStringLiteral("PC-1360/Display/Compare"));
    prompter.expectMessage(askDelete(QStringLiteral("\u201eCompare\u201c"), Answer::Yes));
    QTest::keyClick(&tree(), Qt::Key_Delete);

    prompter.expectOpenFile({.answer = QDir(programDir()).filePath(QStringLiteral("English.lng"))});
    // One call does both: it saves the changed German library to the user's copy and then loads
    // the English one. In the other order the changes would be lost with the old tree.
    form().Sprache1Click();
    prompter.verifyAllConsumed();
    EXPECT_FALSE(readBytes(ownLibrary()).contains("Compare"));
    EXPECT_TRUE(readBytes(ownLibrary()).startsWith("PC-1360\r\n\tDisplay\r\n\t\tClear|"));
    EXPECT_EQ(readBytes(library()), kLibrary);
    EXPECT_EQ(listing(), QStringList({"English group", "  English macro"}));
    // There is no own English library yet, so the shipped one is loaded.
    EXPECT_EQ(form().macros().loadedFile(),
              kx::toPath(library(QStringLiteral("Englishmakros.mak"))));
    EXPECT_TRUE(form().state().MacroLibraryLoaded);
    EXPECT_EQ(window().windowTitle(), languageLine(QStringLiteral("English.lng"), 124));

    // The changed mark stays: the new library is written at the end as well.
    ASSERT_TRUE(form().close());
    EXPECT_EQ(readBytes(ownLibrary(QStringLiteral("Englishmakros.mak"))),
              QByteArray("English group\r\n\tEnglish macro|d|r|0|RTN|RTN|||\r\n"));
    EXPECT_EQ(readBytes(library(QStringLiteral("Englishmakros.mak"))),
              QByteArray("English group\n\tEnglish macro|d|r|0|RTN|RTN|||\n"));
}

TEST_F(MacroWindowTest, LanguageWithoutALibrarySaysSoAndLeavesItUnloaded) {
    writeLibrary(kLibrary);
    startGerman();
    open();
    prompter.expectOpenFile({.answer = QDir(programDir()).filePath(QStringLiteral("English.lng"))});
    // The message already comes in the new language, as the texts change before the library is
    // looked for.
    prompter.expectMessage({languageLine(QStringLiteral("English.lng"), 123), false,
                            languageLine(QStringLiteral("English.lng"), 81), Icon::Error,
                            Buttons::Ok, Answer::Ok});
    form().Sprache1Click();
    prompter.verifyAllConsumed();
    EXPECT_FALSE(form().state().MacroLibraryLoaded);
    EXPECT_EQ(tree().topLevelItemCount(), 0);
    // Switching the language must not create a library by itself. That is left to the next
    // opening, checked below, and then happens only in the user's folder.
    EXPECT_FALSE(QFile::exists(library(QStringLiteral("Englishmakros.mak"))));
    EXPECT_FALSE(QFile::exists(ownLibrary(QStringLiteral("Englishmakros.mak"))));

    // The next opening makes the user's own.
    open();
    EXPECT_EQ(readBytes(ownLibrary(QStringLiteral("Englishmakros.mak"))),
              QByteArray("PC-1360\r\n"));
    EXPECT_FALSE(QFile::exists(library(QStringLiteral("Englishmakros.mak"))));
    EXPECT_EQ(listing(), QStringList{QStringLiteral("PC-1360")});
}

TEST_F(MacroWindowTest, MenuEntryPopUpEntryAndToolButtonOpenTheWindow) {
    startGerman();
    QAction* makros = form().action(QStringLiteral("Makros1"));
    ASSERT_NE(makros, nullptr);
    EXPECT_EQ(makros->text(), QStringLiteral("&Makros..."));
    EXPECT_EQ(makros->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(makros->toolTip(), QStringLiteral("Makros... - Strg+M"));
    auto* edit = form().findChild<QMenu*>(QStringLiteral("Bearbeiten1"));
    ASSERT_NE(edit, nullptr);
    // Its place is part of the check: last in the menu, directly behind the BASIC submenu.
    EXPECT_EQ(edit->actions().back(), makros);
    EXPECT_EQ(edit->actions().at(edit->actions().size() - 2)->menu()->objectName(),
              QStringLiteral("BASIC1"));
    // The same action object is used in both menus and in the tool bar, so text, shortcut and
    // state cannot drift apart.
    EXPECT_EQ(form().editing().popupMenu()->actions().back(), makros);
    auto* toolBar = form().findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    const QList<QAction*> buttons = toolBar->actions();
    const qsizetype renum = buttons.indexOf(form().action(QStringLiteral("BtnRenum")));
    ASSERT_GE(renum, 0);
    ASSERT_LT(renum + 1, buttons.size());
    EXPECT_EQ(buttons.at(renum + 1), makros);
    EXPECT_TRUE(buttons.at(renum + 2)->isSeparator());

    // The action's button on the tool bar is clicked, so its connection is covered, not just the
    // action.
    QTest::mouseClick(toolBar->widgetForAction(makros), Qt::LeftButton);
    EXPECT_TRUE(window().isVisible());
    // On top but not modal: the window stays in sight while the user goes on working in the
    // editor.
    EXPECT_TRUE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window().isModal());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Makro"));
    EXPECT_TRUE(window().Einsetzen->isDefault());
    // "&Schließen" hides the window; the library stays loaded.
    QTest::mouseClick(window().abr, Qt::LeftButton);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(form().state().MacroLibraryLoaded);
}

TEST_F(MacroWindowTest, WindowAndDesignerSpeakTheLanguageFilesTexts) {
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
    start();
    // Numbers below are positions in the language file. The expected texts are read from the same
    // file as the program's, so the test checks the assignment and not the wording.
    const auto english = [](int n) { return languageLine(QStringLiteral("English.lng"), n); };
    QAction* makros = form().action(QStringLiteral("Makros1"));
    EXPECT_EQ(makros->text(), english(22));
    // The tip is the menu text without its ampersand plus the shortcut, here with the English key
    // name; in German it reads Strg.
    EXPECT_EQ(makros->toolTip(), kx::withoutAmpersands(english(22)) + QStringLiteral(" - Ctrl+M"));
    EXPECT_EQ(window().windowTitle(), english(124));
    struct Text {
        const char* objectName;
        int line;
    };
    const std::array<Text, 16> texts = {{{"Vers", 125},
                                         {"vers0", 126},
                                         {"vers1", 127},
                                         {"StrZahl", 128},
                                         {"Zahl", 129},
                                         {"Strng", 130},
                                         {"Daten", 131},
                                         {"deinb", 132},
                                         {"dhol", 133},
                                         {"orreg", 134},
                                         {"xein", 135},
                                         {"yein", 136},
                                         {"inh", 137},
                                         {"orrecover", 138},
                                         {"abr", 148},
                                         {"Einsetzen", 149}}};
    for (const Text& t : texts) {
        SCOPED_TRACE(t.objectName);
        QObject* control = window().findChild<QObject*>(QString::fromLatin1(t.objectName));
        ASSERT_NE(control, nullptr);
        // Group boxes have their caption in "title", buttons in "text". A property that does not
        // exist is invalid, so the right one is found without knowing the class.
        const QString shown = control->property("title").isValid()
                                  ? control->property("title").toString()
                                  : control->property("text").toString();
        EXPECT_EQ(shown, english(t.line));
    }
    const std::array<std::pair<const char*, int>, 3> entries = {
        {{"makedBearbeiten", 145}, {"makedEntfernen", 146}, {"makedNeu", 147}}};
    for (const auto& [name, line] : entries) {
        EXPECT_EQ(window().findChild<QAction*>(QString::fromLatin1(name))->text(), english(line));
    }
    EXPECT_EQ(designer().windowTitle(), english(200));
    EXPECT_EQ(designer().ok->text(), english(115));
    EXPECT_EQ(designer().cancel->text(), english(116));
    EXPECT_EQ(designer().vglon->text(), english(191));
    EXPECT_EQ(designer().findChild<QLabel*>(QStringLiteral("lbesch"))->text(), english(186));
    EXPECT_EQ(designer().novglv1->toolTip(), english(193));

    // A new entry takes the language's name; an empty name its message.
    writeLibrary("", QStringLiteral("Englishmakros.mak"));
    open();
    prompter.expectMessage(
        {english(201), false, english(81), Icon::Error, Buttons::Ok, Answer::Ok});
    expectDesigner([english](kx::TMakrodesigner& d) {
        EXPECT_EQ(d.name->text(), english(144));
        d.name->clear();
        // The empty name brings up the message and leaves the designer open, so cancel is needed
        // to end it. The entry then keeps the name it was given when it was made.
        QTest::mouseClick(d.ok, Qt::LeftButton);
        QTest::mouseClick(d.cancel, Qt::LeftButton);
    });
    window().NeuClick();
    prompter.verifyAllConsumed();
    EXPECT_EQ(tree().topLevelItem(0)->text(0), english(144));
}

#ifndef _WIN32
// Covers the second place for the user's library. When Benutzer cannot be created beside the
// program, the data folder takes over, while the shipped file is still read.
TEST_F(MacroWindowTest, ReadOnlyProgramFolderKeepsTheUsersLibraryInTheirDataFolder) {
    // Root may write regardless of the permissions, so the folder would not count as read-only and
    // the test would prove nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "every folder is writable for root";
    }
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // An unset variable and an empty one both read as empty, so it is noted separately which of
    // the two to restore at the end.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Must be set before the start, so that the program finds the temporary folder and not the
    // real user's data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    writeLibrary(kLibrary);
    writeGermanSettings();
    const QFileDevice::Permissions writable = QFile(programDir()).permissions();
    // Reading and entering stay allowed, so the program can still load its files. Library and
    // settings have to be written before this line.
    QFile(programDir()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    start();
    open();
    const QString own =
        QDir(data.path()).filePath(QStringLiteral("Kestrelix/Makros/Deutschmakros.mak"));
    // The shipped library is read in place until the first save.
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(form().macros().loadedFile(), kx::toPath(library()));
    // The files to read and to write differ until the first save has created the user's copy.
    EXPECT_EQ(form().macros().savedFile(), kx::toPath(own));
    select(QStringLiteral("PC-1360/Display/Compare"));
    prompter.expectMessage(askDelete(QStringLiteral("\u201eCompare\u201c"), Answer::Yes));
    QTest::keyClick(&tree(), Qt::Key_Delete);
    // The settings cannot be written beside the program either; that is said.
    prompter.expectMessage(errorNaming(QStringLiteral("Kestrelix.ini")));
    EXPECT_TRUE(form().close());
    // Restored once the form has closed, so that the folder can be written to and cleared again.
    QFile(programDir()).setPermissions(writable);
    if (wasSet) {
        qputenv("XDG_DATA_HOME", previous);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(readBytes(library()), kLibrary);
    EXPECT_FALSE(readBytes(own).contains("Compare"));
    EXPECT_TRUE(readBytes(own).contains("\t\tClear|"));
}
#endif

// The two functions find the folder separately, and they must agree or the command line tool would
// miss the macros saved in the window. Qt's own location is compared as a third opinion.
TEST(MacroUserFolderTest, IdeKeepsItsDataWhereTheCommandLineToolLooks) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    // All three paths are read while the variable points to the temporary folder. The environment
    // is put back before they are compared.
    const std::filesystem::path ide = kx::ideUserDataFolder();
    const std::filesystem::path tool = kx::userDataFolder();
    const std::filesystem::path standard =
        kx::toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (wasSet) {
        qputenv("XDG_DATA_HOME", previous);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(ide, tool);
    EXPECT_EQ(standard, tool);
    // Pins the value itself, as three equal but wrong paths would pass the comparisons above.
    EXPECT_EQ(tool, kx::toPath(temp.path()) / "Kestrelix");
}

} // namespace
} // namespace kxtest
