/*
 * Drives the simulator from the menu commands. A command that executes code first passes ready(),
 * which assembles the editor's text and builds a new Simulator when the text, the model or a
 * returned program calls for it. Single steps execute at once, while longer runs become a RunJob
 * that runSlice works off piece by piece on a zero-interval timer. Both end in finish(), which
 * records the stop, updates the window and the editor mark and emits stopped(). While dirty_ is
 * set, the source map no longer fits the text and is left unused until the next prepare().
 */
#include "sim/debugger_commands.h"

#include "app/icons.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "assembler/assembler_commands.h"
#include "editor/color_memo.h"
#include "editor/memo_positions.h"
#include "sim/debugger_window.h"
#include "sim/decode.h"
#include "sim/editor_marks.h"
#include "sim/simulator.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <array>

namespace kx {
namespace {

// One row of the command table. The name becomes the action's object name, and entryIcon and
// updateActions compare against it, so a renamed entry has to be renamed there as well.
struct Entry {
    const char* name;
    const char* german;
    const char* english;
    // The real short-cut and its two written names are independent data; a new key has to be
    // entered in all three or the hints name the wrong one.
    QKeyCombination key;
    const char* keyGerman;
    const char* keyEnglish;
    void (DebuggerCommands::*handler)();
    bool separatorBefore;
};

// Short-cuts chosen beside the program's others: F1-F12, Shift+F2..F6,
// Ctrl+F4/F5/F12 and the usual Ctrl letters are taken.
const std::array<Entry, 8> kEntries = {{
    {"Debuggerfenster1", "&Debugger-Fenster", "&Debugger window", Qt::CTRL | Qt::Key_D, "Strg+D",
     "Ctrl+D", &DebuggerCommands::Debuggerfenster1Click, false},
    {"Ausfuehren1", "&Ausf\u00fchren", "&Run", Qt::SHIFT | Qt::Key_F9, "Umschalt+F9", "Shift+F9",
     &DebuggerCommands::Ausfuehren1Click, true},
    {"Anhalten1", "A&nhalten", "&Pause", QKeyCombination(Qt::Key_Pause), "Pause", "Pause",
     &DebuggerCommands::Anhalten1Click, false},
    {"Einzelschritt1", "&Einzelschritt", "&Single step", Qt::SHIFT | Qt::Key_F7, "Umschalt+F7",
     "Shift+F7", &DebuggerCommands::Einzelschritt1Click, false},
    {"Prozedurschritt1", "&Prozedurschritt", "Step &over", Qt::SHIFT | Qt::Key_F8, "Umschalt+F8",
     "Shift+F8", &DebuggerCommands::Prozedurschritt1Click, false},
    {"BiszurSchreibmarke1", "&Bis zur Schreibmarke", "Run to &caret",
     Qt::CTRL | Qt::SHIFT | Qt::Key_F8, "Strg+Umschalt+F8", "Ctrl+Shift+F8",
     &DebuggerCommands::BiszurSchreibmarke1Click, false},
    {"Haltepunkt1", "&Haltepunkt an/aus", "Toggle &breakpoint", Qt::CTRL | Qt::Key_B, "Strg+B",
     "Ctrl+B", &DebuggerCommands::Haltepunkt1Click, true},
    {"Zuruecksetzen1", "&Zur\u00fccksetzen", "R&eset", Qt::CTRL | Qt::SHIFT | Qt::Key_F9,
     "Strg+Umschalt+F9", "Ctrl+Shift+F9", &DebuggerCommands::Zuruecksetzen1Click, true},
}};

// Looks the icon up by object name; a command that is missing from the list gets a null icon and
// shows as text only.
QIcon entryIcon(const QString& name) {
    const std::array<std::pair<const char*, CommandIcon>, 8> icons = {
        {{"Debuggerfenster1", CommandIcon::Debugger},
         {"Ausfuehren1", CommandIcon::Run},
         {"Anhalten1", CommandIcon::Pause},
         {"Einzelschritt1", CommandIcon::Step},
         {"Prozedurschritt1", CommandIcon::StepOver},
         {"BiszurSchreibmarke1", CommandIcon::RunToCaret},
         {"Haltepunkt1", CommandIcon::Breakpoint},
         {"Zuruecksetzen1", CommandIcon::Reset}}};
    for (const auto& [entry, icon] : icons) {
        if (name == QLatin1String(entry)) {
            return commandIcon(icon);
        }
    }
    return {};
}

// Pads to four digits behind an ampersand: 0x1ab becomes "&01AB".
QString hex4(std::uint16_t value) {
    return QStringLiteral("&%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Creates one action per table row and shares it between the menu list, the window and its tool
// bar, so enabling or renaming it once shows everywhere. The German texts set here are
// provisional; applyTexts at the end puts in the current language.
DebuggerCommands::DebuggerCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    window_ = new TDebugger(&form.window());
    marks_ = new EditorMarks(*form.memo());
    for (const Entry& entry : kEntries) {
        if (entry.separatorBefore) {
            actions_ << nullptr;
        }
        auto* action = new QAction(QString::fromUtf8(entry.german), &form.window());
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setShortcut(QKeySequence(entry.key));
        action->setProperty("shortcutText", QString::fromUtf8(entry.keyGerman));
        action->setIcon(entryIcon(action->objectName()));
        const auto handler = entry.handler;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        actions_ << action;
    }
    // The window's tool bar has every command but the one that opens it;
    // all short-cuts work while the window is active, too.
    QList<QAction*> tools;
    // A separator is taken over only behind a real entry. The one before "Ausfuehren1" is
    // therefore dropped, because the window command ahead of it is left out and the list is still
    // empty, while those before "Haltepunkt1" and "Zuruecksetzen1" stay.
    for (QAction* action : actions_) {
        if (!action) {
            if (!tools.isEmpty() && tools.back()) {
                tools << nullptr;
            }
        } else if (action->objectName() != QLatin1String("Debuggerfenster1")) {
            tools << action;
        }
        if (action) {
            window_->addAction(action);
        }
    }
    window_->setCommands(tools);
    // Single shot, so a further slice happens only when runSlice asks for it; the interval of 0
    // lets it come as soon as waiting events are handled.
    runTimer_.setSingleShot(true);
    runTimer_.setInterval(0);
    connect(&runTimer_, &QTimer::timeout, this, &DebuggerCommands::runSlice);
    // A changed text is assembled again by the next command.
    connect(form.memo(), &QPlainTextEdit::textChanged, this, [this] { dirty_ = true; });
    connect(window_, &TDebugger::modelChosen, this, [this] {
        dirty_ = true;
        window_->setStatus(text("Das Modell gilt ab dem n\u00e4chsten Befehl.",
                                "The model applies from the next command."));
    });
    applyTexts();
    updateActions();
}

DebuggerCommands::~DebuggerCommands() {
    // The window outlives these commands in the widget tree; it must not
    // keep a pointer to the machine that goes with them.
    window_->setSimulator(nullptr);
}

// Rebuilds the menu from the shared action list. The texts are renewed each time the menu is about
// to open, which picks up a language switched in the meantime.
void DebuggerCommands::addEntries(QMenu* menu) {
    for (QAction* action : actions_) {
        if (action) {
            menu->addAction(action);
        } else {
            menu->addSeparator();
        }
    }
    connect(menu, &QMenu::aboutToShow, this, &DebuggerCommands::applyTexts);
}

QString DebuggerCommands::text(const char* german, const char* english) const {
    return QString::fromUtf8(form_.germanTexts() ? german : english);
}

// Sets caption and hint in the current language, such as "Run - Shift+F9". An entry the main
// window does not find by name is passed over.
void DebuggerCommands::applyTexts() {
    const bool german = form_.germanTexts();
    for (const Entry& entry : kEntries) {
        QAction* action = form_.action(QString::fromLatin1(entry.name));
        if (!action) {
            continue;
        }
        const QString caption = QString::fromUtf8(german ? entry.german : entry.english);
        const QString hint = withoutAmpersands(caption) + QStringLiteral(" - ") +
                             QString::fromUtf8(german ? entry.keyGerman : entry.keyEnglish);
        action->setText(caption);
        action->setStatusTip(hint);
        action->setToolTip(hint);
    }
    window_->setGerman(german);
}

// Pause is enabled only during a run. The window, breakpoint and reset commands keep their state
// because their handlers cope with a run in progress; the remaining ones are off until it ends.
void DebuggerCommands::updateActions() {
    for (QAction* action : actions_) {
        if (!action) {
            continue;
        }
        const QString name = action->objectName();
        if (name == QLatin1String("Anhalten1")) {
            action->setEnabled(running_);
        } else if (name != QLatin1String("Debuggerfenster1") &&
                   name != QLatin1String("Haltepunkt1") &&
                   name != QLatin1String("Zuruecksetzen1")) {
            action->setEnabled(!running_);
        }
    }
}

std::vector<int> DebuggerCommands::breakpointLines() const {
    return marks_->breakpointLines();
}

// Not a plain query: each call also tells the window whether to offer its model choice, with an
// empty name when the main window's model is known to the simulator.
SimModel DebuggerCommands::currentModel() {
    const std::string& model = form_.state().CurrentModel;
    const MachineMap* map = findMachineMap(model);
    window_->offerModelChoice(map ? QString() : QString::fromStdString(model));
    return map ? map->model : window_->chosenModel();
}

// Checks the cheap conditions first; currentModel() is asked only when there is a machine and the
// text is unchanged. A program that has returned is loaded afresh, so the next command starts it
// from the beginning.
bool DebuggerCommands::needsPrepare() {
    return dirty_ || !simulator_ || simulator_->map().model != currentModel() ||
           (lastStop_ && lastStop_->kind == StopKind::Returned);
}

// Works on a local simulator until the code is loaded. After a failure simulator_, the source map
// and the window's machine are still those of the last good assembly, and dirty_ is not cleared,
// so a changed text is tried again.
bool DebuggerCommands::prepare() {
    form_.setStatusHint(QString());
    if (!assembler_.Assemble(form_.editorLines())) {
        // Shown as the assembler's own commands show it; nothing runs.
        form_.assembler().reperror(*assembler_.lastError());
        window_->setStatus(text("Das Programm lie\u00df sich nicht \u00fcbersetzen; nichts wurde "
                                "ausgef\u00fchrt.",
                                "The program could not be assembled; nothing was run."));
        return false;
    }
    auto simulator = std::make_unique<Simulator>(currentModel());
    const std::uint16_t start = assembler_.StartAddress();
    // A value here is the reason for a failure; an empty result means the code is in memory.
    if (const auto problem = simulator->load(start, assembler_.CodeBuffer())) {
        reportLoadProblem(*problem);
        return false;
    }
    simulator->reset(start);
    // The window gets the new machine before the assignment below destroys the old one; the other
    // way round it would hold a dangling pointer for a moment.
    window_->setSimulator(simulator.get());
    simulator_ = std::move(simulator);
    sourceMap_ = SourceMap(assembler_);
    dirty_ = false;
    // A leftover Returned stop would make needsPrepare() ask for another assembly straight after a
    // reset.
    lastStop_.reset();
    std::vector<std::uint16_t> starts;
    const auto lineCount = static_cast<std::size_t>(form_.memo()->document()->blockCount());
    // Walks the lines as the editor counts them, from 0, and collects the address of each one that
    // produced code; comments and the like have none.
    for (std::size_t line = 0; line < lineCount; ++line) {
        if (const auto address = sourceMap_.addressOf(line)) {
            starts.push_back(*address);
        }
    }
    window_->setInstructionStarts(std::move(starts));
    applyBreakpoints();
    return true;
}

// Tells the user why loading failed, in the status line, in the window and in a message box. Code
// running past the end of the address space has its own text; otherwise the text names what
// occupies the problem address.
void DebuggerCommands::reportLoadProblem(LoadProblem problem) {
    const bool german = form_.germanTexts();
    QString text;
    if (problem.beyondEnd) {
        text = german ? QStringLiteral("Der Code ab %1 reicht \u00fcber &FFFF hinaus.")
                      : QStringLiteral("The code from %1 runs past &FFFF.");
        text = text.arg(hex4(assembler_.StartAddress()));
    } else {
        const MachineMap& map = machineMap(currentModel());
        QString area;
        switch (problem.kind) {
        case AreaKind::CpuRom:
            area =
                areaAt(map, problem.address).name == "BASIC ROM"
                    ? (german ? QStringLiteral("das BASIC-ROM") : QStringLiteral("the BASIC ROM"))
                    : (german ? QStringLiteral("das ROM der CPU")
                              : QStringLiteral("the CPU's ROM"));
            break;
        case AreaKind::BankRom:
            area = german ? QStringLiteral("das Bank-ROM") : QStringLiteral("the bank ROM");
            break;
        case AreaKind::Io:
            area = german ? QStringLiteral("ein Register") : QStringLiteral("a register");
            break;
        default:
            area = german ? QStringLiteral("nichts") : QStringLiteral("nothing");
            break;
        }
        // The sentence has five places for four arguments: arg() replaces both occurrences of %1
        // with the model's name.
        text = (german ? QStringLiteral("Der Code l\u00e4sst sich nicht in den Speicher des PC-%1 "
                                        "laden: Bei %2 liegt %3. Setzen Sie ORG auf eine Adresse "
                                        "im RAM (beim PC-%1 ab %4).")
                       : QStringLiteral("The code cannot be loaded into the memory of the PC-%1: "
                                        "at %2 there is %3. Set ORG to an address in RAM (on the "
                                        "PC-%1 from %4)."))
                   .arg(QString::fromLatin1(map.id.data(), map.id.size()))
                   .arg(hex4(problem.address))
                   .arg(area)
                   .arg(hex4(map.codeStart));
    }
    form_.setStatusHint(text);
    window_->setStatus(text);
    // The window holds the model chooser, which may be the way out.
    window_->show();
    form_.prompter().message(text, fromCp1252(form_.state().Texts.ErrorCaption),
                             Prompter::Icon::Error, Prompter::Buttons::Ok);
}

// The gate in front of each executing command. It refuses during a run, since prepare() would
// replace the machine the slices work on.
bool DebuggerCommands::ready() {
    if (running_) {
        return false;
    }
    applyTexts();
    return !needsPrepare() || prepare();
}

// Copies the registers and the whole memory before a command executes, so the window has a state
// to compare the result with. The copy is needed because the simulator changes its memory in
// place.
void DebuggerCommands::takeBaseline() {
    MachineBaseline baseline;
    baseline.cpu = simulator_->cpu();
    const auto memory = simulator_->memory();
    baseline.memory.assign(memory.begin(), memory.end());
    window_->setBaseline(std::move(baseline));
}

// Rebuilds the simulator's breakpoints from the marked editor lines. Clearing first is what makes
// a removed mark disappear from the machine too.
void DebuggerCommands::applyBreakpoints() {
    if (!simulator_ || dirty_) {
        return; // applied after the next assembly, from the lines
    }
    simulator_->clearBreakpoints();
    std::vector<std::uint16_t> addresses;
    for (const int line : marks_->breakpointLines()) {
        if (const auto address = sourceMap_.addressOf(static_cast<std::size_t>(line))) {
            simulator_->setBreakpoint(*address, true);
            addresses.push_back(*address);
        } else {
            // A line without code (a comment, an EQU) cannot stop a run.
            marks_->removeBreakpoint(line);
        }
    }
    window_->setBreakpoints(std::move(addresses));
}

void DebuggerCommands::Debuggerfenster1Click() {
    applyTexts();
    if (!simulator_) {
        window_->setStatus(text("Noch nichts geladen: Einzelschritt, Ausf\u00fchren oder "
                                "Zur\u00fccksetzen \u00fcbersetzt das Programm im Editor.",
                                "Nothing loaded yet: single step, run or reset assembles the "
                                "program in the editor."));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// An empty job has no target, so only a stop reported by the simulator, a pause or the used-up
// budget ends it.
void DebuggerCommands::Ausfuehren1Click() {
    if (!ready()) {
        return;
    }
    startRun(RunJob{});
}

// Only leaves a request; the next slice picks it up before it executes anything.
void DebuggerCommands::Anhalten1Click() {
    if (running_) {
        pauseRequested_ = true;
    }
}

void DebuggerCommands::Einzelschritt1Click() {
    if (!ready()) {
        return;
    }
    takeBaseline();
    finish(simulator_->step());
}

// Steps over the instruction at PC. A call becomes a job with a target address and a stack
// condition; the rest is left to the simulator's stepOver.
void DebuggerCommands::Prozedurschritt1Click() {
    if (!ready()) {
        return;
    }
    const CpuState& cpu = simulator_->cpu();
    const std::uint8_t opcode = simulator_->peek(cpu.pc);
    // CALL and CAL run live, in slices, until they are back after the call
    // with the stack as before (a recursive call passes the same address
    // deeper down). Everything else is one step as the simulator takes it.
    if (opcode == 0x78 || opcode >= 0xE0) {
        const DecodedInstruction call = decodeInstruction(simulator_->memory(), cpu.pc);
        RunJob job;
        // The target is the address behind the call: at &2000 with a length of 3 it is &2003. The
        // cast wraps at the end of memory, so &FFFE with length 3 gives &0001.
        job.target = static_cast<std::uint16_t>(cpu.pc + call.length);
        job.targetR = cpu.r;
        startRun(job);
        return;
    }
    // Runs to its end inside this handler, without slices, which is why it gets the smaller
    // kStepOverBudget.
    takeBaseline();
    finish(simulator_->stepOver(kStepOverBudget));
}

// ready() has to come first: only after it does the source map belong to the text the caret stands
// in. Lines count from 0 inside and from 1 in the message.
void DebuggerCommands::BiszurSchreibmarke1Click() {
    if (!ready()) {
        return;
    }
    const int line = form_.memo()->textCursor().blockNumber();
    const auto address = sourceMap_.addressOf(static_cast<std::size_t>(line));
    if (!address) {
        const QString note = text("Zeile %1 erzeugt keinen Code; dort kann das Programm nicht "
                                  "anhalten.",
                                  "Line %1 makes no code; the program cannot stop there.")
                                 .arg(line + 1);
        form_.setStatusHint(note);
        window_->setStatus(note);
        return;
    }
    RunJob job;
    job.target = *address;
    startRun(job);
}

// Needs no assembled program and works during a run as well, because slices and clicks take turns
// in the event loop.
void DebuggerCommands::Haltepunkt1Click() {
    const int line = form_.memo()->textCursor().blockNumber();
    const bool on = marks_->toggleBreakpoint(line);
    // Only an up-to-date source map can tell that a line has no code. With changed text the mark
    // stays for now and applyBreakpoints() checks it after the next assembly.
    if (on && simulator_ && !dirty_ && !sourceMap_.addressOf(static_cast<std::size_t>(line))) {
        marks_->removeBreakpoint(line);
        form_.setStatusHint(text("Zeile %1 erzeugt keinen Code; dort kann kein Haltepunkt stehen.",
                                 "Line %1 makes no code; no breakpoint can stand there.")
                                .arg(line + 1));
        return;
    }
    applyBreakpoints();
    refreshWindow();
}

// Assembles and loads in any case, even when nothing has changed, and leaves the CPU at the start
// address without executing anything. stopped() is emitted only if that succeeded.
void DebuggerCommands::Zuruecksetzen1Click() {
    // A run is dropped without finish(), so no stop is reported for it. The timer must be off
    // before prepare() exchanges the machine.
    if (running_) {
        running_ = false;
        runTimer_.stop();
        updateActions();
    }
    applyTexts();
    if (!prepare()) {
        return;
    }
    takeBaseline();
    const QString note =
        text("Geladen: %1 Bytes ab %2 im PC-%3, bereit.", "Loaded: %1 bytes at %2 in the PC-%3, "
                                                          "ready.")
            .arg(assembler_.CodeBuffer().size())
            .arg(hex4(assembler_.StartAddress()))
            .arg(QString::fromLatin1(simulator_->map().id.data(), simulator_->map().id.size()));
    showStopped(note, true);
    emit stopped();
}

// Sets up a run and returns before the first instruction executes; the caller learns of the end
// through stopped(). The line mark is taken away because PC keeps moving meanwhile.
void DebuggerCommands::startRun(RunJob job) {
    takeBaseline();
    job.budgetLeft = runBudget_;
    job.first = true;
    job_ = job;
    // Each run begins with the configured slice again, not with the size the previous run had
    // adapted to.
    slice_ = sliceSteps_;
    running_ = true;
    pauseRequested_ = false;
    updateActions();
    marks_->setCurrentLine(std::nullopt);
    const QString note = text("L\u00e4uft \u2026", "Running \u2026");
    window_->setStatus(note);
    form_.setStatusHint(note);
    sinceRefresh_.start();
    runTimer_.start();
}

// Executes one slice and then decides between ending the run and starting the timer again. The
// simulator is touched only between events, so commands and repaints see it at an instruction
// boundary.
void DebuggerCommands::runSlice() {
    if (!running_) {
        return;
    }
    // Makes a stop reason from the current PC and step count for the ends that are decided here
    // and not by the simulator.
    const auto here = [this](StopKind kind) {
        StopReason stop;
        stop.kind = kind;
        stop.pc = simulator_->cpu().pc;
        stop.steps = simulator_->steps();
        return stop;
    };
    if (pauseRequested_) {
        finish(here(StopKind::Paused));
        return;
    }
    // Each slice is a run of its own. A run passes a breakpoint at its first
    // instruction, but it looks for breakpoints before it looks at its step
    // budget, so a slice never ends just before a breakpoint it did not report.
    const CpuState& cpu = simulator_->cpu();
    QElapsedTimer clock;
    clock.start();
    const std::uint64_t before = simulator_->steps();
    // The last slice is cut to what remains: with 300,000 steps left and a slice of 1,000,000 it
    // gets 300,000.
    const std::uint64_t steps = std::min(slice_, job_.budgetLeft);
    StopReason stop;
    if (job_.target && !job_.first && cpu.pc == *job_.target) {
        // Back at the address deeper down a recursion: leave it before looking again.
        stop = simulator_->step();
    } else {
        stop = job_.target ? simulator_->runTo(*job_.target, steps) : simulator_->run(steps);
    }
    job_.first = false;
    // The budget is unsigned; the minimum keeps it at 0 where a plain subtraction could wrap to a
    // huge number.
    job_.budgetLeft -= std::min(job_.budgetLeft, simulator_->steps() - before);
    // Without targetR reaching the address is enough. For a stepped-over call made at R = &40,
    // arriving with R = &3C is still inside a deeper call and the run continues; &40 or above ends
    // it.
    if (stop.kind == StopKind::Reached && (!job_.targetR || cpu.r >= *job_.targetR)) {
        // A stepped-over call says so as a step does.
        if (job_.targetR) {
            stop.kind = StopKind::Stepped;
        }
        finish(stop);
        return;
    }
    // These three end only the slice; a breakpoint or a returned program, for example, ends the
    // whole run.
    const bool goesOn = stop.kind == StopKind::Reached || stop.kind == StopKind::Stepped ||
                        stop.kind == StopKind::StepLimit;
    if (!goesOn) {
        finish(stop);
        return;
    }
    // A slice's own step limit says nothing about the run, so the final StepLimit is reported only
    // here, when the job's budget is gone.
    if (job_.budgetLeft == 0) {
        finish(here(StopKind::StepLimit));
        return;
    }
    // About 25 ms of simulation per slice keeps the window answering.
    const qint64 took = std::max<qint64>(1, clock.nsecsElapsed() / 1000);
    slice_ = std::clamp<std::uint64_t>(slice_ * 25'000 / static_cast<std::uint64_t>(took), 10'000,
                                       20'000'000);
    if (sinceRefresh_.elapsed() >= 100) {
        sinceRefresh_.restart();
        refreshWindow();
    }
    // Returning to the event loop between slices is what lets a click on Pause arrive at all.
    runTimer_.start();
}

// Common end of steps and runs. The state is settled before stopped() goes out, so a receiver
// finds running() false and lastStop() current and may start the next command.
void DebuggerCommands::finish(const StopReason& stop) {
    running_ = false;
    pauseRequested_ = false;
    runTimer_.stop();
    lastStop_ = stop;
    updateActions();
    showStopped(fromCp1252(stopText(stop, simulator_->map(), form_.germanTexts())), true);
    emit stopped();
}

// Shows a resting machine: note, marked line, optionally the caret, and the refreshed window,
// which is opened if it was closed.
void DebuggerCommands::showStopped(const QString& note, bool moveCaret) {
    form_.setStatusHint(note);
    window_->setStatus(note);
    std::optional<int> line;
    // If the text was edited during the run, the old line numbers may be off; no line is marked
    // then and the caret stays where the user is typing.
    if (!dirty_) {
        if (const auto at = sourceMap_.lineOf(simulator_->cpu().pc)) {
            line = static_cast<int>(*at);
        }
    }
    marks_->setCurrentLine(line);
    if (line && moveCaret) {
        MemoPositions(*form_.memo()).moveCaretToLine(*line, *form_.memo());
    }
    if (!window_->isVisible()) {
        window_->show();
    }
    refreshWindow();
}

void DebuggerCommands::refreshWindow() {
    window_->refresh();
}

// Stops the timer without finish(), so neither a message nor stopped() comes while the program
// closes.
void DebuggerCommands::shutDown() {
    running_ = false;
    runTimer_.stop();
    window_->close();
}

} // namespace kx
