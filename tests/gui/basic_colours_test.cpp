// The main editor in BASIC mode colours the words the chosen model's
// tokenizer reads as keywords, and follows a change of model.

#include "basic/model_commands.h"
#include "editor/color_memo.h"
#include "shell/main_window.h"
#include "shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <vector>

namespace kxtest {
namespace {

class BasicColoursTest : public ShellTest {
protected:
    QAction* act(const char* name) {
        QAction* found = form().action(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The keywords the editor draws on its visible lines, in text order.
    std::vector<QString> drawnKeywords() {
        std::vector<QString> drawn;
        kx::TColorMemo& memo = *form().Memo1;
        memo.setOnDrawKey(
            [&drawn](QPainter&, const kx::TColorMemo::KeyDraw& key) { drawn.push_back(key.text); });
        QApplication::processEvents();
        drawn.clear();
        memo.viewport()->repaint();
        memo.setOnDrawKey(&kx::TColorMemo::drawKeywordBold);
        return drawn;
    }
};

TEST_F(BasicColoursTest, KeywordsFollowTheChosenModel) {
    startWithSource({QStringLiteral("10 circle (1,1),5:gosub 100"), QStringLiteral("20 rem circle"),
                     QStringLiteral("30 GOSUBX")},
                    QStringLiteral("prog.bas"));
    act("BASICModus1")->trigger();
    EXPECT_EQ(panel(3), QStringLiteral("PC-1360"));
    EXPECT_EQ(drawnKeywords(),
              (std::vector<QString>{QStringLiteral("circle"), QStringLiteral("gosub"),
                                    QStringLiteral("rem")}));

    // The PC-1350 has no CIRCLE: its letters are a name there.
    act("PC13501")->trigger();
    EXPECT_EQ(panel(3), QStringLiteral("PC-1350"));
    EXPECT_EQ(drawnKeywords(),
              (std::vector<QString>{QStringLiteral("gosub"), QStringLiteral("rem")}));

    // Without a command table nothing is a keyword, not even the last model's.
    ASSERT_TRUE(QFile::remove(QDir(programDir()).filePath(QStringLiteral("Befehle1360.txt"))));
    prompter.expectMessage(
        {kCommandFileMissing, false, kError, Icon::Error, Buttons::Ok, Answer::Ok});
    act("PC13601")->trigger();
    prompter.verifyAllConsumed();
    EXPECT_TRUE(drawnKeywords().empty());

    // The assembler mode does not draw BASIC keywords at all.
    act("PC13501")->trigger();
    act("AssemblerModus1")->trigger();
    EXPECT_TRUE(drawnKeywords().empty());
}

} // namespace
} // namespace kxtest
