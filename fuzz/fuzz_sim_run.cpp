// Runs arbitrary bytes as a machine-code program: loaded at &8000 on the
// PC-1360, started as a CALL from BASIC would start it, run for at most
// 100,000 instructions. Whatever the bytes do, the run must end with a stop
// that agrees with the CPU state, the pointers must stay seven bits wide and
// the cells past the 96 bytes of internal RAM must never be written.

#include "sim/decode.h"
#include "sim/simulator.h"
#include "sim/stop_reason.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::uint64_t kBudget = 100000;

void checkState(const kx::Simulator& sim, const kx::StopReason& stop) {
    const kx::CpuState& cpu = sim.cpu();
    check(stop.steps == sim.steps());
    check(cpu.pc == stop.pc);
    check(cpu.p < 0x80 && cpu.q < 0x80 && cpu.r < 0x80);
    for (std::size_t i = kx::kInternalRamSize; i < cpu.ram.size(); ++i) {
        check(cpu.ram[i] == 0);
    }
    check(!kx::stopText(stop, sim.map(), false).empty());
    check(!kx::stopText(stop, sim.map(), true).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // &8000..&FFFF holds 32 KB.
    if (size > 0x8000) {
        return 0;
    }
    kx::Simulator sim(kx::SimModel::PC1360);
    check(!sim.load(0x8000, std::span<const std::uint8_t>(data, size)).has_value());
    sim.reset(0x8000);

    const kx::StopReason stop = sim.run(kBudget);
    check(stop.steps <= kBudget);
    checkState(sim, stop);

    // The debugger goes on from wherever the run stopped.
    const std::uint64_t before = sim.steps();
    const kx::StopReason over = sim.stepOver(1000);
    check(over.steps >= before && over.steps <= before + 1000);
    checkState(sim, over);
    const kx::StopReason single = sim.step();
    check(single.steps <= over.steps + 1);
    checkState(sim, single);

    // Every byte of the program decodes as the start of an instruction.
    std::optional<std::uint8_t> count;
    for (std::size_t i = 0; i < size; ++i) {
        const auto address = static_cast<std::uint16_t>(0x8000 + i);
        const kx::DecodedInstruction d = kx::decodeInstruction(sim.memory(), address, count);
        check(d.address == address && d.length >= 1 && !d.text.empty());
        count =
            d.opcode == 0x7A ? std::optional<std::uint8_t>(sim.peek(address + 1)) : std::nullopt;
    }
    return 0;
}
