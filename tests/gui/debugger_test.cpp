// The simulator menu and the debugger window: stepping, running, breakpoints
// and running to the caret on programs assembled from the editor, the marks
// in the editor, the registers, the internal RAM grid, the memory view, the
// instruction list and the display drawn from the display RAM.

#include "app/text_bridge.h"
#include "basic/model_commands.h"
#include "editor/color_memo.h"
#include "editor/readable_ink.h"
#include "shell_fixture.h"
#include "sim/debugger_colours.h"
#include "sim/debugger_commands.h"
#include "sim/debugger_views.h"
#include "sim/debugger_window.h"
#include "sim/lcd_view.h"
#include "sim/simulator.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <map>
#include <set>

namespace kxtest {
namespace {

// LIA 5 at &8030, LIB 7 at &8032, LIP 16 at &8034, ADM at &8036, LII 3 at &8037, RTN at &8039.
const QStringList kStepProgram = {"ORG &8030", "LIA 5", "LIB 7", "LIP 16", "ADM", "LII 3", "RTN"};

// Eight passes through the loop: A counts them. LIB 1 is at &8038.
const QStringList kLoopProgram = {"$JR",  "ORG &8030",   "LII 8", "LIA 0", "AGAIN: INCA",
                                  "DECI", "JRNZM AGAIN", "LIB 1", "RTN"};
constexpr int kLoopBodyLine = 4;
constexpr int kAfterLoopLine = 7;

// CALL SUB at &8030, LIB 2 at &8033, RTN at &8035, SUB at &8036.
const QStringList kCallProgram = {"ORG &8030", "CALL SUB", "LIB 2", "RTN", "SUB: LIA 7", "RTN"};

// Drives the simulator as a user would, by pressing short-cuts in the editor, and reads the
// outcome from the debugger's state and from widgets found by object name. A test loads a source,
// optionally places the caret or a breakpoint, issues a command, waits until the run is over and
// then compares registers, cells, line marks and status text. The object names and key
// combinations used here are therefore part of what the tests rely on.
class DebuggerTest : public ShellTest {
protected:
    kx::DebuggerCommands& debugger() { return form().debugger(); }
    kx::TDebugger* window() { return form().findChild<kx::TDebugger*>(QStringLiteral("Debugger")); }
    // Needs a program that has been assembled and loaded by an earlier command; until then the
    // pointer is null. The expectation records that case but does not keep the next line from
    // being reached.
    const kx::Simulator& simulator() {
        EXPECT_NE(debugger().simulator(), nullptr);
        return *debugger().simulator();
    }

    // A key pressed in the editor, with the main window active.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Qt delivers window short-cuts to the active window, and the debugger window may have
        // taken that place since the last command.
        activate();
        QTest::keyClick(form().Memo1, key, modifiers);
    }
    void step() { press(Qt::Key_F7, Qt::ShiftModifier); }
    // Stepping over a call can run many instructions in slices, so the tests that step over a CALL
    // follow this with waitForStop(). A single step has its result ready when the key press
    // returns.
    void stepOver() { press(Qt::Key_F8, Qt::ShiftModifier); }
    void run() {
        press(Qt::Key_F9, Qt::ShiftModifier);
        waitForStop();
    }
    void runToCaret() {
        press(Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        waitForStop();
    }
    void toggleBreakpoint() { press(Qt::Key_B, Qt::ControlModifier); }
    void waitForStop() {
        // qWaitFor() keeps processing events, which a run divided into slices depends on to go
        // forward. It returns at once when nothing is running; after 30 seconds the failure is
        // recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !debugger().running(); }, 30000));
    }

    void caretToLine(int line) {
        QTextCursor cursor(form().Memo1->document()->findBlockByNumber(line));
        form().Memo1->setTextCursor(cursor);
    }
    int caretLine() { return form().Memo1->textCursor().blockNumber(); }

    QLabel* registerLabel(const QString& name) {
        auto* label = window()->findChild<QLabel*>(QStringLiteral("Reg") + name);
        EXPECT_NE(label, nullptr) << name.toStdString();
        return label;
    }
    QString reg(const QString& name) { return registerLabel(name)->text(); }
    QTableWidget* table(const QString& name) {
        auto* found = window()->findChild<QTableWidget*>(name);
        EXPECT_NE(found, nullptr);
        return found;
    }
    QTableWidgetItem* ramCell(int address) {
        // Sixteen cells to a row: address 0x5B is row 5, column 11.
        return table(QStringLiteral("InternalRam"))->item(address / 16, address % 16);
    }
    static bool drawnChanged(const QTableWidgetItem* item) {
        // Colour and bold type are both required, so a cell with just one of them does not count
        // as changed.
        return item->foreground().color() == kx::changedValueColour() && item->font().bold();
    }

    // The editor lines carrying a line background of `colour`.
    std::vector<int> markedLines(const QColor& colour) {
        std::vector<int> lines;
        // One entry is added for each matching selection, in the editor's order. A test that
        // expects a vector with a single line thus also proves that no older mark of that colour
        // is left.
        for (const QTextEdit::ExtraSelection& selection : form().Memo1->extraSelections()) {
            if (selection.format.background().color() == colour) {
                lines.push_back(selection.cursor.blockNumber());
            }
        }
        return lines;
    }

    QString statusText() { return window()->status(); }
    QString expectedStopText() {
        // Formats the last stop with the program's own function and the German texts, so
        // comparisons with it check that the window shows this text, not its wording. It needs a
        // recorded stop and a loaded simulator, and fits only tests running in German.
        return kx::fromCp1252(
            kx::stopText(*debugger().lastStop(), simulator().map(), form().germanTexts()));
    }

    void replaceLine(int line, const QString& text) {
        QTextCursor cursor(form().Memo1->document()->findBlockByNumber(line));
        // The selection covers the row as laid out in the editor, so the line must be short enough
        // not to wrap. Inserting over it is an ordinary edit of the document, which leaves the
        // other lines in place.
        cursor.select(QTextCursor::LineUnderCursor);
        cursor.insertText(text);
    }
};

TEST_F(DebuggerTest, SingleStepsShowTheRegistersAndRamCellsEachStepChanged) {
    startWithSource(kStepProgram);
    struct StepCase {
        const char* instruction;
        const char* reg; // the register it changes, besides PC; empty for none
        const char* value;
        int ramAddress; // the internal RAM cell it changes, or -1
        const char* ramText;
        const char* pc;
        int line; // the source line of the next instruction
    };
    const StepCase cases[] = {
        {"LIA 5", "A", "05", 0x02, "05", "8032", 2}, {"LIB 7", "B", "07", 0x03, "07", "8034", 3},
        {"LIP 16", "P", "10", -1, "", "8036", 4},    {"ADM", "", "", 0x10, "05", "8037", 5},
        {"LII 3", "I", "03", 0x00, "03", "8039", 6},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.instruction);
        step();
        ASSERT_NE(window(), nullptr);
        EXPECT_TRUE(window()->isVisible());
        ASSERT_TRUE(debugger().lastStop());
        EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Stepped);
        EXPECT_EQ(reg(QStringLiteral("PC")), QString::fromLatin1(c.pc));
        // All registers are looked at, not just the expected one, so a mark left over from the
        // previous step is noticed. The empty name in the ADM case matches no field and leaves PC
        // alone as changed.
        for (const kx::RegisterField& field : kx::registerFields()) {
            const QString name = QString::fromLatin1(field.name);
            const bool expected = name == QLatin1String("PC") || name == QLatin1String(c.reg);
            EXPECT_EQ(registerLabel(name)->property("changed").toBool(), expected)
                << name.toStdString();
        }
        if (*c.reg) {
            EXPECT_EQ(reg(QString::fromLatin1(c.reg)), QString::fromLatin1(c.value));
        }
        // Counting over the whole grid shows that the cell marked by the step before has lost its
        // mark.
        int changedCells = 0;
        for (int address = 0; address < 96; ++address) {
            changedCells += drawnChanged(ramCell(address)) ? 1 : 0;
        }
        EXPECT_EQ(changedCells, c.ramAddress >= 0 ? 1 : 0);
        if (c.ramAddress >= 0) {
            EXPECT_EQ(ramCell(c.ramAddress)->text(), QString::fromLatin1(c.ramText));
            EXPECT_TRUE(drawnChanged(ramCell(c.ramAddress)));
        }
        EXPECT_EQ(markedLines(kx::currentLineColour()), std::vector<int>{c.line});
        EXPECT_EQ(caretLine(), c.line);
        EXPECT_EQ(statusText(), expectedStopText());
        // The main window's status bar repeats the text of the debugger window.
        EXPECT_EQ(panel(1), statusText());
    }
    // The sixth step executes the RTN at &8039. No CALL is open at that point, so it leaves the
    // program instead of stopping at another instruction.
    step();
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Returned);
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Zum Aufrufer zur\u00fcckgekehrt")))
        << statusText().toStdString();
}

TEST_F(DebuggerTest, RamGridNamesTheRegisterCellsAndMarksThePointers) {
    startWithSource({"ORG &8030", "LIA &5A", "PUSH", "LIP 16", "LIQ 32", "RTN"});
    // Executes LIA, PUSH, LIP and LIQ and stops in front of RTN, while the pushed byte is still on
    // the stack.
    for (int i = 0; i < 4; ++i) {
        step();
    }
    struct NameCase {
        int address;
        const char* name;
    };
    // The last three entries are cells without a name, among them 0x5B, which is in use as stack;
    // their tool tips must have no colon.
    const NameCase names[] = {{0x00, "I"},  {0x01, "J"},  {0x02, "A"},  {0x03, "B"},  {0x04, "XL"},
                              {0x05, "XH"}, {0x06, "YL"}, {0x07, "YH"}, {0x08, "K"},  {0x09, "L"},
                              {0x0A, "M"},  {0x0B, "N"},  {0x5C, "IA"}, {0x5D, "IB"}, {0x5E, "FO"},
                              {0x5F, "C"},  {0x0C, ""},   {0x30, ""},   {0x5B, ""}};
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.address);
        const QString tip = ramCell(c.address)->toolTip();
        const QString hex = QStringLiteral("%1h").arg(c.address, 2, 16, QLatin1Char('0')).toUpper();
        // toUpper() also turns the trailing h into a capital, so only the two digits are compared:
        // 0x5C gives "5CH", and "5C" is used.
        EXPECT_TRUE(tip.startsWith(hex.left(2))) << tip.toStdString();
        if (*c.name) {
            EXPECT_TRUE(tip.endsWith(QStringLiteral(": ") + QString::fromLatin1(c.name)))
                << tip.toStdString();
        } else {
            EXPECT_FALSE(tip.contains(QLatin1Char(':'))) << tip.toStdString();
        }
    }
    EXPECT_EQ(ramCell(0x02)->text(), QStringLiteral("5A"));
    // PUSH wrote A below the empty stack; R points there now.
    EXPECT_EQ(ramCell(0x5B)->text(), QStringLiteral("5A"));
    EXPECT_EQ(reg(QStringLiteral("R")), QStringLiteral("5B"));
    EXPECT_EQ(ramCell(0x5B)->background().color(), kx::stackPointerColour());
    // LIP 16 and LIQ 32 are decimal, hence the cells 0x10 and 0x20.
    EXPECT_EQ(ramCell(0x10)->background().color(), kx::pPointerColour());
    EXPECT_EQ(ramCell(0x20)->background().color(), kx::qPointerColour());
    // R stood at 0x5C while the stack was empty; its mark has to move with the push and not stay
    // behind.
    EXPECT_NE(ramCell(0x5C)->background().color(), kx::stackPointerColour());
    QTableWidget* ram = table(QStringLiteral("InternalRam"));
    // Six rows of sixteen cells are the 96 bytes 0x00 to 0x5F, so the last row is headed 50.
    EXPECT_EQ(ram->rowCount(), 6);
    EXPECT_EQ(ram->columnCount(), 16);
    EXPECT_EQ(ram->verticalHeaderItem(5)->text(), QStringLiteral("50"));
}

TEST_F(DebuggerTest, BreakpointStopsARunAtItsLineWhateverTheSliceSize) {
    // The breakpoint is reached after 26 steps. Slices of 1 check for it after each instruction,
    // slices of 5 end at changing places within the three-instruction loop, and the largest size
    // covers the run in one go.
    for (const std::uint64_t slice : {std::uint64_t{1}, std::uint64_t{5}, std::uint64_t{1000000}}) {
        SCOPED_TRACE(slice);
        startWithSource(kLoopProgram);
        debugger().setSliceSteps(slice);
        caretToLine(kAfterLoopLine);
        toggleBreakpoint();
        EXPECT_EQ(debugger().breakpointLines(), std::vector<int>{kAfterLoopLine});
        EXPECT_EQ(markedLines(kx::breakpointLineColour()), std::vector<int>{kAfterLoopLine});
        // Moves the caret away, so that finding it on the breakpoint's line afterwards shows that
        // the stop put it there.
        caretToLine(0);

        run();
        ASSERT_TRUE(debugger().lastStop());
        EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Breakpoint);
        EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8038"));
        EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("08"));
        // The stop comes before the instruction on the marked line is executed, so LIB 1 has not
        // yet changed B.
        EXPECT_EQ(reg(QStringLiteral("B")), QStringLiteral("00"));
        // LII and LIA make 2 steps, and each of the 8 passes runs INCA, DECI and JRNZM: 2 + 24 =
        // 26.
        EXPECT_EQ(simulator().steps(), 2U + 8U * 3U);
        EXPECT_EQ(markedLines(kx::currentLineColour()), std::vector<int>{kAfterLoopLine});
        EXPECT_EQ(caretLine(), kAfterLoopLine);
        EXPECT_EQ(statusText(), expectedStopText());

        // The instruction list marks PC and the breakpoint on the same line.
        auto* list = window()->findChild<QListWidget*>(QStringLiteral("Disassembly"));
        ASSERT_NE(list, nullptr);
        int pcItems = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QString line = list->item(i)->text();
            // The arrow marks the item at PC, and the dot in front of the address marks the
            // breakpoint. Both have to be on one item, and the arrow may appear once only.
            if (line.startsWith(QStringLiteral("\u25ba"))) {
                ++pcItems;
                EXPECT_TRUE(line.contains(QStringLiteral("\u25cf 8038"))) << line.toStdString();
            }
        }
        EXPECT_EQ(pcItems, 1);
        // The list begins with the program's first instruction although PC is already at &8038.
        EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("8030")))
            << list->item(0)->text().toStdString();

        // Running on from the breakpoint passes it.
        run();
        EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Returned);
        // B has become 1, so the run really executed the instruction at the breakpoint before
        // going on to the end.
        EXPECT_EQ(reg(QStringLiteral("B")), QStringLiteral("01"));
    }
}

TEST_F(DebuggerTest, BreakpointInALoopStopsOnEveryPass) {
    for (const std::uint64_t slice : {std::uint64_t{1}, std::uint64_t{1000000}}) {
        SCOPED_TRACE(slice);
        startWithSource(kLoopProgram);
        debugger().setSliceSteps(slice);
        caretToLine(kLoopBodyLine);
        toggleBreakpoint();
        // The first stop comes before the first INCA, with A still 00. Each further run has to
        // execute the instruction it stands on before breakpoints count again; otherwise it would
        // stop at once and A would never rise.
        for (const char* a : {"00", "01", "02", "03"}) {
            SCOPED_TRACE(a);
            run();
            EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Breakpoint);
            EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8034"));
            EXPECT_EQ(reg(QStringLiteral("A")), QString::fromLatin1(a));
        }
        // Cleared, the run goes to the end.
        caretToLine(kLoopBodyLine);
        // The same command sets and clears, depending on the caret's line. Four stops have left A
        // at 03, and the unhindered run completes the remaining passes up to 08.
        toggleBreakpoint();
        EXPECT_TRUE(debugger().breakpointLines().empty());
        EXPECT_TRUE(markedLines(kx::breakpointLineColour()).empty());
        run();
        EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Returned);
        EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("08"));
    }
}

TEST_F(DebuggerTest, RunToTheCaretStopsAtTheCaretsLine) {
    startWithSource(kLoopProgram);
    caretToLine(kAfterLoopLine);
    runToCaret();
    ASSERT_TRUE(debugger().lastStop());
    // No breakpoint is set in this test; arriving at the caret's line is reported as a kind of
    // stop of its own.
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Reached);
    EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8038"));
    EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("08"));
    EXPECT_EQ(markedLines(kx::currentLineColour()), std::vector<int>{kAfterLoopLine});
    EXPECT_EQ(statusText(), expectedStopText());
}

TEST_F(DebuggerTest, RunToALineWithoutCodeRunsNothing) {
    startWithSource(kLoopProgram);
    caretToLine(0); // $JR
    runToCaret();
    // The program has been assembled and loaded, as the simulator exists with 0 steps, but no run
    // began and so there is no stop to report.
    EXPECT_FALSE(debugger().lastStop());
    EXPECT_EQ(simulator().steps(), 0U);
    EXPECT_EQ(panel(1), QStringLiteral("Zeile 1 erzeugt keinen Code; dort kann das Programm nicht "
                                       "anhalten."));
}

TEST_F(DebuggerTest, StepOverRunsACallWholeAndStepGoesIntoIt) {
    struct Case {
        const char* name;
        bool over;
        const char* pc;
        int line;
        const char* a;
        const char* r;
    };
    // Stepping over ends behind the CALL with SUB's 7 in A and the stack empty again, R = 5C.
    // Stepping into it ends at SUB before LIA has run; the CALL has pushed a two-byte return
    // address, so R is 5C - 2 = 5A.
    const Case cases[] = {{"step over", true, "8033", 2, "07", "5C"},
                          {"single step", false, "8036", 4, "00", "5A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithSource(kCallProgram);
        c.over ? stepOver() : step();
        waitForStop();
        ASSERT_TRUE(debugger().lastStop());
        EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Stepped);
        EXPECT_EQ(reg(QStringLiteral("PC")), QString::fromLatin1(c.pc));
        EXPECT_EQ(reg(QStringLiteral("A")), QString::fromLatin1(c.a));
        EXPECT_EQ(reg(QStringLiteral("R")), QString::fromLatin1(c.r));
        EXPECT_EQ(markedLines(kx::currentLineColour()), std::vector<int>{c.line});
    }
}

TEST_F(DebuggerTest, StepOverPassesTheReturnAddressDeeperInARecursion) {
    // SUB jumps back to the CALL while I is not 0, so the first return to
    // &8035 happens one call deeper; the step ends at the second.
    const QStringList program = {"ORG &8030", "LII 2",     "AGAIN: CALL SUB", "LIB 1",
                                 "RTN",       "SUB: DECI", "JPNZ AGAIN",      "RTN"};
    for (const std::uint64_t slice : {std::uint64_t{1}, std::uint64_t{1000000}}) {
        SCOPED_TRACE(slice);
        startWithSource(program);
        debugger().setSliceSteps(slice);
        // Executes LII 2, which leaves PC on the CALL that the next command steps over.
        step();
        stepOver();
        waitForStop();
        EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Stepped);
        EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8035"));
        // PC alone cannot tell the two returns apart. At the inner one R is still 5A, as the outer
        // return address is on the stack; the step is over only when R is back at 5C.
        EXPECT_EQ(reg(QStringLiteral("R")), QStringLiteral("5C"));
        EXPECT_EQ(reg(QStringLiteral("B")), QStringLiteral("01"));
        // LII is the first step. Then come CALL, DECI, JPNZ, CALL, DECI, JPNZ and RTN, which is
        // the inner return, and after it LIB 1 and RTN, the outer one: 1 + 7 + 2 = 10.
        EXPECT_EQ(simulator().steps(), 10U);
    }
}

// A breakpoint within the called routine takes precedence over the end of the step, so the stop is
// at SUB with the call still open.
TEST_F(DebuggerTest, StepOverACallStopsAtABreakpointInside) {
    startWithSource(kCallProgram);
    caretToLine(4);
    toggleBreakpoint();
    stepOver();
    waitForStop();
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Breakpoint);
    EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8036"));
}

TEST_F(DebuggerTest, DisplayIsDrawnFromTheDisplayRam) {
    startWithSource(
        {"ORG &8030", "LIDP &2800", "LIA &FF", "STD", "LIDP &2801", "LIA 1", "STD", "RTN"});
    run();
    ASSERT_EQ(debugger().lastStop()->kind, kx::StopKind::Returned);
    auto* lcd = window()->findChild<kx::TLcdView*>(QStringLiteral("Lcd"));
    ASSERT_NE(lcd, nullptr);
    EXPECT_TRUE(lcd->isVisible());
    EXPECT_FALSE(lcd->isOff());
    // grab() renders the widget, so the test reads the dots as painted and not the memory behind
    // them.
    const QImage image = lcd->grab().toImage();
    struct Dot {
        int x;
        int y;
        bool dark;
    };
    // &2800 lights column 0 of the first text line, &2801 only the top dot of column 1.
    const Dot dots[] = {{0, 0, true},  {0, 7, true},  {1, 0, true},    {1, 1, false},
                        {2, 0, false}, {0, 8, false}, {149, 31, false}};
    // A byte covers eight dots downwards with bit 0 at the top: FF darkens y 0 to 7 of column 0,
    // and 1 darkens only y 0 of column 1. The dot at y 8 belongs to the next text line and stays
    // clear.
    for (const Dot& dot : dots) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(dot.x).arg(dot.y).toStdString());
        const QColor colour = image.pixelColor(kx::TLcdView::dotCentre(dot.x, dot.y));
        EXPECT_EQ(colour == kx::TLcdView::darkDotColour(), dot.dark) << colour.name().toStdString();
        // A dot that is not lit is still drawn in a colour different from the glass around it.
        EXPECT_NE(colour, kx::TLcdView::glassColour());
    }
}

TEST_F(DebuggerTest, DisplaySwitchedOffByTheRomRoutineShowsNoDots) {
    // The byte at &2800 would darken column 0 as in the test before; the CALL to the ROM routine
    // then switches the display off.
    startWithSource({"ORG &8030", "LIDP &2800", "LIA &FF", "STD", "CALL &13C4", "RTN"});
    run();
    ASSERT_EQ(debugger().lastStop()->kind, kx::StopKind::Returned);
    auto* lcd = window()->findChild<kx::TLcdView*>(QStringLiteral("Lcd"));
    ASSERT_NE(lcd, nullptr);
    EXPECT_TRUE(lcd->isOff());
    const QImage image = lcd->grab().toImage();
    // Dot 0,0 would be dark if the display were on, so this shows that the off state overrides the
    // contents of the display RAM.
    EXPECT_NE(image.pixelColor(kx::TLcdView::dotCentre(0, 0)), kx::TLcdView::darkDotColour());
}

TEST_F(DebuggerTest, ModelWithoutAKnownDisplayLayoutSaysSo) {
    startWithSource({"ORG &E031", "LIA 1", "RTN"});
    // The model is changed before the first command, so the program is assembled and loaded for
    // the PC-1403 from the start.
    form().models().loadmodel("1403");
    run();
    EXPECT_EQ(simulator().map().model, kx::SimModel::PC1403);
    auto* note = window()->findChild<QLabel*>(QStringLiteral("LcdNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("PC-1403"))) << note->text().toStdString();
    // The note takes the place of the display: one is visible, the other hidden.
    EXPECT_FALSE(window()->findChild<kx::TLcdView*>(QStringLiteral("Lcd"))->isVisible());
}

TEST_F(DebuggerTest, ModelTheSimulatorDoesNotKnowOffersAChoice) {
    startWithSource({"ORG &6030", "LIA 1", "RTN"});
    form().models().loadmodel("1475");
    // The expected message has to be registered before the command that brings it up, because it
    // appears while the key press is being handled.
    prompter.expectMessage(errorNaming(QStringLiteral("&6030")));
    step(); // the PC-1360 by default, which has no RAM at &6030
    prompter.verifyAllConsumed();
    auto* chooser = window()->findChild<QComboBox*>(QStringLiteral("SimModel"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->currentText(), QStringLiteral("PC-1360"));
    EXPECT_TRUE(window()
                    ->findChild<QLabel*>(QStringLiteral("SimModelLabel"))
                    ->text()
                    .contains(QStringLiteral("PC-1475")));
    // A refused program leaves no simulator behind, so there is nothing to show or step yet.
    EXPECT_EQ(debugger().simulator(), nullptr);

    const int pc1350 = chooser->findText(QStringLiteral("PC-1350"));
    // findText() gives -1 when there is no such entry, which must not be used as an index below.
    ASSERT_GE(pc1350, 0);
    chooser->setCurrentIndex(pc1350);
    // Qt sends activated only for a choice made by the user; setCurrentIndex() alone does not emit
    // it, so the test does.
    emit chooser->activated(pc1350);
    step();
    EXPECT_EQ(simulator().map().model, kx::SimModel::PC1350);
    EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("01"));

    // A model the simulator knows needs no choice.
    form().models().loadmodel("1360");
    caretToLine(0);
    // The PC-1360 has no RAM at &6030, so the origin has to change along with the model for the
    // step to work.
    replaceLine(0, QStringLiteral("ORG &8030"));
    step();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(simulator().map().model, kx::SimModel::PC1360);
}

TEST_F(DebuggerTest, CodeOutsideTheRamIsReportedAndNotRun) {
    struct Case {
        const char* org;
        const char* address;
    };
    // ORG without & is decimal, so 100 is reported as &0064. In every case the program is turned
    // down before it is loaded, which leaves neither a simulator nor a stop.
    const Case cases[] = {{"ORG 100", "&0064"}, {"ORG &3400", "&3400"}, {"ORG &4000", "&4000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.org);
        startWithSource({QString::fromLatin1(c.org), "LIA 1", "RTN"});
        prompter.expectMessage(errorNaming(QString::fromLatin1(c.address)));
        step();
        prompter.verifyAllConsumed();
        EXPECT_EQ(debugger().simulator(), nullptr);
        EXPECT_FALSE(debugger().lastStop());
    }
}

TEST_F(DebuggerTest, AssemblerErrorIsShownAndNothingRuns) {
    startWithSource({"ORG &8030", "LIA 5", "FOO 3", "RTN"});
    prompter.expectMessage({QStringLiteral("Error 5 in line 2: FOO 3"), true,
                            QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
    step();
    prompter.verifyAllConsumed();
    EXPECT_EQ(debugger().simulator(), nullptr);
    EXPECT_FALSE(debugger().lastStop());
    EXPECT_EQ(caretLine(), 2);

    // Mended, the next step assembles again and runs.
    replaceLine(2, QStringLiteral("LIB 3"));
    step();
    EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("05"));

    // Broken again after a step: the error shows, the machine stays as it was.
    replaceLine(2, QStringLiteral("FOO 3"));
    prompter.expectMessage({QStringLiteral("Error 5 in line 2: FOO 3"), true,
                            QStringLiteral("Kestrelix"), Icon::Error, Buttons::Ok, Answer::Ok});
    run();
    prompter.verifyAllConsumed();
    // The one step is that of the mended program. A failed assembly replaces neither the loaded
    // machine nor its last stop, unlike the first failure above, where nothing had been loaded
    // yet.
    EXPECT_EQ(simulator().steps(), 1U);
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Stepped);
}

TEST_F(DebuggerTest, ChangedTextIsAssembledAgainByTheNextCommand) {
    startWithSource(kStepProgram);
    step();
    EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("05"));
    replaceLine(1, QStringLiteral("LIA 6"));
    step();
    EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("06"));
    // A single step in all: the changed program was loaded afresh and started at its entry. Going
    // on from the old position would have executed LIB 7, with 05 still in A and 2 steps counted.
    EXPECT_EQ(simulator().steps(), 1U);
}

TEST_F(DebuggerTest, AfterTheProgramReturnedTheNextStepStartsItAgain) {
    startWithSource(kStepProgram);
    run();
    ASSERT_EQ(debugger().lastStop()->kind, kx::StopKind::Returned);
    EXPECT_EQ(reg(QStringLiteral("I")), QStringLiteral("03"));
    step();
    EXPECT_EQ(simulator().steps(), 1U);
    EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8032"));
    EXPECT_EQ(reg(QStringLiteral("I")), QStringLiteral("00"));
}

TEST_F(DebuggerTest, ResetLoadsTheProgramAndShowsTheEntry) {
    startWithSource(kStepProgram);
    step();
    step();
    press(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(simulator().steps(), 0U);
    EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8030"));
    EXPECT_EQ(reg(QStringLiteral("A")), QStringLiteral("00"));
    // PC went from &8034 back to &8030, yet it is not shown as changed: a reset is not a step, and
    // no marks are left from the earlier ones.
    EXPECT_FALSE(registerLabel(QStringLiteral("PC"))->property("changed").toBool());
    EXPECT_EQ(markedLines(kx::currentLineColour()), std::vector<int>{1});
}

TEST_F(DebuggerTest, BreakpointMarksMoveWithTheTextAndGoWithIt) {
    startWithSource(kLoopProgram);
    caretToLine(kAfterLoopLine);
    toggleBreakpoint();
    QTextCursor top(form().Memo1->document());
    top.insertText(QStringLiteral("; a comment above\n"));
    EXPECT_EQ(debugger().breakpointLines(), std::vector<int>{kAfterLoopLine + 1});
    EXPECT_EQ(markedLines(kx::breakpointLineColour()), std::vector<int>{kAfterLoopLine + 1});
    run();
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Breakpoint);
    // The comment creates no code, so the moved line still has the address &8038.
    EXPECT_EQ(reg(QStringLiteral("PC")), QStringLiteral("8038"));

    // A breakpoint on a line without code cannot stop anything.
    caretToLine(0);
    toggleBreakpoint();
    EXPECT_EQ(debugger().breakpointLines(), std::vector<int>{kAfterLoopLine + 1});
    EXPECT_TRUE(panel(1).startsWith(QStringLiteral("Zeile 1 erzeugt keinen Code")));

    // Another text in the editor: the marks belonged to the old one.
    form().setEditorLines(kStepProgram);
    EXPECT_TRUE(debugger().breakpointLines().empty());
    EXPECT_TRUE(markedLines(kx::breakpointLineColour()).empty());
    EXPECT_TRUE(markedLines(kx::currentLineColour()).empty());
}

TEST_F(DebuggerTest, PauseStopsAnEndlessLoop) {
    startWithSource({"ORG &8030", "JRM 1"});
    // Between slices the event loop gets its turn; without that neither the waiting below nor the
    // Pause key would be served.
    debugger().setSliceSteps(1000);
    // Pressed directly and not through run(), which would wait for a stop that this program does
    // not reach by itself.
    press(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(debugger().running());
    QTest::qWait(30);
    EXPECT_TRUE(debugger().running());
    // While a run is going the step command is disabled; after the stop it is enabled and the
    // pause command is disabled instead.
    EXPECT_FALSE(form().action(QStringLiteral("Einzelschritt1"))->isEnabled());
    press(Qt::Key_Pause);
    waitForStop();
    ASSERT_TRUE(debugger().lastStop());
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::Paused);
    EXPECT_EQ(markedLines(kx::currentLineColour()), std::vector<int>{1});
    EXPECT_TRUE(form().action(QStringLiteral("Einzelschritt1"))->isEnabled());
    EXPECT_FALSE(form().action(QStringLiteral("Anhalten1"))->isEnabled());
    EXPECT_EQ(statusText(), expectedStopText());
}

TEST_F(DebuggerTest, RunBudgetCountsTheStepsOfOneRun) {
    startWithSource({"ORG &8030", "JRM 1"});
    debugger().setRunBudget(5000);
    // 777 does not divide 5000: six slices make 4662 steps, so the seventh has to be cut to 338
    // for the count to end exactly at the budget.
    debugger().setSliceSteps(777);
    run();
    EXPECT_EQ(debugger().lastStop()->kind, kx::StopKind::StepLimit);
    EXPECT_EQ(simulator().steps(), 5000U);
    EXPECT_EQ(statusText(), expectedStopText());
    // The next run has a budget of its own.
    run();
    // The step counter continues from 5000, as a run halted by its limit goes on where it stood.
    // Only a program that has returned is loaded anew.
    EXPECT_EQ(simulator().steps(), 10000U);
}

TEST_F(DebuggerTest, MemoryViewFollowsTheChosenPointerOrAddress) {
    startWithSource({"ORG &8030", "LIDP &8100", "LIA &AB", "STD", "RTN"});
    run();
    auto* source = window()->findChild<QComboBox*>(QStringLiteral("MemorySource"));
    ASSERT_NE(source, nullptr);
    QTableWidget* memory = table(QStringLiteral("Memory"));
    struct Case {
        const char* source;
        const char* firstRow; // the address of the top row
        int row;              // where the followed byte is
        int column;
        const char* text;
    };
    // The view starts two rows, 32 bytes, above the row with the followed byte: DP = &8100 gives
    // 80E0. Decimal 32816 is &8030, the opcode of LIDP with its operand byte 81 behind it. X is 0
    // and has no rows above it, so its byte is in row 0.
    const Case cases[] = {{"DP", "80E0", 2, 0, "AB"},
                          {"&8031", "8010", 2, 1, "81"},
                          {"32816", "8010", 2, 0, "10"},
                          {"X", "0000", 0, 0, "00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        source->setCurrentText(QString::fromLatin1(c.source));
        EXPECT_EQ(memory->verticalHeaderItem(0)->text(), QString::fromLatin1(c.firstRow));
        QTableWidgetItem* item = memory->item(c.row, c.column);
        EXPECT_EQ(item->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(item->background().color(), kx::pPointerColour());
    }
    // The byte the program stored is drawn as changed by the run.
    source->setCurrentText(QStringLiteral("DP"));
    // The neighbouring cell guards against marking more than the one byte that STD wrote.
    EXPECT_TRUE(drawnChanged(memory->item(2, 0)));
    EXPECT_FALSE(drawnChanged(memory->item(2, 1)));
}

TEST_F(DebuggerTest, NoTwoActionsOfTheMainWindowShareAShortcut) {
    startGerman();
    std::map<QString, QStringList> owners;
    for (const QAction* action : form().findChildren<QAction*>()) {
        // shortcuts() includes alternative keys as well as the main one, since any of them can
        // collide.
        for (const QKeySequence& key : action->shortcuts()) {
            owners[key.toString(QKeySequence::PortableText)] << action->objectName();
        }
    }
    // QShortcut objects compete with actions for the same keys. When two enabled owners share a
    // key in the same context, Qt treats the press as ambiguous and triggers neither action.
    for (const QShortcut* shortcut : form().findChildren<QShortcut*>()) {
        owners[shortcut->key().toString(QKeySequence::PortableText)] << shortcut->objectName();
    }
    for (const auto& [key, names] : owners) {
        EXPECT_EQ(names.size(), 1) << key.toStdString() << ": " << names.join(u' ').toStdString();
    }
    // The simulator's own keys are among them.
    for (const char* key : {"Ctrl+D", "Shift+F9", "Shift+F7", "Shift+F8", "Ctrl+Shift+F8", "Ctrl+B",
                            "Ctrl+Shift+F9", "Pause"}) {
        // Makes sure that the check above really saw the simulator's keys and did not pass because
        // they were absent.
        EXPECT_EQ(owners.count(QString::fromLatin1(key)), 1U) << key;
    }
}

TEST_F(DebuggerTest, ShortcutsReachTheirCommandsFromTheEditor) {
    startWithSource({"ORG &8030", "LIA 1", "RTN"});
    const QString text = editorText();
    struct KeyCase {
        const char* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The breakpoint comes last in the list, so none of the runs before it can be stopped by it.
    const KeyCase keys[] = {
        {"Debuggerfenster1", Qt::Key_D, Qt::ControlModifier},
        {"Zuruecksetzen1", Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier},
        {"Einzelschritt1", Qt::Key_F7, Qt::ShiftModifier},
        {"Prozedurschritt1", Qt::Key_F8, Qt::ShiftModifier},
        {"Ausfuehren1", Qt::Key_F9, Qt::ShiftModifier},
        {"BiszurSchreibmarke1", Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier},
        {"Haltepunkt1", Qt::Key_B, Qt::ControlModifier},
    };
    for (const KeyCase& c : keys) {
        SCOPED_TRACE(c.action);
        QAction* action = form().action(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        int triggered = 0;
        const auto connection =
            QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        caretToLine(2);
        press(c.key, c.modifiers);
        // The next command may be disabled as long as a run is going, so each one has to finish
        // first.
        waitForStop();
        // The lambda refers to the local counter, which ends with this pass of the loop; the
        // connection must not outlive it.
        QObject::disconnect(connection);
        EXPECT_EQ(triggered, 1);
    }
    // The editor kept its text: no key went into it as typing.
    EXPECT_EQ(editorText(), text);
}

TEST_F(DebuggerTest, MenuAndWindowSpeakEnglishWithTheEnglishLanguage) {
    // The language is taken from the settings at the start, so they have to be written before
    // start() is called.
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
    writeBytes(doc(QStringLiteral("prog.asm")), "ORG &8030\r\nLIA 1\r\nRTN\r\n");
    start({doc(QStringLiteral("prog.asm"))});
    auto* menu = form().findChild<QMenu*>(QStringLiteral("Simulator1"));
    ASSERT_NE(menu, nullptr);
    // Opening the menu sends its aboutToShow signal, so the captions are read after whatever the
    // program does at that moment.
    menu->popup(QPoint(0, 0));
    menu->hide();
    struct Caption {
        const char* action;
        const char* text;
        const char* hint;
    };
    // The ampersand marks the mnemonic in the caption; the hint has the plain caption followed by
    // the key.
    const Caption captions[] = {{"Ausfuehren1", "&Run", "Run - Shift+F9"},
                                {"Einzelschritt1", "&Single step", "Single step - Shift+F7"},
                                {"Zuruecksetzen1", "R&eset", "Reset - Ctrl+Shift+F9"}};
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.action);
        QAction* action = form().action(QString::fromLatin1(c.action));
        EXPECT_EQ(action->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(c.hint));
    }
    step();
    // The text is written out here because expectedStopText() formats with the German texts. LIA
    // at &8030 takes two bytes, hence &8032.
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("stopped at &8032")))
        << statusText().toStdString();
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

std::uint32_t rgbOf(const QColor& colour) {
    // QColor::rgb() has the alpha value in the top byte. The mask leaves 0xRRGGBB, so white
    // becomes 0xFFFFFF.
    return static_cast<std::uint32_t>(colour.rgb()) & 0xFFFFFFu;
}

// Cells and lines are written in the palette's text colour on the debugger's
// backgrounds; a changed value in its own colour on the plain ground. Both
// must read in a light and in a dark desktop theme.
TEST(DebuggerColours, ReadInLightAndDarkThemes) {
    // The palette belongs to the whole application and is put back at the end, so that other tests
    // do not run with the dark one.
    const QPalette before = QGuiApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xec));
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        SCOPED_TRACE(name);
        // Set before the colours are asked for, since the functions below are called anew in each
        // pass and may answer differently for each theme.
        QGuiApplication::setPalette(palette);
        const std::uint32_t text = rgbOf(palette.color(QPalette::Text));
        for (const QColor& ground :
             {kx::currentLineColour(), kx::breakpointLineColour(), kx::pPointerColour(),
              kx::qPointerColour(), kx::stackPointerColour(), kx::namedCellColour()}) {
            SCOPED_TRACE(ground.name().toStdString());
            // EXPECT and not ASSERT, so a poor contrast does not leave the test early and skip
            // restoring the palette; the traces name the theme and the background that failed.
            EXPECT_GE(kx::contrastRatio(text, rgbOf(ground)), 4.5);
        }
        // A changed value has no special background, so it is measured against the palette's base
        // colour and not against the grounds above.
        EXPECT_GE(kx::contrastRatio(rgbOf(kx::changedValueColour()),
                                    rgbOf(palette.color(QPalette::Base))),
                  4.5);
    }
    QGuiApplication::setPalette(before);
}

} // namespace
} // namespace kxtest
