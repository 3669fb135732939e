#pragma once

#include "sim/cpu_state.h"
#include "sim/machine_map.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QTableWidget;
class QToolBar;

namespace kx {

class Simulator;
class TLcdView;

// What the machine looked like when the last command began, so the window
// can point out what that command changed.
struct MachineBaseline {
    CpuState cpu;
    std::vector<std::uint8_t> memory; // 64 KB, or empty when there was nothing before
};

// The debugger window: the CPU's registers and flags, the internal RAM with
// the names of the cells that are registers or ports, a memory view that
// follows DP, X, Y or a typed address, the instructions around the program
// counter and the display as the memory describes it. Values changed by the
// last command are drawn in red.
class TDebugger : public QWidget {
    Q_OBJECT

public:
    explicit TDebugger(QWidget* parent = nullptr);

    // The machine to show (none: nothing is loaded yet). The window keeps the
    // pointer until it is given another one.
    void setSimulator(const Simulator* simulator);
    void setBaseline(MachineBaseline baseline);
    // Addresses that carry a breakpoint, marked in the instruction list.
    void setBreakpoints(std::vector<std::uint16_t> addresses);
    // Where instructions of the program begin (the code of each source line),
    // so the list can show the instructions before the program counter.
    void setInstructionStarts(std::vector<std::uint16_t> addresses);
    // The line under the display: why the machine stopped, or a note.
    void setStatus(const QString& text);
    QString status() const;
    // Redraws everything from the simulator.
    void refresh();

    // The window's own texts in German or English.
    void setGerman(bool german);
    // The commands for the window's tool bar, whose short-cuts then work
    // while the window is active too.
    void setCommands(const QList<QAction*>& actions);

    // The model chooser shows only when the main window's model is one the
    // simulator does not know; `mainModel` names it ("E500"), empty hides it.
    void offerModelChoice(const QString& mainModel);
    SimModel chosenModel() const;

    // How many instructions the list shows before and after the program counter.
    static constexpr int kLinesBefore = 6;
    static constexpr int kLinesAfter = 12;
    static constexpr int kMemoryRows = 8;

signals:
    // The user chose another model in the chooser.
    void modelChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildRegisters(QWidget* parent, QGridLayout* grid);
    void showRegisters();
    void showInternalRam();
    void showMemory();
    void showDisassembly();
    void showDisplay();
    // The start of the memory view and the address it follows, from the chooser.
    std::optional<std::uint16_t> followedAddress() const;
    bool changedByte(std::uint16_t address) const;

    const Simulator* simulator_ = nullptr;
    MachineBaseline baseline_;
    std::vector<std::uint16_t> breakpoints_;
    std::vector<std::uint16_t> starts_;
    bool german_ = true;
    bool placed_ = false;

    QToolBar* tools_ = nullptr;
    QLabel* modelLabel_ = nullptr;
    QComboBox* modelChooser_ = nullptr;
    QString mainModel_;
    std::map<QString, QLabel*> registers_;
    std::map<QString, QLabel*> registerNames_;
    QLabel* steps_ = nullptr;
    QLabel* cycles_ = nullptr;
    QLabel* ramTitle_ = nullptr;
    QTableWidget* ram_ = nullptr;
    QLabel* memoryTitle_ = nullptr;
    QComboBox* memorySource_ = nullptr;
    QTableWidget* memory_ = nullptr;
    QLabel* disassemblyTitle_ = nullptr;
    QListWidget* disassembly_ = nullptr;
    TLcdView* lcd_ = nullptr;
    QLabel* lcdNote_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace kx
