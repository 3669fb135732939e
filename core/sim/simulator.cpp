/*
 * Sets up the 64 KB memory and CPU state of one simulated machine and starts its runs. Program
 * bytes come in through load, which checks their addresses against the model's map; reset then
 * puts the CPU at the entry address. The four ways of running differ only in the mode, target and
 * step budget they hand to Engine::run.
 */
#include "sim/simulator.h"

#include "sim/decode.h"
#include "sim/sim_engine.h"

namespace kx {
namespace {

bool holdsData(AreaKind kind) {
    return kind == AreaKind::Ram || kind == AreaKind::Display;
}

} // namespace

Simulator::Simulator(SimModel model)
    : map_(&machineMap(model)), memory_(std::make_unique<std::array<std::uint8_t, 65536>>()) {
    memory_->fill(0);
    // A page gets a kind only when one area covers all of it; the others
    // (the single-byte registers, area edges) are looked up byte by byte.
    for (std::size_t page = 0; page < 256; ++page) {
        const auto first = static_cast<std::uint16_t>(page << 8);
        const MemoryArea area = areaAt(*map_, first);
        const bool whole = area.first <= first && area.last >= first + 0xFF;
        pageKind_[page] = whole ? area.kind : AreaKind::Unmapped;
    }
}

Simulator::~Simulator() = default;

std::optional<LoadProblem> Simulator::load(std::uint16_t address,
                                           std::span<const std::uint8_t> bytes) {
    // Checked first so that the 16-bit cast in the loop below cannot wrap: 16 bytes at FFF0h end
    // exactly at FFFFh and pass, 17 are refused.
    if (address + bytes.size() > 0x10000) {
        return LoadProblem{static_cast<std::uint16_t>(0xFFFF), AreaKind::Unmapped, true};
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto at = static_cast<std::uint16_t>(address + k);
        const AreaKind kind = areaAt(*map_, at).kind;
        if (!holdsData(kind)) {
            return LoadProblem{at, kind, false};
        }
    }
    std::copy(bytes.begin(), bytes.end(), memory_->begin() + address);
    return std::nullopt;
}

void Simulator::reset(std::uint16_t entry) {
    cpu_ = CpuState{};
    cpu_.pc = entry;
    // Engine::run compares R with this value to recognise the program's final RTN, so it is taken
    // after cpu_ has been renewed.
    startR_ = cpu_.r;
    ports_.c = PortOutputs{}.c;
    steps_ = 0;
    written_.reset();
    knownCycles_ = 0;
    uncountedSteps_ = 0;
    previousPc_ = entry;
    pause_.store(false, std::memory_order_relaxed);
}

StopReason Simulator::run(std::uint64_t maxSteps) {
    return Engine::run(*this, maxSteps, RunMode::Run, 0, 0);
}

StopReason Simulator::step() {
    return Engine::run(*this, 1, RunMode::Step, 0, 0);
}

StopReason Simulator::stepOver(std::uint64_t maxSteps) {
    const std::uint8_t opcode = (*memory_)[cpu_.pc];
    const bool call = opcode == 0x78 || opcode >= 0xE0;
    if (!call || pageKind_[cpu_.pc >> 8] != AreaKind::Ram) {
        return step();
    }
    // CALL is three bytes long and CAL two, so a CALL at 2000h is over at 2003h. R goes along
    // because the stack grows downwards: a nested pass through that address has a lower R and does
    // not end the run.
    const auto next = static_cast<std::uint16_t>(cpu_.pc + (opcode == 0x78 ? 3 : 2));
    return Engine::run(*this, maxSteps, RunMode::StepOver, next, cpu_.r);
}

StopReason Simulator::runTo(std::uint16_t address, std::uint64_t maxSteps) {
    return Engine::run(*this, maxSteps, RunMode::RunTo, address, 0);
}

void Simulator::setBreakpoint(std::uint16_t address, bool on) {
    breakpoints_[address] = on;
}

bool Simulator::poke(std::uint16_t address, std::uint8_t value) {
    if (!holdsData(areaAt(*map_, address).kind)) {
        return false;
    }
    (*memory_)[address] = value;
    return true;
}

} // namespace kx
