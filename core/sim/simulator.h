#pragma once

#include "sim/cpu_state.h"
#include "sim/machine_map.h"
#include "sim/stop_reason.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kx {

// Why bytes could not be placed into the simulated memory.
struct LoadProblem {
    std::uint16_t address = 0; // the first byte that does not fit
    AreaKind kind = AreaKind::Unmapped;
    bool beyondEnd = false; // the bytes run past &FFFF
};

// What the machine's outputs look like: the values last sent with
// OUTA/OUTB/OUTF/OUTC and the ROM bank last selected.
struct PortOutputs {
    std::uint8_t ia = 0;
    std::uint8_t ib = 0;
    std::uint8_t fo = 0;
    std::uint8_t c = 0x01; // BASIC leaves the display on when it calls machine code
    std::uint8_t bank = 0;
};

// An SC61860 running a program in the memory of one model. Nothing of the
// ROMs is present: entering a ROM routine stops the run unless the routine
// is one of the few modelled ones (see RomBehaviour).
class Simulator {
public:
    explicit Simulator(SimModel model = SimModel::PC1360);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const MachineMap& map() const { return *map_; }

    // Places bytes into RAM or display RAM (ROM, registers and unmapped
    // addresses refuse them). Nothing is written when anything is refused.
    std::optional<LoadProblem> load(std::uint16_t address, std::span<const std::uint8_t> bytes);

    // The CPU as a CALL from BASIC leaves it: internal RAM, flags, DP and
    // the hidden register zero, P = Q = 0, R = 5Ch (empty stack), PC = entry.
    // Memory, breakpoints and port outputs other than C are kept; the step
    // and cycle counters start again.
    void reset(std::uint16_t entry);

    // Runs until a stop. A breakpoint on the instruction at PC when the run
    // starts does not stop it, so "run" continues from a breakpoint.
    StopReason run(std::uint64_t maxSteps);
    // Executes one instruction (a modelled ROM routine counts as one).
    StopReason step();
    // Like step, but a CALL, CAL or a table call runs until it has come
    // back to the instruction after it with the stack as before.
    StopReason stepOver(std::uint64_t maxSteps);
    // Runs until PC reaches `address` (or another stop comes first).
    StopReason runTo(std::uint16_t address, std::uint64_t maxSteps);
    // Asks a run in another thread to stop at the next instruction.
    void requestPause() { pause_.store(true, std::memory_order_relaxed); }

    void setBreakpoint(std::uint16_t address, bool on);
    bool hasBreakpoint(std::uint16_t address) const { return breakpoints_[address]; }
    void clearBreakpoints() { breakpoints_.reset(); }

    CpuState& cpu() { return cpu_; }
    const CpuState& cpu() const { return cpu_; }
    const PortOutputs& ports() const { return ports_; }
    bool displayOn() const { return (ports_.c & 0x01) != 0; }

    // The 64 KB as the program sees them; absent ROM reads as 0 here.
    std::span<const std::uint8_t, 65536> memory() const { return *memory_; }
    std::uint8_t peek(std::uint16_t address) const { return (*memory_)[address]; }
    // Changes a byte of RAM or display RAM from outside the program (the
    // debugger's memory view); false for any other area.
    bool poke(std::uint16_t address, std::uint8_t value);

    // Every address of memory (RAM, display RAM or a register) the program
    // wrote since the last reset; faulting instructions leave no mark.
    const std::bitset<65536>& writtenAddresses() const { return written_; }

    std::uint64_t steps() const { return steps_; }
    // Cycles of the instructions whose count the sources give (NOPW, NOPT,
    // WAIT), and how many executed instructions had no known count.
    std::uint64_t knownCycles() const { return knownCycles_; }
    std::uint64_t uncountedSteps() const { return uncountedSteps_; }
    std::uint16_t previousPc() const { return previousPc_; }

private:
    struct Engine;
    friend struct Engine;

    const MachineMap* map_;
    std::unique_ptr<std::array<std::uint8_t, 65536>> memory_;
    std::array<AreaKind, 256> pageKind_{}; // Unmapped also for pages shared by several areas
    CpuState cpu_;
    PortOutputs ports_;
    std::bitset<65536> breakpoints_;
    std::bitset<65536> written_;
    std::atomic<bool> pause_{false};
    std::uint8_t startR_ = kPortIA;
    std::uint64_t steps_ = 0;
    std::uint64_t knownCycles_ = 0;
    std::uint64_t uncountedSteps_ = 0;
    std::uint16_t previousPc_ = 0;
};

} // namespace kx
