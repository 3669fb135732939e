#pragma once

#include "assembler/assembler.h"
#include "sim/machine_map.h"
#include "sim/source_map.h"
#include "sim/stop_reason.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace kx {

class EditorMarks;
class Simulator;
class TDebugger;
class Workbench;

// The "Si&mulator" menu: the editor's program assembled, loaded into the
// simulated memory of a model and run, stepped or run to the caret, with
// breakpoints on source lines and the debugger window showing the machine.
// Runs go in slices on a timer, so the program stays live and a run can be
// stopped; the line the program stands at is marked in the editor.
class DebuggerCommands : public QObject {
    Q_OBJECT

public:
    explicit DebuggerCommands(Workbench& form);
    ~DebuggerCommands() override;

    // Adds the entries, with their short-cuts, to `menu`.
    void addEntries(QMenu* menu);
    TDebugger* window() const { return window_; }

    void Debuggerfenster1Click();
    void Ausfuehren1Click();
    void Anhalten1Click();
    void Einzelschritt1Click();
    void Prozedurschritt1Click();
    void BiszurSchreibmarke1Click();
    void Haltepunkt1Click();
    void Zuruecksetzen1Click();

    bool running() const { return running_; }
    // The machine of the last assembly; none before the first.
    const Simulator* simulator() const { return simulator_.get(); }
    const std::optional<StopReason>& lastStop() const { return lastStop_; }
    // Editor lines (from 0) that carry a breakpoint.
    std::vector<int> breakpointLines() const;

    // Steps one "Ausführen" may take before it stops, and the steps of the
    // first slice (later slices adapt to take about 25 ms each).
    void setRunBudget(std::uint64_t steps) { runBudget_ = steps; }
    void setSliceSteps(std::uint64_t steps) { sliceSteps_ = steps; }
    static constexpr std::uint64_t kDefaultRunBudget = 200'000'000;
    static constexpr std::uint64_t kStepOverBudget = 20'000'000;

    // Ends a run and closes the window (the program is closing).
    void shutDown();

signals:
    // A command has come to its end: a step, a finished or stopped run.
    void stopped();

private:
    struct RunJob {
        std::optional<std::uint16_t> target; // run until PC reaches it
        std::optional<std::uint8_t> targetR; // ... with the stack pointer back at this value
        std::uint64_t budgetLeft = 0;
        bool first = true;
    };

    void applyTexts();
    void updateActions();
    // The model to simulate: the main window's when the simulator knows it,
    // else the one chosen in the window.
    SimModel currentModel();
    bool needsPrepare();
    // Assembles the editor, loads the code at its start address and resets
    // the CPU there; false (with the reason shown) when that fails.
    bool prepare();
    // prepare() when the text, the model or a finished run asks for it.
    bool ready();
    void takeBaseline();
    void applyBreakpoints();
    void startRun(RunJob job);
    void runSlice();
    void finish(const StopReason& stop);
    void showStopped(const QString& text, bool moveCaret);
    void refreshWindow();
    void reportLoadProblem(struct LoadProblem problem);
    QString text(const char* german, const char* english) const;

    Workbench& form_;
    TDebugger* window_ = nullptr;
    EditorMarks* marks_ = nullptr;
    kx::Assembler assembler_;
    SourceMap sourceMap_;
    std::unique_ptr<Simulator> simulator_;
    std::optional<StopReason> lastStop_;
    bool dirty_ = true; // the editor changed since the last assembly
    bool running_ = false;
    bool pauseRequested_ = false;
    RunJob job_;
    QTimer runTimer_;
    QElapsedTimer sinceRefresh_;
    std::uint64_t runBudget_ = kDefaultRunBudget;
    std::uint64_t sliceSteps_ = 1'000'000;
    std::uint64_t slice_ = 1'000'000;
    QList<QAction*> actions_; // in menu order; nullptr marks a separator
};

} // namespace kx
