// The run loop: what stops a run before, instead of and after an instruction.

#include "sim/decode.h"
#include "sim/sim_engine.h"
#include "sim/sim_machine.h"

#include <array>

namespace kx {
namespace {

// Opcodes whose behaviour the sources leave unknown or contradict each other
// on: running them would pass a guess off as the machine's behaviour.
constexpr std::array<bool, 256> unsureOpcodes() {
    std::array<bool, 256> table{};
    for (const int op : {0x16, 0x17, 0x2E, 0x33, 0x36, 0x3C, 0x3D, 0x3E, 0x3F, 0x4F, 0x5C,
                         0x5E, 0x68, 0x6A, 0x6C, 0x6D, 0x6E, 0x6F, 0x72, 0x73, 0x76, 0x77,
                         0x7B, 0xC6, 0xCD, 0xCF, 0xD3, 0xD7, 0xD9, 0xDC, 0xDE}) {
        table[static_cast<std::size_t>(op)] = true;
    }
    return table;
}
constexpr std::array<bool, 256> kUnsure = unsureOpcodes();

constexpr std::uint8_t kRtn = 0x37;

// What an instruction may change outside memory and internal RAM, kept so a
// faulting instruction can be taken back.
struct Registers {
    std::uint16_t pc, dp;
    std::uint8_t p, q, r, h;
    bool carry, zero;
    PortOutputs ports;
};

} // namespace

bool isUnsureOpcode(std::uint8_t opcode) {
    return kUnsure[opcode];
}

// Each pass of the loop first looks for a reason to stop, then handles one modelled ROM routine or
// one RAM instruction. Steps are counted through finished(), so whatever stops before that call
// leaves the counters as they were.
StopReason Simulator::Engine::run(Simulator& sim, std::uint64_t maxSteps, RunMode mode,
                                  std::uint16_t target, std::uint8_t targetR) {
    CpuState& c = sim.cpu_;
    const MachineMap& map = *sim.map_;
    Machine machine(c, sim.ports_, *sim.memory_, sim.pageKind_, map, sim.written_);
    std::uint64_t budget = maxSteps;
    bool first = true;

    auto stop = [&](StopKind kind, std::uint16_t address = 0, std::uint8_t opcode = 0) {
        return StopReason{kind, c.pc, address, opcode, sim.steps_, sim.previousPc_, false};
    };
    auto finished = [&](std::uint16_t from, bool counted) {
        sim.previousPc_ = from;
        ++sim.steps_;
        if (!counted) {
            ++sim.uncountedSteps_;
        }
        --budget;
    };
    // At an RTN, or at the end of a modelled ROM routine: a return with R as
    // it was at the start goes back to whoever started the program; one that
    // would take more than the program pushed cannot be followed.
    auto returnCheck = [&]() -> std::optional<StopKind> {
        // Equality has to be tested first, since it would also satisfy the next condition. With a
        // start value of 5Ch, R = 5Ch is the final return, 5Bh is unbalanced because two bytes
        // would reach 5Dh, and 5Ah is an ordinary inner return.
        if (c.r == sim.startR_) {
            return StopKind::Returned;
        }
        if (c.r + 2 > sim.startR_) {
            return StopKind::StackUnbalanced;
        }
        return std::nullopt;
    };

    for (;;) {
        if (!first) {
            // These tests come before the budget test, so a single step with a budget of 1 ends as
            // Stepped and not as StepLimit.
            if (mode == RunMode::Step ||
                (mode == RunMode::StepOver && c.pc == target && c.r >= targetR)) {
                return stop(StopKind::Stepped);
            }
            if (mode == RunMode::RunTo && c.pc == target) {
                return stop(StopKind::Reached);
            }
            if (sim.breakpoints_[c.pc]) {
                return stop(StopKind::Breakpoint);
            }
        }
        // The request is used up here, so the next run is not stopped by it again. One that is
        // already pending when a run starts stops it before its first instruction.
        if (sim.pause_.load(std::memory_order_relaxed)) {
            sim.pause_.store(false, std::memory_order_relaxed);
            return stop(StopKind::Paused);
        }
        if (budget == 0) {
            return stop(StopKind::StepLimit);
        }
        first = false;
        const std::uint16_t pc = c.pc;

        // A page that is RAM throughout needs no lookup. On a shared page the byte's own area
        // decides, and a RAM byte there goes on to be executed below.
        if (sim.pageKind_[pc >> 8] != AreaKind::Ram) {
            const AreaKind kind = areaAt(map, pc).kind;
            if (kind == AreaKind::CpuRom || kind == AreaKind::BankRom) {
                const RomEntry* entry = romEntryAt(map, pc);
                if (!entry || entry->behaviour == RomBehaviour::NotModelled) {
                    return stop(StopKind::RomCall, pc);
                }
                // Checked before the routine takes effect, so an unbalanced stack stops with
                // ports, flags and counters unchanged.
                const auto end = returnCheck();
                if (end == StopKind::StackUnbalanced) {
                    return stop(*end, pc);
                }
                switch (entry->behaviour) {
                case RomBehaviour::DisplayOff:
                case RomBehaviour::DisplayOn:
                    c.ram[kPortC] = entry->behaviour == RomBehaviour::DisplayOn ? 1 : 0;
                    sim.ports_.c = c.ram[kPortC];
                    break;
                case RomBehaviour::KeyNone:
                    c.carry = false;
                    break;
                case RomBehaviour::NotModelled:
                    break;
                }
                finished(pc, false);
                if (end == StopKind::Returned) {
                    return stop(StopKind::Returned);
                }
                // The routine's own RTN.
                c.pc = static_cast<std::uint16_t>(c.ram[c.r + 1] << 8 | c.ram[c.r]);
                // The return address lay low byte first at R and R + 1, so dropping it moves R up
                // by two, for example from 5Ah to 5Ch. The loop then starts over, and a breakpoint
                // or target at the return address takes effect.
                c.r = static_cast<std::uint8_t>(c.r + 2);
                continue;
            }
            if (kind != AreaKind::Ram) {
                return stop(StopKind::NotExecutable, pc);
            }
        }

        const std::uint8_t op = (*sim.memory_)[pc];
        if (kUnsure[op]) {
            return stop(StopKind::UnsureOpcode, pc, op);
        }
        // The final RTN is counted as a step but not executed: PC stays on it and R keeps its
        // start value. An unbalanced one is not counted, and an inner one runs like any other
        // instruction.
        if (op == kRtn) {
            if (const auto end = returnCheck()) {
                if (end == StopKind::Returned) {
                    finished(pc, false);
                }
                return stop(*end, pc);
            }
        }

        const Registers before{c.pc, c.dp, c.p, c.q, c.r, c.h, c.carry, c.zero, sim.ports_};
        machine.begin();
        machine.execute(op);
        // The registers must be back before stop() is called, because it reads PC from the CPU;
        // the reason then names the faulting instruction. The step is not counted.
        if (machine.fault) {
            machine.undo();
            c.pc = before.pc;
            c.dp = before.dp;
            c.p = before.p;
            c.q = before.q;
            c.r = before.r;
            c.h = before.h;
            c.carry = before.carry;
            c.zero = before.zero;
            sim.ports_ = before.ports;
            StopReason reason = stop(*machine.fault, machine.faultAddress, op);
            reason.stack = machine.faultOnStack;
            return reason;
        }
        machine.markWritten();
        sim.knownCycles_ += machine.cycles;
        // A cycle count of 0 means unknown: NOPW adds its 2 to the known cycles, while a 0 adds
        // nothing and raises the uncounted steps instead.
        finished(pc, machine.cycles != 0);
        // Unlike a fault, this stop keeps the instruction's effects and its step. Its address is
        // passed separately because PC may already have moved on.
        if (machine.after) {
            return stop(*machine.after, pc);
        }
    }
}

} // namespace kx
