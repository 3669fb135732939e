// The SC61860 opcodes one group at a time: each case loads a few program
// bytes, sets only the cells that matter, executes (one instruction, a few,
// or up to the final RTN) and compares the whole CPU and memory with what the
// instruction is known to do. Every cell that a case does not name must come
// out as it went in, so an instruction that touches too much fails as well.

#include "sim/cpu_state.h"
#include "sim/machine_map.h"
#include "sim/simulator.h"
#include "sim/stop_reason.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace kx {
namespace {

// An internal RAM address with its byte. The same pair serves both sides of a case: in `before` it
// is written into the live CPU, in `after` into the copy that holds the expected result. The
// address indexes `cpu.ram` directly, with no range check, so a row must stay below the size of
// internal RAM; 5Fh is the highest cell the tables name.
struct Cell {
    std::uint8_t at = 0; // internal RAM address
    std::uint8_t value = 0;
};

// The counterpart of Cell for the 64 KB address space. Bytes in `before` go through
// `Simulator::poke`, which must accept them; bytes in `after` go straight into a copy of the
// memory array. An address in an Io area is useless in `after`, because the comparison skips those
// areas.
struct Byte {
    std::uint16_t at = 0; // memory address
    std::uint8_t value = 0;
};

// Before: what is set up. After: what must have changed (everything else
// must be as before).
struct State {
    // Applied in list order before X, Y and the other registers, so a later entry for the same
    // cell wins, and `x` or `y` wins over cells listed here that hold the same pair.
    std::vector<Cell> ram{};
    std::vector<Byte> mem{};
    // X and Y are pairs of internal RAM cells on the SC61860, which is why expectSameCpu has no
    // line for them: a wrong X shows up there as a wrong RAM cell.
    std::optional<std::uint16_t> x{};
    std::optional<std::uint16_t> y{};
    std::optional<std::uint8_t> p{};
    std::optional<std::uint8_t> q{};
    std::optional<std::uint8_t> r{};
    std::optional<std::uint16_t> dp{};
    std::optional<bool> c{}; // before: none runs the case with C = 0 and C = 1
    std::optional<bool> z{}; // the same for Z
    std::optional<std::uint8_t> h{};
    std::optional<std::uint16_t> pc{}; // after only: none means the next instruction
    // After only: the port outputs.
    std::optional<std::uint8_t> ia{};
    std::optional<std::uint8_t> ib{};
    std::optional<std::uint8_t> fo{};
    std::optional<std::uint8_t> portC{};
    std::optional<std::uint8_t> bank{};
};

// One table row. It is a plain aggregate filled with designated initializers, so a row lists only
// the fields it needs, and they have to come in the order of declaration: `steps` after `after`,
// `at` after `steps`. Fields left out keep the defaults below, which describe a single instruction
// at &8000 with no cycle count.
struct Case {
    // Not owned. A name that is built at run time must stay alive until runCase returns, so the
    // tests that generate their cases hold it in a local string.
    const char* name = "";
    std::vector<std::uint8_t> code{};
    State before{};
    State after{};
    // A positive number means exactly that many instructions, each of which must end as Stepped.
    // With 0 the case has to give `after.pc`, because the end of the code is then no useful guess
    // for where the program stops.
    int steps = 1; // 0: run until the program returns to its caller
    // Load address and start address in one. Cases that jump backward move it up so that the
    // target still lies above &8000: a LOOP at &8100 with distance 10h goes to &80F1.
    std::uint16_t at = 0x8000;
    // Leaving this empty is a statement too: for a stepped case runCase then expects zero known
    // cycles and all steps reported as uncounted.
    std::optional<std::uint64_t> cycles{}; // known cycles, when the instruction has a count
};

// Internal RAM is not left at zero: a wrong cell read then shows as a wrong value.
std::uint8_t pattern(std::size_t i) {
    // The factor is odd, so no two of the first 256 indexes share a value, and the cast keeps the
    // low eight bits. Cells 0, 1 and 2 get 17h, 52h and 8Dh; cell 5 gives 13Eh, cut to 3Eh. One
    // cell, 2Bh, does come out as zero.
    return static_cast<std::uint8_t>(i * 0x3B + 0x17);
}

// Taking `unsigned` matters for byte arguments: a `std::uint8_t` sent to the stream directly would
// print as a character. There is no padding, so 05h reads as "5".
std::string hex(unsigned value) {
    std::ostringstream out;
    out << std::hex << std::uppercase << value;
    return out.str();
}

// Turns an optional flag into the list of start values to try. A case that fixes neither C nor Z
// therefore runs four times, one that fixes a single flag runs twice, and one that fixes both runs
// once. This is how an instruction that wrongly reads or changes a flag is caught without extra
// rows.
std::vector<bool> flagValues(std::optional<bool> given) {
    if (given) {
        return {*given};
    }
    return {false, true};
}

// Used twice by runCase: on the live CPU with `before`, and on a copy of it with `after`. Fields
// without a value are left alone, which gives the rule that unnamed state must not change. `pc`,
// `mem` and the port fields are not handled here; runCase deals with them itself.
void applyCells(CpuState& cpu, const State& s) {
    for (const Cell& cell : s.ram) {
        cpu.ram[cell.at] = cell.value;
    }
    if (s.x) {
        cpu.setX(*s.x);
    }
    if (s.y) {
        cpu.setY(*s.y);
    }
    if (s.p) {
        cpu.p = *s.p;
    }
    if (s.q) {
        cpu.q = *s.q;
    }
    if (s.r) {
        cpu.r = *s.r;
    }
    if (s.dp) {
        cpu.dp = *s.dp;
    }
    if (s.c) {
        cpu.carry = *s.c;
    }
    if (s.z) {
        cpu.zero = *s.z;
    }
    if (s.h) {
        cpu.h = *s.h;
    }
}

// Compares field by field with EXPECT, not ASSERT, so one failing instruction reports all its
// wrong registers and cells together. A new field in CpuState needs a line here, otherwise a
// change to it goes unnoticed.
void expectSameCpu(const CpuState& got, const CpuState& want) {
    for (std::size_t i = 0; i < got.ram.size(); ++i) {
        // The unary plus promotes the byte to int, so a failure prints a number instead of a
        // character. The same trick is used for P, Q, R and H below.
        EXPECT_EQ(+got.ram[i], +want.ram[i])
            << "internal RAM " << hex(static_cast<unsigned>(i)) << "h";
    }
    EXPECT_EQ(got.pc, want.pc) << "PC &" << hex(got.pc) << ", expected &" << hex(want.pc);
    EXPECT_EQ(got.dp, want.dp) << "DP &" << hex(got.dp) << ", expected &" << hex(want.dp);
    EXPECT_EQ(+got.p, +want.p) << "P";
    EXPECT_EQ(+got.q, +want.q) << "Q";
    EXPECT_EQ(+got.r, +want.r) << "R";
    EXPECT_EQ(got.carry, want.carry) << "C";
    EXPECT_EQ(got.zero, want.zero) << "Z";
    EXPECT_EQ(+got.h, +want.h) << "H";
}

// The addresses whose bytes differ, at most a few, for a readable failure.
std::string memoryDifferences(std::span<const std::uint8_t, 65536> got,
                              const std::vector<std::uint8_t>& want, const MachineMap& map) {
    std::string out;
    // Counts the differences met so far, not the bytes compared.
    int shown = 0;
    // The index has to be wider than 16 bits: `want` holds 65536 bytes, and a 16-bit counter would
    // wrap from FFFFh to 0 and loop forever.
    for (std::size_t a = 0; a < want.size(); ++a) {
        const auto address = static_cast<std::uint16_t>(a);
        // Latches are write-only; what the memory array shows there is not the program's view.
        if (areaAt(map, address).kind == AreaKind::Io) {
            // The effect of a write to such an address is checked through `sim.ports()` instead,
            // as in the bank select case, which expects `bank` to change and names no memory byte.
            continue;
        }
        // The counter moves only when the bytes differ, since `&&` stops at the first false
        // operand. Differences past the eighth are dropped from the text, but the string is no
        // longer empty by then, and the caller tests only for emptiness, so the case still fails.
        if (got[a] != want[a] && shown++ < 8) {
            out += " &" + hex(address) + "=" + hex(got[a]) + " (expected " + hex(want[a]) + ")";
        }
    }
    return out;
}

// Runs one row once per combination of start flags. Each pass sets up a simulator, copies its CPU,
// memory and ports as the expected state, edits those copies with `after`, executes, and compares.
// The ASSERT macros return from this function alone: a failed one drops the remaining flag
// combinations of this case, while the caller goes on with the next row.
void runCase(const Case& c) {
    SCOPED_TRACE(c.name);
    // A table declared longer than its rows would run empty cases.
    ASSERT_FALSE(c.code.empty());
    // Fixed flags give a list of one value, so the same two loops serve both the fixed and the
    // free cases.
    for (const bool carry : flagValues(c.before.c)) {
        for (const bool zero : flagValues(c.before.z)) {
            SCOPED_TRACE("C=" + std::to_string(carry) + " Z=" + std::to_string(zero));
            // A new simulator for each pass, so memory, port latches and counters changed by one
            // flag combination cannot leak into the next.
            Simulator sim(SimModel::PC1360);
            // The result of `load` is an optional that holds a value on failure, hence the
            // inverted test.
            ASSERT_FALSE(sim.load(c.at, c.code).has_value());
            // Has to come before any cell is set: reset clears internal RAM and the registers, as
            // the reset test below confirms, and would wipe out the pattern and `before`. It also
            // leaves R at 5Ch, the start value that the stack cases count on.
            sim.reset(c.at);
            // A reference into the simulator, not a copy. Later writes through it set up the
            // machine, and after the run it shows the actual result.
            CpuState& cpu = sim.cpu();
            for (std::size_t i = 0; i < kInternalRamSize; ++i) {
                // Fills all cells first so that the cells named in `before` can then overwrite
                // their own entries.
                cpu.ram[i] = pattern(i);
            }
            applyCells(cpu, c.before);
            // Needed for the cases that leave a flag free, since applyCells skips those. Where the
            // flag is given, this writes the same value again.
            cpu.carry = carry;
            cpu.zero = zero;
            for (const Byte& b : c.before.mem) {
                // Done after the load, so a `before` byte inside the program would replace code.
                // The ASSERT makes a refused address visible at once instead of as a puzzling
                // wrong result later.
                ASSERT_TRUE(sim.poke(b.at, b.value)) << "&" << hex(b.at);
            }

            // This copy must be taken after the whole setup and before the first instruction.
            // Taken earlier it would miss part of `before`; taken later it would already contain
            // the result it is meant to check.
            CpuState want = cpu;
            applyCells(want, c.after);
            if (c.steps == 0) {
                // Without this, the fallback on the next line would take the end of the code as
                // the stop address. For the "CALL and RTN" row that is &8007, while the program
                // ends at the RTN at &8003.
                ASSERT_TRUE(c.after.pc.has_value()) << "a run case names the final RTN";
            }
            // The default covers straight-line code: a two-byte instruction at &8000 must leave PC
            // at &8002, the nine bytes of the PUSH and POP sequence at &8009. Jumps, calls and
            // returns name their own target.
            want.pc = c.after.pc.value_or(static_cast<std::uint16_t>(c.at + c.code.size()));
            // A full copy of the 64 KB, made before execution. It is what catches a store to the
            // wrong address, since only the bytes named in `after.mem` may differ from it.
            std::vector<std::uint8_t> wantMemory(sim.memory().begin(), sim.memory().end());
            for (const Byte& b : c.after.mem) {
                wantMemory[b.at] = b.value;
            }
            // Starts from the ports as they are after reset, so an output that the case does not
            // name must keep that value. The `value_or` lines replace only the outputs that
            // `after` gives.
            PortOutputs wantPorts = sim.ports();
            wantPorts.ia = c.after.ia.value_or(wantPorts.ia);
            wantPorts.ib = c.after.ib.value_or(wantPorts.ib);
            wantPorts.fo = c.after.fo.value_or(wantPorts.fo);
            wantPorts.c = c.after.portC.value_or(wantPorts.c);
            wantPorts.bank = c.after.bank.value_or(wantPorts.bank);

            if (c.steps == 0) {
                // Ends at the RTN that would return to the caller, and leaves the CPU on it: the
                // expected PC is the address of that RTN, and the cases with `steps = 0` expect R
                // as it was at the start.
                const StopReason stop = sim.run(10000);
                ASSERT_EQ(stop.kind, StopKind::Returned) << stopText(stop, sim.map(), false);
                EXPECT_EQ(stop.pc, want.pc);
            } else {
                // Counts from 1 because `stop.steps` is the running total since the reset: 1 after
                // the first step, 2 after the second.
                for (int n = 1; n <= c.steps; ++n) {
                    const StopReason stop = sim.step();
                    ASSERT_EQ(stop.kind, StopKind::Stepped) << stopText(stop, sim.map(), false);
                    // Along with the PC check below, this ties the returned StopReason to the
                    // state of the simulator, so the two cannot drift apart unseen.
                    EXPECT_EQ(stop.steps, static_cast<std::uint64_t>(n));
                    EXPECT_EQ(stop.pc, cpu.pc);
                }
                EXPECT_EQ(sim.steps(), static_cast<std::uint64_t>(c.steps));
            }
            // Three situations: a case with a count must be covered by it completely, a stepped
            // case without one must report all its steps as uncounted, and a run to the final RTN
            // without a count is not checked for cycles at all.
            if (c.cycles) {
                EXPECT_EQ(sim.knownCycles(), *c.cycles);
                EXPECT_EQ(sim.uncountedSteps(), 0u);
            } else if (c.steps > 0) {
                EXPECT_EQ(sim.knownCycles(), 0u);
                EXPECT_EQ(sim.uncountedSteps(), static_cast<std::uint64_t>(c.steps));
            }

            expectSameCpu(cpu, want);
            // Memory is compared as one string so that a failure shows the addresses concerned,
            // not two 64 KB arrays.
            const std::string diff = memoryDifferences(sim.memory(), wantMemory, sim.map());
            EXPECT_TRUE(diff.empty()) << "memory:" << diff;
            EXPECT_EQ(sim.ports().ia, wantPorts.ia) << "port IA";
            EXPECT_EQ(sim.ports().ib, wantPorts.ib) << "port IB";
            EXPECT_EQ(sim.ports().fo, wantPorts.fo) << "port FO";
            EXPECT_EQ(sim.ports().c, wantPorts.c) << "port C";
            EXPECT_EQ(sim.ports().bank, wantPorts.bank) << "bank";
        }
    }
}

// The size is deduced from the table. A table declared too short for its rows does not compile;
// one declared too long is padded with default cases, whose empty code trips the first ASSERT in
// runCase. Adding a row therefore means raising the number in the declaration.
template <std::size_t N> void runCases(const std::array<Case, N>& cases) {
    for (const Case& c : cases) {
        runCase(c);
    }
}

// These five are internal RAM addresses, not values: they stand in the first field of a Cell, and
// once as the value of P, in the case that lets ADM work on a register cell.
constexpr std::uint8_t I = kRegI;
constexpr std::uint8_t J = kRegJ;
constexpr std::uint8_t A = kRegA;
constexpr std::uint8_t B = kRegB;
constexpr std::uint8_t K = kRegK;

// ------------------------------------------------------------------ loads

TEST(SimOpcode, Loads) {
    // No row names a flag, so each runs under all four combinations and shows that C and Z
    // survive. Two masks can be read from the numbers: LIP C5h leaves 45h, as bit 7 is dropped,
    // and the one-byte LP carries its operand in the opcode, so A5h sets P to 25h and BFh sets it
    // to 3Fh.
    const std::array<Case, 14> cases = {{
        {.name = "LII", .code = {0x00, 0x5A}, .after = {.ram = {{I, 0x5A}}}},
        {.name = "LIJ", .code = {0x01, 0xA5}, .after = {.ram = {{J, 0xA5}}}},
        // A load of zero leaves Z alone: loads are no arithmetic.
        {.name = "LIA 0", .code = {0x02, 0x00}, .after = {.ram = {{A, 0x00}}}},
        {.name = "LIB", .code = {0x03, 0xFF}, .after = {.ram = {{B, 0xFF}}}},
        {.name = "LIDP high byte first", .code = {0x10, 0x12, 0x34}, .after = {.dp = 0x1234}},
        {.name = "LIDL keeps the high byte",
         .code = {0x11, 0x56},
         .before = {.dp = 0x9AFF},
         .after = {.dp = 0x9A56}},
        {.name = "LIP", .code = {0x12, 0x3F}, .after = {.p = 0x3F}},
        {.name = "LIP 5Fh", .code = {0x12, 0x5F}, .after = {.p = 0x5F}},
        {.name = "LIP keeps seven bits", .code = {0x12, 0xC5}, .after = {.p = 0x45}},
        {.name = "LIQ", .code = {0x13, 0x2A}, .after = {.q = 0x2A}},
        {.name = "LP 00h", .code = {0x80}, .before = {.p = 0x33}, .after = {.p = 0x00}},
        {.name = "LP 0Bh", .code = {0x8B}, .after = {.p = 0x0B}},
        {.name = "LP 25h", .code = {0xA5}, .after = {.p = 0x25}},
        {.name = "LP 3Fh", .code = {0xBF}, .after = {.p = 0x3F}},
    }};
    runCases(cases);
}

// ------------------------------------------------- X and Y with DP and Q

TEST(SimOpcode, PointerSteps) {
    // The 16-bit steps leave three traces: the register pair, a copy of the new value in DP, and Q
    // at 05h for X or 07h for Y. The register moves before memory is touched: IXL with X = 8FFFh
    // loads from &9000, and DYS with Y = 9001h stores there too. A step made after the access
    // would use the neighbouring byte and fail. P counts in seven bits, so 7Fh and 00h are
    // neighbours.
    const std::array<Case, 16> cases = {{
        {.name = "IX carries into the high byte",
         .code = {0x04},
         .before = {.x = 0x12FF},
         .after = {.x = 0x1300, .q = 0x05, .dp = 0x1300}},
        {.name = "IX wraps at 16 bits",
         .code = {0x04},
         .before = {.x = 0xFFFF},
         .after = {.x = 0x0000, .q = 0x05, .dp = 0x0000}},
        {.name = "DX borrows from the high byte",
         .code = {0x05},
         .before = {.x = 0x1300},
         .after = {.x = 0x12FF, .q = 0x05, .dp = 0x12FF}},
        {.name = "DX wraps at 16 bits",
         .code = {0x05},
         .before = {.x = 0x0000},
         .after = {.x = 0xFFFF, .q = 0x05, .dp = 0xFFFF}},
        {.name = "IY",
         .code = {0x06},
         .before = {.y = 0x00FF},
         .after = {.y = 0x0100, .q = 0x07, .dp = 0x0100}},
        {.name = "DY wraps at 16 bits",
         .code = {0x07},
         .before = {.y = 0x0000},
         .after = {.y = 0xFFFF, .q = 0x07, .dp = 0xFFFF}},
        {.name = "IXL loads A from the new X",
         .code = {0x24},
         .before = {.mem = {{0x9000, 0x5A}}, .x = 0x8FFF},
         .after = {.ram = {{A, 0x5A}}, .x = 0x9000, .q = 0x05, .dp = 0x9000}},
        {.name = "DXL loads A from the new X",
         .code = {0x25},
         .before = {.mem = {{0x9000, 0xA5}}, .x = 0x9001},
         .after = {.ram = {{A, 0xA5}}, .x = 0x9000, .q = 0x05, .dp = 0x9000}},
        {.name = "IXL reads display RAM",
         .code = {0x24},
         .before = {.mem = {{0x2800, 0x81}}, .x = 0x27FF},
         .after = {.ram = {{A, 0x81}}, .x = 0x2800, .q = 0x05, .dp = 0x2800}},
        {.name = "IYS stores A at the new Y",
         .code = {0x26},
         .before = {.ram = {{A, 0x3C}}, .y = 0x8FFF},
         .after = {.mem = {{0x9000, 0x3C}}, .y = 0x9000, .q = 0x07, .dp = 0x9000}},
        {.name = "DYS stores A at the new Y",
         .code = {0x27},
         .before = {.ram = {{A, 0xC3}}, .y = 0x9001},
         .after = {.mem = {{0x9000, 0xC3}}, .y = 0x9000, .q = 0x07, .dp = 0x9000}},
        {.name = "IYS carries into the high byte",
         .code = {0x26},
         .before = {.ram = {{A, 0x77}}, .y = 0x90FF},
         .after = {.mem = {{0x9100, 0x77}}, .y = 0x9100, .q = 0x07, .dp = 0x9100}},
        {.name = "INCP", .code = {0x50}, .before = {.p = 0x30}, .after = {.p = 0x31}},
        {.name = "DECP", .code = {0x51}, .before = {.p = 0x30}, .after = {.p = 0x2F}},
        {.name = "DECP wraps at seven bits",
         .code = {0x51},
         .before = {.p = 0x00},
         .after = {.p = 0x7F}},
        {.name = "INCP wraps at seven bits",
         .code = {0x50},
         .before = {.p = 0x7F},
         .after = {.p = 0x00}},
    }};
    runCases(cases);
}

// ------------------------------------------- block moves inside internal RAM

TEST(SimOpcode, InternalBlockMoves) {
    const std::array<Case, 6> cases = {{
        {.name = "MVW copies I+1 bytes upward",
         .code = {0x08},
         .before = {.ram = {{I, 2}, {0x30, 0x11}, {0x31, 0x22}, {0x32, 0x33}},
                    .p = 0x20,
                    .q = 0x30},
         .after = {.ram = {{0x20, 0x11}, {0x21, 0x22}, {0x22, 0x33}}, .p = 0x23, .q = 0x33}},
        {.name = "MVW with I = 0 copies one byte",
         .code = {0x08},
         .before = {.ram = {{I, 0}, {0x40, 0x99}}, .p = 0x10, .q = 0x40},
         .after = {.ram = {{0x10, 0x99}}, .p = 0x11, .q = 0x41}},
        {.name = "EXW swaps I+1 bytes",
         .code = {0x09},
         .before = {.ram = {{I, 1}, {0x20, 0xAA}, {0x21, 0xBB}, {0x30, 0x11}, {0x31, 0x22}},
                    .p = 0x20,
                    .q = 0x30},
         .after = {.ram = {{0x20, 0x11}, {0x21, 0x22}, {0x30, 0xAA}, {0x31, 0xBB}},
                   .p = 0x22,
                   .q = 0x32}},
        {.name = "MVB counts with J",
         .code = {0x0A},
         .before = {.ram = {{I, 5}, {J, 1}, {0x18, 0x12}, {0x19, 0x34}}, .p = 0x10, .q = 0x18},
         .after = {.ram = {{0x10, 0x12}, {0x11, 0x34}}, .p = 0x12, .q = 0x1A}},
        {.name = "EXB counts with J",
         .code = {0x0B},
         .before = {.ram = {{I, 5},
                            {J, 2},
                            {0x20, 0x01},
                            {0x21, 0x02},
                            {0x22, 0x03},
                            {0x28, 0x0A},
                            {0x29, 0x0B},
                            {0x2A, 0x0C}},
                    .p = 0x20,
                    .q = 0x28},
         .after = {.ram = {{0x20, 0x0A},
                           {0x21, 0x0B},
                           {0x22, 0x0C},
                           {0x28, 0x01},
                           {0x29, 0x02},
                           {0x2A, 0x03}},
                   .p = 0x23,
                   .q = 0x2B}},
        {.name = "FILM fills I+1 bytes with A",
         .code = {0x1E},
         .before = {.ram = {{I, 3}, {A, 0x5A}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x5A}, {0x31, 0x5A}, {0x32, 0x5A}, {0x33, 0x5A}}, .p = 0x34}},
    }};
    runCases(cases);
}

// ------------------------------------------- block moves to and from memory

TEST(SimOpcode, ExternalBlockMoves) {
    // P and DP end differently here. P stops one past the last byte, DP on the last byte itself,
    // as it steps only between bytes: three bytes from &9000 leave P at 23h but DP at 9002h, and a
    // single byte leaves DP where it was. FILD moves DP alone. DATA takes its address from the
    // cells A (low) and B (high), and the row expects those cells and DP unchanged.
    const std::array<Case, 7> cases = {{
        {.name = "MVWD copies memory into internal RAM",
         .code = {0x18},
         .before = {.ram = {{I, 2}},
                    .mem = {{0x9000, 0x01}, {0x9001, 0x02}, {0x9002, 0x03}},
                    .p = 0x20,
                    .dp = 0x9000},
         .after = {.ram = {{0x20, 0x01}, {0x21, 0x02}, {0x22, 0x03}}, .p = 0x23, .dp = 0x9002}},
        {.name = "EXWD swaps internal RAM and memory",
         .code = {0x19},
         .before = {.ram = {{I, 1}, {0x20, 0xAA}, {0x21, 0xBB}},
                    .mem = {{0x9000, 0x11}, {0x9001, 0x22}},
                    .p = 0x20,
                    .dp = 0x9000},
         .after = {.ram = {{0x20, 0x11}, {0x21, 0x22}},
                   .mem = {{0x9000, 0xAA}, {0x9001, 0xBB}},
                   .p = 0x22,
                   .dp = 0x9001}},
        {.name = "MVBD with J = 0 leaves DP",
         .code = {0x1A},
         .before = {.ram = {{I, 7}, {J, 0}}, .mem = {{0xA000, 0x42}}, .p = 0x10, .dp = 0xA000},
         .after = {.ram = {{0x10, 0x42}}, .p = 0x11, .dp = 0xA000}},
        {.name = "EXBD counts with J",
         .code = {0x1B},
         .before = {.ram = {{I, 0}, {J, 2}, {0x10, 0x01}, {0x11, 0x02}, {0x12, 0x03}},
                    .mem = {{0x2800, 0xF0}, {0x2801, 0xF1}, {0x2802, 0xF2}},
                    .p = 0x10,
                    .dp = 0x2800},
         .after = {.ram = {{0x10, 0xF0}, {0x11, 0xF1}, {0x12, 0xF2}},
                   .mem = {{0x2800, 0x01}, {0x2801, 0x02}, {0x2802, 0x03}},
                   .p = 0x13,
                   .dp = 0x2802}},
        {.name = "FILD fills I+1 bytes, P untouched",
         .code = {0x1F},
         .before = {.ram = {{I, 4}, {A, 0xFF}}, .p = 0x21, .dp = 0x9000},
         .after = {.mem = {{0x9000, 0xFF},
                           {0x9001, 0xFF},
                           {0x9002, 0xFF},
                           {0x9003, 0xFF},
                           {0x9004, 0xFF}},
                   .dp = 0x9004}},
        {.name = "FILD into display RAM",
         .code = {0x1F},
         .before = {.ram = {{I, 0}, {A, 0x81}}, .dp = 0x2800},
         .after = {.mem = {{0x2800, 0x81}}, .dp = 0x2800}},
        {.name = "DATA reads I+1 bytes at BA, BA kept",
         .code = {0x35},
         .before = {.ram = {{I, 2}, {A, 0x00}, {B, 0x90}},
                    .mem = {{0x9000, 0x0A}, {0x9001, 0x0B}, {0x9002, 0x0C}},
                    .p = 0x30},
         .after = {.ram = {{0x30, 0x0A}, {0x31, 0x0B}, {0x32, 0x0C}}, .p = 0x33}},
    }};
    runCases(cases);
}

// ------------------------------------------------------- nibble shifts

TEST(SimOpcode, NibbleShifts) {
    // The two directions start at opposite ends. SRW begins at the lowest address and walks up: 12
    // 34 56 becomes 01 23 45, with a zero nibble entering on the left and the 6 lost. SLW begins
    // at the highest address and walks down: the same bytes become 23 45 60, and P ends one below
    // the block, at 2Fh. The flags are not named, so they must stay.
    const std::array<Case, 4> cases = {{
        {.name = "SRW moves nibbles toward higher addresses",
         .code = {0x1C},
         .before = {.ram = {{I, 2}, {0x30, 0x12}, {0x31, 0x34}, {0x32, 0x56}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x01}, {0x31, 0x23}, {0x32, 0x45}}, .p = 0x33}},
        {.name = "SRW of one byte",
         .code = {0x1C},
         .before = {.ram = {{I, 0}, {0x20, 0xAB}}, .p = 0x20},
         .after = {.ram = {{0x20, 0x0A}}, .p = 0x21}},
        {.name = "SLW moves nibbles toward lower addresses",
         .code = {0x1D},
         .before = {.ram = {{I, 2}, {0x30, 0x12}, {0x31, 0x34}, {0x32, 0x56}}, .p = 0x32},
         .after = {.ram = {{0x30, 0x23}, {0x31, 0x45}, {0x32, 0x60}}, .p = 0x2F}},
        {.name = "SLW of one byte",
         .code = {0x1D},
         .before = {.ram = {{I, 0}, {0x20, 0xAB}}, .p = 0x20},
         .after = {.ram = {{0x20, 0xB0}}, .p = 0x1F}},
    }};
    runCases(cases);
}

// ------------------------------------------------- BCD: ADN, SBN, ADW, SBW

TEST(SimOpcode, DecimalArithmetic) {
    // Numbers lie with the most significant byte at the lowest address, so P starts at the last
    // byte and walks down: 12 99 plus 01 gives 00 with a carry, then 13. P drops by I + 1, from
    // 31h to 2Fh for two bytes, while Q in ADW and SBW drops by I + 2, from 41h to 3Eh. Z
    // describes the whole number, not the last byte handled. C is free at the start because a
    // carry left from before must not enter the sum.
    const std::array<Case, 15> cases = {{
        {.name = "ADN carries into the next byte down",
         .code = {0x0C},
         .before = {.ram = {{I, 1}, {A, 0x01}, {0x30, 0x12}, {0x31, 0x99}}, .p = 0x31},
         .after = {.ram = {{0x30, 0x13}, {0x31, 0x00}}, .p = 0x2F, .c = false, .z = false}},
        {.name = "ADN carry out of the top byte",
         .code = {0x0C},
         .before = {.ram = {{I, 1}, {A, 0x01}, {0x30, 0x99}, {0x31, 0x99}}, .p = 0x31},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x00}}, .p = 0x2F, .c = true, .z = true}},
        {.name = "ADN two digits without carry",
         .code = {0x0C},
         .before = {.ram = {{I, 0}, {A, 0x38}, {0x30, 0x45}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x83}}, .p = 0x2F, .c = false, .z = false}},
        {.name = "ADN decimal digit carry",
         .code = {0x0C},
         .before = {.ram = {{I, 2}, {A, 0x50}, {0x30, 0x00}, {0x31, 0x00}, {0x32, 0x50}},
                    .p = 0x32},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x01}, {0x32, 0x00}},
                   .p = 0x2F,
                   .c = false,
                   .z = false}},
        {.name = "SBN borrows from the next byte down",
         .code = {0x0D},
         .before = {.ram = {{I, 1}, {A, 0x01}, {0x30, 0x13}, {0x31, 0x00}}, .p = 0x31},
         .after = {.ram = {{0x30, 0x12}, {0x31, 0x99}}, .p = 0x2F, .c = false, .z = false}},
        {.name = "SBN borrow out of the top byte",
         .code = {0x0D},
         .before = {.ram = {{I, 1}, {A, 0x01}, {0x30, 0x00}, {0x31, 0x00}}, .p = 0x31},
         .after = {.ram = {{0x30, 0x99}, {0x31, 0x99}}, .p = 0x2F, .c = true, .z = false}},
        {.name = "SBN to zero over two bytes",
         .code = {0x0D},
         .before = {.ram = {{I, 1}, {A, 0x05}, {0x30, 0x00}, {0x31, 0x05}}, .p = 0x31},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x00}}, .p = 0x2F, .c = false, .z = true}},
        {.name = "SBN to zero",
         .code = {0x0D},
         .before = {.ram = {{I, 0}, {A, 0x42}, {0x30, 0x42}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .p = 0x2F, .c = false, .z = true}},
        {.name = "ADW adds two numbers",
         .code = {0x0E},
         .before = {.ram = {{I, 1}, {0x30, 0x12}, {0x31, 0x34}, {0x40, 0x56}, {0x41, 0x78}},
                    .p = 0x31,
                    .q = 0x41},
         .after =
             {.ram = {{0x30, 0x69}, {0x31, 0x12}}, .p = 0x2F, .q = 0x3E, .c = false, .z = false}},
        {.name = "ADW carry out, zero result",
         .code = {0x0E},
         .before = {.ram = {{I, 0}, {0x30, 0x50}, {0x40, 0x50}}, .p = 0x30, .q = 0x40},
         .after = {.ram = {{0x30, 0x00}}, .p = 0x2F, .q = 0x3E, .c = true, .z = true}},
        {.name = "ADW carry through three bytes",
         .code = {0x0E},
         .before = {.ram = {{I, 2},
                            {0x30, 0x00},
                            {0x31, 0x99},
                            {0x32, 0x99},
                            {0x40, 0x00},
                            {0x41, 0x00},
                            {0x42, 0x01}},
                    .p = 0x32,
                    .q = 0x42},
         .after = {.ram = {{0x30, 0x01}, {0x31, 0x00}, {0x32, 0x00}},
                   .p = 0x2F,
                   .q = 0x3E,
                   .c = false,
                   .z = false}},
        {.name = "SBW subtracts",
         .code = {0x0F},
         .before = {.ram = {{I, 1}, {0x30, 0x10}, {0x31, 0x00}, {0x40, 0x00}, {0x41, 0x01}},
                    .p = 0x31,
                    .q = 0x41},
         .after =
             {.ram = {{0x30, 0x09}, {0x31, 0x99}}, .p = 0x2F, .q = 0x3E, .c = false, .z = false}},
        {.name = "SBW borrow through three bytes",
         .code = {0x0F},
         .before = {.ram = {{I, 2},
                            {0x30, 0x01},
                            {0x31, 0x00},
                            {0x32, 0x00},
                            {0x40, 0x00},
                            {0x41, 0x00},
                            {0x42, 0x01}},
                    .p = 0x32,
                    .q = 0x42},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x99}, {0x32, 0x99}},
                   .p = 0x2F,
                   .q = 0x3E,
                   .c = false,
                   .z = false}},
        {.name = "SBW borrow out",
         .code = {0x0F},
         .before = {.ram = {{I, 1}, {0x30, 0x00}, {0x31, 0x00}, {0x40, 0x00}, {0x41, 0x01}},
                    .p = 0x31,
                    .q = 0x41},
         .after =
             {.ram = {{0x30, 0x99}, {0x31, 0x99}}, .p = 0x2F, .q = 0x3E, .c = true, .z = false}},
        {.name = "SBW of equal numbers",
         .code = {0x0F},
         .before = {.ram = {{I, 1}, {0x30, 0x42}, {0x31, 0x42}, {0x40, 0x42}, {0x41, 0x42}},
                    .p = 0x31,
                    .q = 0x41},
         .after =
             {.ram = {{0x30, 0x00}, {0x31, 0x00}}, .p = 0x2F, .q = 0x3E, .c = false, .z = true}},
    }};
    runCases(cases);
}

// ------------------------------------------------------------ ADB, SBB

TEST(SimOpcode, SixteenBitArithmetic) {
    // Here the low byte comes first, the reverse of the decimal group: the number at P = 30h has
    // its low byte in 30h and its high byte in 31h, and P ends on the high byte. A and B form the
    // other operand: F0CDh plus 1234h is 10301h, which stores 01 03 and sets C. In the row on Z,
    // 0080h plus 0080h gives 0100h, so a test of the low byte alone would wrongly report zero.
    const std::array<Case, 7> cases = {{
        {.name = "ADB carries from the low byte",
         .code = {0x14},
         .before = {.ram = {{A, 0x01}, {B, 0x00}, {0x30, 0xFF}, {0x31, 0x12}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x13}}, .p = 0x31, .c = false, .z = false}},
        {.name = "ADB carry out of bit 15, zero result",
         .code = {0x14},
         .before = {.ram = {{A, 0x00}, {B, 0x80}, {0x30, 0x00}, {0x31, 0x80}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x00}}, .p = 0x31, .c = true, .z = true}},
        {.name = "ADB: Z looks at all 16 bits",
         .code = {0x14},
         .before = {.ram = {{A, 0x80}, {B, 0x00}, {0x30, 0x80}, {0x31, 0x00}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x01}}, .p = 0x31, .c = false, .z = false}},
        {.name = "ADB high byte sum",
         .code = {0x14},
         .before = {.ram = {{A, 0xCD}, {B, 0xF0}, {0x30, 0x34}, {0x31, 0x12}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x01}, {0x31, 0x03}}, .p = 0x31, .c = true, .z = false}},
        {.name = "SBB borrows from the high byte",
         .code = {0x15},
         .before = {.ram = {{A, 0x01}, {B, 0x00}, {0x30, 0x00}, {0x31, 0x13}}, .p = 0x30},
         .after = {.ram = {{0x30, 0xFF}, {0x31, 0x12}}, .p = 0x31, .c = false, .z = false}},
        {.name = "SBB borrow out",
         .code = {0x15},
         .before = {.ram = {{A, 0x01}, {B, 0x00}, {0x30, 0x00}, {0x31, 0x00}}, .p = 0x30},
         .after = {.ram = {{0x30, 0xFF}, {0x31, 0xFF}}, .p = 0x31, .c = true, .z = false}},
        {.name = "SBB to zero",
         .code = {0x15},
         .before = {.ram = {{A, 0x34}, {B, 0x12}, {0x30, 0x34}, {0x31, 0x12}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}, {0x31, 0x00}}, .p = 0x31, .c = false, .z = true}},
    }};
    runCases(cases);
}

// ------------------------------------------------------- INC and DEC

TEST(SimOpcode, IncrementAndDecrement) {
    // One instruction of the group. All of them behave alike apart from the cell and the
    // direction, so the test combines this list with a list of values instead of spelling out each
    // case.
    struct Register {
        std::uint8_t opcode;
        // The cell that changes, and also the value that Q must hold afterwards.
        std::uint8_t address;
        // Selects which half of the value table applies to this opcode.
        bool increment;
        const char* name;
    };
    // The opcodes form two blocks of eight, 40h to 4Bh and C0h to CBh, with each decrement
    // directly after its increment.
    const std::array<Register, 16> registers = {{
        {0x40, 0x00, true, "INCI"},
        {0x41, 0x00, false, "DECI"},
        {0x42, 0x02, true, "INCA"},
        {0x43, 0x02, false, "DECA"},
        {0x48, 0x08, true, "INCK"},
        {0x49, 0x08, false, "DECK"},
        {0x4A, 0x0A, true, "INCM"},
        {0x4B, 0x0A, false, "DECM"},
        {0xC0, 0x01, true, "INCJ"},
        {0xC1, 0x01, false, "DECJ"},
        {0xC2, 0x03, true, "INCB"},
        {0xC3, 0x03, false, "DECB"},
        {0xC8, 0x09, true, "INCL"},
        {0xC9, 0x09, false, "DECL"},
        {0xCA, 0x0B, true, "INCN"},
        {0xCB, 0x0B, false, "DECN"},
    }};
    // One start value with its result and flags, valid for one direction only.
    struct Value {
        bool increment;
        std::uint8_t before;
        std::uint8_t after;
        // Set for a wrap in either direction: FFh to 00h when counting up, 00h to FFh when
        // counting down.
        bool carry;
        bool zero;
    };
    // Covers an ordinary step, the wrap, and the neighbours of zero. Counting 01h down gives Z
    // without C, counting 00h down gives C without Z, and counting FFh up gives both, so the two
    // flags cannot be mixed up unnoticed.
    const std::array<Value, 6> values = {{
        {true, 0x41, 0x42, false, false},
        {true, 0xFF, 0x00, true, true},
        {true, 0x00, 0x01, false, false},
        {false, 0x01, 0x00, false, true},
        {false, 0x00, 0xFF, true, false},
        {false, 0x80, 0x7F, false, false},
    }};
    for (const Register& reg : registers) {
        for (const Value& v : values) {
            // Pairs each opcode with the three values of its own direction: 16 opcodes make 48
            // cases, and each runs under four flag combinations.
            if (v.increment != reg.increment) {
                continue;
            }
            // Kept in a named string because Case stores only the pointer; the text has to outlive
            // the call to runCase below.
            const std::string name = std::string(reg.name) + " of " + hex(v.before);
            // Q starts at 33h, which is no register address in the table. After a reset it would
            // be 0, and then INCI and DECI, whose cell is 0, would pass even if they never wrote
            // Q.
            runCase({.name = name.c_str(),
                     .code = {reg.opcode},
                     .before = {.ram = {{reg.address, v.before}}, .q = 0x33},
                     .after = {.ram = {{reg.address, v.after}},
                               .q = reg.address,
                               .c = v.carry,
                               .z = v.zero}});
        }
    }
}

// ------------------------------------------ binary arithmetic on (P) and A

TEST(SimOpcode, BinaryArithmetic) {
    // ADM and SBM leave C free at the start and so must ignore it; ADCM and SBCM fix it and must
    // use it: 34h minus 12h gives 22h with SBM but 21h with SBCM and C set. The carry in can also
    // decide the outcome alone: FFh plus 00h overflows to 00h only when C is set. P is the same
    // afterwards in all rows, unlike in the decimal and 16-bit groups.
    const std::array<Case, 21> cases = {{
        {.name = "ADM",
         .code = {0x44},
         .before = {.ram = {{A, 0x34}, {0x30, 0x12}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x46}}, .c = false, .z = false}},
        {.name = "ADM carry, zero",
         .code = {0x44},
         .before = {.ram = {{A, 0x10}, {0x30, 0xF0}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .c = true, .z = true}},
        {.name = "ADM carry, not zero",
         .code = {0x44},
         .before = {.ram = {{A, 0x20}, {0x30, 0xF0}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x10}}, .c = true, .z = false}},
        {.name = "SBM",
         .code = {0x45},
         .before = {.ram = {{A, 0x12}, {0x30, 0x34}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x22}}, .c = false, .z = false}},
        {.name = "SBM zero",
         .code = {0x45},
         .before = {.ram = {{A, 0x12}, {0x30, 0x12}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .c = false, .z = true}},
        {.name = "SBM borrow",
         .code = {0x45},
         .before = {.ram = {{A, 0x20}, {0x30, 0x10}}, .p = 0x30},
         .after = {.ram = {{0x30, 0xF0}}, .c = true, .z = false}},
        {.name = "ADCM adds the carry",
         .code = {0xC4},
         .before = {.ram = {{A, 0x34}, {0x30, 0x12}}, .p = 0x30, .c = true},
         .after = {.ram = {{0x30, 0x47}}, .c = false, .z = false}},
        {.name = "ADCM carry in makes a carry out",
         .code = {0xC4},
         .before = {.ram = {{A, 0x00}, {0x30, 0xFF}}, .p = 0x30, .c = true},
         .after = {.ram = {{0x30, 0x00}}, .c = true, .z = true}},
        {.name = "ADCM without carry in",
         .code = {0xC4},
         .before = {.ram = {{A, 0x00}, {0x30, 0xFF}}, .p = 0x30, .c = false},
         .after = {.ram = {{0x30, 0xFF}}, .c = false, .z = false}},
        {.name = "SBCM subtracts the carry",
         .code = {0xC5},
         .before = {.ram = {{A, 0x12}, {0x30, 0x34}}, .p = 0x30, .c = true},
         .after = {.ram = {{0x30, 0x21}}, .c = false, .z = false}},
        {.name = "SBCM carry in makes a borrow",
         .code = {0xC5},
         .before = {.ram = {{A, 0x00}, {0x30, 0x00}}, .p = 0x30, .c = true},
         .after = {.ram = {{0x30, 0xFF}}, .c = true, .z = false}},
        {.name = "SBCM to zero",
         .code = {0xC5},
         .before = {.ram = {{A, 0x00}, {0x30, 0x01}}, .p = 0x30, .c = true},
         .after = {.ram = {{0x30, 0x00}}, .c = false, .z = true}},
        {.name = "ADIM carry, zero",
         .code = {0x70, 0x80},
         .before = {.ram = {{0x30, 0x80}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .c = true, .z = true}},
        {.name = "ADIM",
         .code = {0x70, 0x02},
         .before = {.ram = {{0x30, 0x01}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x03}}, .c = false, .z = false}},
        {.name = "SBIM borrow",
         .code = {0x71, 0x06},
         .before = {.ram = {{0x30, 0x05}}, .p = 0x30},
         .after = {.ram = {{0x30, 0xFF}}, .c = true, .z = false}},
        {.name = "SBIM zero",
         .code = {0x71, 0x05},
         .before = {.ram = {{0x30, 0x05}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .c = false, .z = true}},
        {.name = "ADIA carry",
         .code = {0x74, 0x03},
         .before = {.ram = {{A, 0xFE}}},
         .after = {.ram = {{A, 0x01}}, .c = true, .z = false}},
        {.name = "ADIA",
         .code = {0x74, 0x20},
         .before = {.ram = {{A, 0x10}}},
         .after = {.ram = {{A, 0x30}}, .c = false, .z = false}},
        {.name = "SBIA zero",
         .code = {0x75, 0x10},
         .before = {.ram = {{A, 0x10}}},
         .after = {.ram = {{A, 0x00}}, .c = false, .z = true}},
        {.name = "SBIA borrow",
         .code = {0x75, 0x01},
         .before = {.ram = {{A, 0x00}}},
         .after = {.ram = {{A, 0xFF}}, .c = true, .z = false}},
        {.name = "ADM on a register cell",
         .code = {0x44},
         .before = {.ram = {{A, 0x05}, {K, 0x07}}, .p = K},
         .after = {.ram = {{K, 0x0C}}, .c = false, .z = false}},
    }};
    runCases(cases);
}

// ------------------------------------------------ logic, tests, compares

TEST(SimOpcode, LogicTestsAndCompares) {
    // Logic and tests set Z only; the cases leave C free so both values are tried.
    const std::array<Case, 27> cases = {{
        {.name = "ANMA to zero",
         .code = {0x46},
         .before = {.ram = {{A, 0x0F}, {0x30, 0xF0}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .z = true}},
        {.name = "ANMA",
         .code = {0x46},
         .before = {.ram = {{A, 0x3F}, {0x30, 0xF3}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x33}}, .z = false}},
        {.name = "ORMA",
         .code = {0x47},
         .before = {.ram = {{A, 0x0F}, {0x30, 0xF0}}, .p = 0x30},
         .after = {.ram = {{0x30, 0xFF}}, .z = false}},
        {.name = "ORMA of zeros",
         .code = {0x47},
         .before = {.ram = {{A, 0x00}, {0x30, 0x00}}, .p = 0x30},
         .after = {.z = true}},
        {.name = "ANIM",
         .code = {0x60, 0xF0},
         .before = {.ram = {{0x30, 0x5A}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x50}}, .z = false}},
        {.name = "ANIM to zero",
         .code = {0x60, 0x05},
         .before = {.ram = {{0x30, 0x5A}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x00}}, .z = true}},
        {.name = "ORIM",
         .code = {0x61, 0x0A},
         .before = {.ram = {{0x30, 0x50}}, .p = 0x30},
         .after = {.ram = {{0x30, 0x5A}}, .z = false}},
        {.name = "ANIA",
         .code = {0x64, 0x0F},
         .before = {.ram = {{A, 0x5A}}},
         .after = {.ram = {{A, 0x0A}}, .z = false}},
        {.name = "ORIA of zeros",
         .code = {0x65, 0x00},
         .before = {.ram = {{A, 0x00}}},
         .after = {.z = true}},
        {.name = "ORIA",
         .code = {0x65, 0x81},
         .before = {.ram = {{A, 0x18}}},
         .after = {.ram = {{A, 0x99}}, .z = false}},
        {.name = "ANID",
         .code = {0xD4, 0xF0},
         .before = {.mem = {{0x9000, 0x5A}}, .dp = 0x9000},
         .after = {.mem = {{0x9000, 0x50}}, .z = false}},
        {.name = "ANID to zero",
         .code = {0xD4, 0x00},
         .before = {.mem = {{0x9000, 0x5A}}, .dp = 0x9000},
         .after = {.mem = {{0x9000, 0x00}}, .z = true}},
        {.name = "ORID on display RAM",
         .code = {0xD5, 0x0A},
         .before = {.mem = {{0x2A40, 0x50}}, .dp = 0x2A40},
         .after = {.mem = {{0x2A40, 0x5A}}, .z = false}},
        {.name = "TSIM bit clear",
         .code = {0x62, 0x80},
         .before = {.ram = {{0x30, 0x5A}}, .p = 0x30},
         .after = {.z = true}},
        {.name = "TSIM bit set",
         .code = {0x62, 0x02},
         .before = {.ram = {{0x30, 0x5A}}, .p = 0x30},
         .after = {.z = false}},
        {.name = "TSIA bit clear",
         .code = {0x66, 0x01},
         .before = {.ram = {{A, 0x5A}}},
         .after = {.z = true}},
        {.name = "TSIA bit set",
         .code = {0x66, 0x40},
         .before = {.ram = {{A, 0x5A}}},
         .after = {.z = false}},
        // TSID leaves the byte it read just below the top of the stack.
        {.name = "TSID bit set",
         .code = {0xD6, 0x08},
         .before = {.mem = {{0x9000, 0x5A}}, .dp = 0x9000},
         .after = {.ram = {{0x5B, 0x5A}}, .z = false}},
        {.name = "TSID bit clear, deeper stack",
         .code = {0xD6, 0x04},
         .before = {.mem = {{0x9000, 0x5A}}, .r = 0x50, .dp = 0x9000},
         .after = {.ram = {{0x4F, 0x5A}}, .z = true}},
        {.name = "CPIM less",
         .code = {0x63, 0x20},
         .before = {.ram = {{0x30, 0x10}}, .p = 0x30},
         .after = {.c = true, .z = false}},
        {.name = "CPIM equal",
         .code = {0x63, 0x20},
         .before = {.ram = {{0x30, 0x20}}, .p = 0x30},
         .after = {.c = false, .z = true}},
        {.name = "CPIM greater",
         .code = {0x63, 0x20},
         .before = {.ram = {{0x30, 0x30}}, .p = 0x30},
         .after = {.c = false, .z = false}},
        {.name = "CPIA less (unsigned)",
         .code = {0x67, 0x80},
         .before = {.ram = {{A, 0x7F}}},
         .after = {.c = true, .z = false}},
        {.name = "CPIA equal",
         .code = {0x67, 0x00},
         .before = {.ram = {{A, 0x00}}},
         .after = {.c = false, .z = true}},
        {.name = "CPIA greater",
         .code = {0x67, 0x01},
         .before = {.ram = {{A, 0xFF}}},
         .after = {.c = false, .z = false}},
        {.name = "CPMA less",
         .code = {0xC7},
         .before = {.ram = {{A, 0x20}, {0x30, 0x10}}, .p = 0x30},
         .after = {.c = true, .z = false}},
        {.name = "CPMA equal",
         .code = {0xC7},
         .before = {.ram = {{A, 0x42}, {0x30, 0x42}}, .p = 0x30},
         .after = {.c = false, .z = true}},
    }};
    // The compares set the flags of a subtraction and store nothing: 10h against 20h sets C, equal
    // values set Z, and a greater value clears both. They are unsigned, since 7Fh against 80h
    // counts as less. The TSID rows follow R: with R at its reset value 5Ch the byte lands in 5Bh,
    // with R = 50h in 4Fh, and R itself does not move.
    runCases(cases);
}

// ---------------------------------------------- rotates, swaps, exchanges

TEST(SimOpcode, RotatesAndExchanges) {
    // The rotates change C only, so Z is left free and tried both ways.
    const std::array<Case, 9> cases = {{
        {.name = "SL bit 7 into C",
         .code = {0x5A},
         .before = {.ram = {{A, 0x81}}, .c = false},
         .after = {.ram = {{A, 0x02}}, .c = true}},
        {.name = "SL old C into bit 0",
         .code = {0x5A},
         .before = {.ram = {{A, 0x40}}, .c = true},
         .after = {.ram = {{A, 0x81}}, .c = false}},
        {.name = "SL of zero",
         .code = {0x5A},
         .before = {.ram = {{A, 0x00}}, .c = false},
         .after = {.ram = {{A, 0x00}}, .c = false}},
        {.name = "SR bit 0 into C",
         .code = {0xD2},
         .before = {.ram = {{A, 0x81}}, .c = false},
         .after = {.ram = {{A, 0x40}}, .c = true}},
        {.name = "SR old C into bit 7",
         .code = {0xD2},
         .before = {.ram = {{A, 0x02}}, .c = true},
         .after = {.ram = {{A, 0x81}}, .c = false}},
        {.name = "SR to zero",
         .code = {0xD2},
         .before = {.ram = {{A, 0x01}}, .c = false},
         .after = {.ram = {{A, 0x00}}, .c = true}},
        {.name = "SWP",
         .code = {0x58},
         .before = {.ram = {{A, 0x3C}}},
         .after = {.ram = {{A, 0xC3}}}},
        {.name = "EXAB",
         .code = {0xDA},
         .before = {.ram = {{A, 0x12}, {B, 0x34}}},
         .after = {.ram = {{A, 0x34}, {B, 0x12}}}},
        {.name = "EXAM",
         .code = {0xDB},
         .before = {.ram = {{A, 0x11}, {0x30, 0x22}}, .p = 0x30},
         .after = {.ram = {{A, 0x22}, {0x30, 0x11}}}},
    }};
    // SL and SR rotate through nine bits, A plus C: 40h with C set becomes 81h with C clear, since
    // the old C enters at bit 0 as bit 7, here 0, leaves. These rows fix C because the result
    // depends on it. SWP, EXAB and EXAM fix nothing, so both flags must pass through them
    // unchanged.
    runCases(cases);
}

// ------------------------------------------------ pointer loads and stores

TEST(SimOpcode, PointerTransfers) {
    // Transfers between A and the short pointers, with no effect on the flags: even RA, which
    // makes A zero, must leave Z as it was. STP cuts its value to seven bits just as LIP does, so
    // B3h arrives as 33h.
    const std::array<Case, 9> cases = {{
        {.name = "LDP", .code = {0x20}, .before = {.p = 0x35}, .after = {.ram = {{A, 0x35}}}},
        {.name = "LDQ", .code = {0x21}, .before = {.q = 0x44}, .after = {.ram = {{A, 0x44}}}},
        {.name = "LDR", .code = {0x22}, .before = {.r = 0x50}, .after = {.ram = {{A, 0x50}}}},
        {.name = "STP", .code = {0x30}, .before = {.ram = {{A, 0x33}}}, .after = {.p = 0x33}},
        {.name = "STP keeps seven bits",
         .code = {0x30},
         .before = {.ram = {{A, 0xB3}}},
         .after = {.p = 0x33}},
        {.name = "STQ", .code = {0x31}, .before = {.ram = {{A, 0x2C}}}, .after = {.q = 0x2C}},
        {.name = "STR", .code = {0x32}, .before = {.ram = {{A, 0x40}}}, .after = {.r = 0x40}},
        {.name = "RA clears A",
         .code = {0x23},
         .before = {.ram = {{A, 0x99}}},
         .after = {.ram = {{A, 0}}}},
        {.name = "LDM",
         .code = {0x59},
         .before = {.ram = {{0x2D, 0x6B}}, .p = 0x2D},
         .after = {.ram = {{A, 0x6B}}}},
    }};
    runCases(cases);
}

// ------------------------------------------------ memory through DP

TEST(SimOpcode, MemoryThroughDp) {
    // The bank row stores 0Dh and expects 5, the low three bits. That address is a latch, which
    // the memory comparison skips, so the `bank` field is the only place where the write shows.
    // The keyboard row expects no change whatever: it proves that the store is accepted as an
    // ordinary step and disturbs neither RAM nor another port. READ and READM must step over their
    // operand, hence PC at &8002.
    const std::array<Case, 9> cases = {{
        {.name = "STD",
         .code = {0x52},
         .before = {.ram = {{A, 0x5A}}, .dp = 0x9000},
         .after = {.mem = {{0x9000, 0x5A}}}},
        {.name = "STD into display RAM",
         .code = {0x52},
         .before = {.ram = {{A, 0xFF}}, .dp = 0x33FF},
         .after = {.mem = {{0x33FF, 0xFF}}}},
        {.name = "MVDM",
         .code = {0x53},
         .before = {.ram = {{0x30, 0x66}}, .p = 0x30, .dp = 0xFFFF},
         .after = {.mem = {{0xFFFF, 0x66}}}},
        {.name = "MVMD",
         .code = {0x55},
         .before = {.mem = {{0x8123, 0x77}}, .p = 0x30, .dp = 0x8123},
         .after = {.ram = {{0x30, 0x77}}}},
        {.name = "LDD",
         .code = {0x57},
         .before = {.mem = {{0x9ABC, 0x88}}, .dp = 0x9ABC},
         .after = {.ram = {{A, 0x88}}}},
        {.name = "READM takes its operand byte",
         .code = {0x54, 0x77},
         .before = {.p = 0x30},
         .after = {.ram = {{0x30, 0x77}}, .pc = 0x8002}},
        {.name = "READ takes its operand byte",
         .code = {0x56, 0x88},
         .after = {.ram = {{A, 0x88}}, .pc = 0x8002}},
        {.name = "the bank select latch keeps three bits",
         .code = {0x52},
         .before = {.ram = {{A, 0x0D}}, .dp = 0x3400},
         .after = {.bank = 5}},
        {.name = "the keyboard strobe accepts a write",
         .code = {0x52},
         .before = {.ram = {{A, 0x01}}, .dp = 0x3E00},
         .after = {}},
    }};
    runCases(cases);
}

// ---------------------------------------------------------- the stack

TEST(SimOpcode, StackAndCalls) {
    // The stack grows downward from R = 5Ch: PUSH lowers R first and then writes, so the first
    // byte goes to 5Bh. A CALL at &8000 is three bytes long and pushes 8003h, with 80h in 5Bh and
    // 03h in 5Ah. CAL takes the high part of its target from the low five bits of the opcode: E5h
    // 67h goes to 0567h, FFh FFh to 1FFFh. Popped cells keep their bytes, so the rows with
    // balanced stacks still name 5Ah and 5Bh.
    const std::array<Case, 9> cases = {{
        {.name = "PUSH writes below R",
         .code = {0x34},
         .before = {.ram = {{A, 0x77}}},
         .after = {.ram = {{0x5B, 0x77}}, .r = 0x5B}},
        {.name = "POP reads at R",
         .code = {0x5B},
         .before = {.ram = {{0x5B, 0x99}}, .r = 0x5B},
         .after = {.ram = {{A, 0x99}}, .r = 0x5C}},
        {.name = "CALL pushes the return address, low byte at R",
         .code = {0x78, 0x90, 0x00},
         .after = {.ram = {{0x5A, 0x03}, {0x5B, 0x80}}, .r = 0x5A, .pc = 0x9000}},
        {.name = "CAL jumps into page k of the CPU ROM",
         .code = {0xE5, 0x67},
         .after = {.ram = {{0x5A, 0x02}, {0x5B, 0x80}}, .r = 0x5A, .pc = 0x0567}},
        {.name = "CAL 1FFFh",
         .code = {0xFF, 0xFF},
         .before = {.r = 0x40},
         .after = {.ram = {{0x3E, 0x02}, {0x3F, 0x80}}, .r = 0x3E, .pc = 0x1FFF}},
        {.name = "RTN pops low byte first",
         .code = {0x37},
         .before = {.ram = {{0x5A, 0x34}, {0x5B, 0x92}}, .r = 0x5A},
         .after = {.r = 0x5C, .pc = 0x9234}},
        {.name = "JP", .code = {0x79, 0x91, 0x23}, .after = {.pc = 0x9123}},
        // CALL &8004, RTN; at &8004: LIA 42h, RTN.
        {.name = "CALL and RTN",
         .code = {0x78, 0x80, 0x04, 0x37, 0x02, 0x42, 0x37},
         .after = {.ram = {{A, 0x42}, {0x5A, 0x03}, {0x5B, 0x80}}, .pc = 0x8003},
         .steps = 0},
        // PUSH, PUSH, POP, POP with different values in A.
        {.name = "PUSH and POP in order",
         .code = {0x02, 0x11, 0x34, 0x02, 0x22, 0x34, 0x5B, 0xDA, 0x5B},
         .after = {.ram = {{A, 0x11}, {B, 0x22}, {0x5A, 0x22}, {0x5B, 0x11}}, .r = 0x5C},
         .steps = 7},
    }};
    runCases(cases);
}

// ------------------------------------------------------ absolute jumps

TEST(SimOpcode, ConditionalAbsoluteJumps) {
    // The target follows the opcode with its high byte first. Each condition is tried both ways;
    // the rows not taken have no `after`, so they rely on the default PC, &8003, just past the
    // three bytes. The tested flag must keep its value, and the other one is free and must not
    // matter.
    const std::array<Case, 8> cases = {{
        {.name = "JPNZ taken",
         .code = {0x7C, 0x91, 0x00},
         .before = {.z = false},
         .after = {.pc = 0x9100}},
        {.name = "JPNZ not taken", .code = {0x7C, 0x91, 0x00}, .before = {.z = true}},
        {.name = "JPNC taken",
         .code = {0x7D, 0x92, 0x00},
         .before = {.c = false},
         .after = {.pc = 0x9200}},
        {.name = "JPNC not taken", .code = {0x7D, 0x92, 0x00}, .before = {.c = true}},
        {.name = "JPZ taken",
         .code = {0x7E, 0x93, 0x00},
         .before = {.z = true},
         .after = {.pc = 0x9300}},
        {.name = "JPZ not taken", .code = {0x7E, 0x93, 0x00}, .before = {.z = false}},
        {.name = "JPC taken",
         .code = {0x7F, 0x94, 0x00},
         .before = {.c = true},
         .after = {.pc = 0x9400}},
        {.name = "JPC not taken", .code = {0x7F, 0x94, 0x00}, .before = {.c = false}},
    }};
    runCases(cases);
}

// ------------------------------------------------------ relative jumps

TEST(SimOpcode, RelativeJumps) {
    // The flag a jump looks at. None marks the unconditional pair, JRP and JRM.
    enum class Flag { None, Z, C };
    // Describes one relative jump by direction, flag and polarity. The loops below derive the
    // target, the needed flag value and the expected PC from it.
    struct Jump {
        std::uint8_t opcode;
        const char* name;
        bool forward;
        Flag flag;
        // Polarity of the condition: true for the Z and C forms, false for NZ and NC. For the
        // unconditional jumps it only feeds a value that is not used afterwards.
        bool takenWhenSet;
    };
    const std::array<Jump, 10> jumps = {{
        {0x28, "JRNZP", true, Flag::Z, false},
        {0x29, "JRNZM", false, Flag::Z, false},
        {0x2A, "JRNCP", true, Flag::C, false},
        {0x2B, "JRNCM", false, Flag::C, false},
        {0x2C, "JRP", true, Flag::None, true},
        {0x2D, "JRM", false, Flag::None, true},
        {0x38, "JRZP", true, Flag::Z, true},
        {0x39, "JRZM", false, Flag::Z, true},
        {0x3A, "JRCP", true, Flag::C, true},
        {0x3B, "JRCM", false, Flag::C, true},
    }};
    // The distance counts from the distance byte: opcode address + 1 +/- n.
    const std::uint16_t at = 0x8400;
    for (const Jump& jump : jumps) {
        // The distance is an unsigned byte, and the direction comes from the opcode: from &8400,
        // FFh reaches &8500 forward and &8302 backward. A forward distance of 1 lands at &8402,
        // the same place as not jumping, and a backward distance of 1 lands on the jump's own
        // opcode.
        for (const std::uint8_t n : {std::uint8_t{0x10}, std::uint8_t{0x01}, std::uint8_t{0xFF}}) {
            for (const bool taken : {true, false}) {
                // An unconditional jump has no case in which it falls through.
                if (jump.flag == Flag::None && !taken) {
                    continue;
                }
                // Works out the flag value that gives the wanted outcome. JRNZP is taken when Z is
                // clear: for `taken` true and `takenWhenSet` false the comparison yields false, so
                // Z starts clear. For the fall-through case it yields true.
                const bool flag = taken == jump.takenWhenSet;
                // The sum is computed as int, so the cast brings it back to a 16-bit address.
                const auto target =
                    static_cast<std::uint16_t>(jump.forward ? at + 1 + n : at + 1 - n);
                const std::string name =
                    std::string(jump.name) + " " + hex(n) + (taken ? " taken" : " not taken");
                Case c{.name = name.c_str(), .code = {jump.opcode, n}, .at = at};
                // Only the flag under test is fixed. The other stays free, so runCase tries it
                // both ways and a jump that looks at the wrong flag fails.
                if (jump.flag == Flag::Z) {
                    c.before.z = flag;
                } else if (jump.flag == Flag::C) {
                    c.before.c = flag;
                }
                // The instruction is two bytes long, so a jump that is not taken continues at `at
                // + 2`.
                c.after.pc = taken ? target : static_cast<std::uint16_t>(at + 2);
                runCase(c);
            }
        }
    }
}

// ------------------------------------------------------- LOOP and LEAVE

TEST(SimOpcode, LoopAndLeave) {
    // The counter is the byte at R. LOOP lowers it and jumps back unless the subtraction borrows,
    // so the exit depends on C and not on Z: a counter going from 1 to 0 sets Z and still jumps.
    // Only from 0 does it become FFh, whereupon R rises by one and execution falls through. That
    // is why a count of 3 gives four passes. The distance is taken from the distance byte: 2Fh at
    // &8004 with distance 2 goes from &8005 to &8003. Q ends at K because of the INCK in the body.
    const std::array<Case, 8> cases = {{
        {.name = "LOOP counts down and jumps back",
         .code = {0x2F, 0x10},
         .before = {.ram = {{0x5B, 0x03}}, .r = 0x5B},
         .after = {.ram = {{0x5B, 0x02}}, .c = false, .z = false, .pc = 0x80F1},
         .at = 0x8100},
        {.name = "LOOP reaching zero still jumps",
         .code = {0x2F, 0x10},
         .before = {.ram = {{0x5B, 0x01}}, .r = 0x5B},
         .after = {.ram = {{0x5B, 0x00}}, .c = false, .z = true, .pc = 0x80F1},
         .at = 0x8100},
        {.name = "LOOP on zero borrows, pops and falls through",
         .code = {0x2F, 0x10},
         .before = {.ram = {{0x5B, 0x00}}, .r = 0x5B},
         .after = {.ram = {{0x5B, 0xFF}}, .r = 0x5C, .c = true, .z = false, .pc = 0x8102},
         .at = 0x8100},
        {.name = "LOOP uses the top of a deeper stack",
         .code = {0x2F, 0x01},
         .before = {.ram = {{0x40, 0x80}}, .r = 0x40},
         .after = {.ram = {{0x40, 0x7F}}, .c = false, .z = false, .pc = 0x8100},
         .at = 0x8100},
        {.name = "LEAVE clears the counter",
         .code = {0xD8},
         .before = {.ram = {{0x5B, 0x05}}, .r = 0x5B},
         .after = {.ram = {{0x5B, 0x00}}}},
        // LIA 3, PUSH, body: INCK, LOOP back to the body, RTN.
        // A count of 3 runs the body four times and leaves the stack as it was.
        {.name = "LOOP runs its body count + 1 times",
         .code = {0x02, 0x03, 0x34, 0x48, 0x2F, 0x02, 0x37},
         .before = {.ram = {{K, 0x00}}},
         .after = {.ram = {{A, 0x03}, {K, 0x04}, {0x5B, 0xFF}},
                   .q = K,
                   .c = true,
                   .z = false,
                   .pc = 0x8006},
         .steps = 0},
        // A count of 0 still runs the body once.
        {.name = "LOOP with count 0",
         .code = {0x02, 0x00, 0x34, 0x48, 0x2F, 0x02, 0x37},
         .before = {.ram = {{K, 0x10}}},
         .after = {.ram = {{A, 0x00}, {K, 0x11}, {0x5B, 0xFF}},
                   .q = K,
                   .c = true,
                   .z = false,
                   .pc = 0x8006},
         .steps = 0},
        // LIA 5, PUSH, body: INCK, LEAVE, LOOP, RTN: the body runs once.
        {.name = "LEAVE ends the loop after this pass",
         .code = {0x02, 0x05, 0x34, 0x48, 0xD8, 0x2F, 0x03, 0x37},
         .before = {.ram = {{K, 0x00}}},
         .after = {.ram = {{A, 0x05}, {K, 0x01}, {0x5B, 0xFF}},
                   .q = K,
                   .c = true,
                   .z = false,
                   .pc = 0x8007},
         .steps = 0},
    }};
    runCases(cases);
}

// ------------------------------------------------------ table dispatch

TEST(SimOpcode, TableDispatch) {
    // PTJ 2, &8016; DTJ with entries 1 -> &800D, 2 -> &8010 and the default
    // &8013; each target loads B and returns to &8016, which returns.
    const std::vector<std::uint8_t> program = {
        0x7A, 0x02, 0x80, 0x16,             // PTJ
        0x69,                               // DTJ
        0x01, 0x80, 0x0D, 0x02, 0x80, 0x10, // entries
        0x80, 0x13,                         // default
        0x03, 0x11, 0x37, 0x03, 0x22, 0x37, // &800D, &8010
        0x03, 0x33, 0x37,                   // &8013
        0x37,                               // &8016
    };
    // An entry is a value byte followed by an address with the high byte first; the default
    // address comes right after the last entry. H alone decides where the entries end: with H = 1,
    // the bytes 02h 91h of the next entry are read as the default and give 0291h. With H = 0 the
    // table is only the default, even when its first byte equals A. In the full runs the target's
    // RTN takes the address that PTJ pushed, so R is balanced when the program reaches &8016.
    const std::array<Case, 10> cases = {{
        {.name = "PTJ sets H and pushes the table's return address",
         .code = {0x7A, 0x02, 0x81, 0x23},
         .after = {.ram = {{0x5A, 0x23}, {0x5B, 0x81}}, .r = 0x5A, .h = 2, .pc = 0x8004}},
        {.name = "DTJ takes the first entry",
         .code = {0x69, 0x01, 0x90, 0x00, 0x02, 0x91, 0x00, 0x93, 0x00},
         .before = {.ram = {{A, 0x01}}, .h = 2},
         .after = {.pc = 0x9000}},
        {.name = "DTJ takes the second entry",
         .code = {0x69, 0x01, 0x90, 0x00, 0x02, 0x91, 0x00, 0x93, 0x00},
         .before = {.ram = {{A, 0x02}}, .h = 2},
         .after = {.pc = 0x9100}},
        {.name = "DTJ takes the default",
         .code = {0x69, 0x01, 0x90, 0x00, 0x02, 0x91, 0x00, 0x93, 0x00},
         .before = {.ram = {{A, 0x07}}, .h = 2},
         .after = {.pc = 0x9300}},
        {.name = "DTJ takes the first of two equal values",
         .code = {0x69, 0x05, 0x90, 0x00, 0x05, 0x91, 0x00, 0x93, 0x00},
         .before = {.ram = {{A, 0x05}}, .h = 2},
         .after = {.pc = 0x9000}},
        {.name = "DTJ reads only H entries",
         .code = {0x69, 0x01, 0x90, 0x00, 0x02, 0x91, 0x00},
         .before = {.ram = {{A, 0x02}}, .h = 1},
         .after = {.pc = 0x0291}},
        {.name = "DTJ with no entries takes the default",
         .code = {0x69, 0x93, 0x00},
         .before = {.ram = {{A, 0x93}}, .h = 0},
         .after = {.pc = 0x9300}},
        {.name = "dispatch to entry 1",
         .code = program,
         .before = {.ram = {{A, 0x01}}},
         .after = {.ram = {{B, 0x11}, {0x5A, 0x16}, {0x5B, 0x80}}, .h = 2, .pc = 0x8016},
         .steps = 0},
        {.name = "dispatch to entry 2",
         .code = program,
         .before = {.ram = {{A, 0x02}}},
         .after = {.ram = {{B, 0x22}, {0x5A, 0x16}, {0x5B, 0x80}}, .h = 2, .pc = 0x8016},
         .steps = 0},
        {.name = "dispatch to the default",
         .code = program,
         .before = {.ram = {{A, 0x03}}},
         .after = {.ram = {{B, 0x33}, {0x5A, 0x16}, {0x5B, 0x80}}, .h = 2, .pc = 0x8016},
         .steps = 0},
    }};
    runCases(cases);
}

// ------------------------------------------------------- flags directly

TEST(SimOpcode, CarryAndZeroDirectly) {
    // Both instructions set Z, and they differ only in C. The start flags are free, so the result
    // must be the same from all four combinations.
    const std::array<Case, 2> cases = {{
        {.name = "SC", .code = {0xD0}, .after = {.c = true, .z = true}},
        {.name = "RC", .code = {0xD1}, .after = {.c = false, .z = true}},
    }};
    runCases(cases);
}

// ------------------------------------------------------------- ports

TEST(SimOpcode, Ports) {
    // Each output instruction copies one fixed cell, 5Ch to 5Fh, to its port and leaves that
    // cell's address in Q. These cells lie directly above the stack, whose first push goes to 5Bh.
    // The inputs read as zero with nothing pressed or connected: INA and INB overwrite A and set
    // Z, and TEST sets Z since none of the bits it asks for is on. The TEST rows start with Z
    // clear, so Z has to be set by the instruction.
    const std::array<Case, 10> cases = {{
        {.name = "OUTA",
         .code = {0x5D},
         .before = {.ram = {{0x5C, 0x12}}},
         .after = {.q = 0x5C, .ia = 0x12}},
        {.name = "OUTB",
         .code = {0xDD},
         .before = {.ram = {{0x5D, 0x34}}},
         .after = {.q = 0x5D, .ib = 0x34}},
        {.name = "OUTF",
         .code = {0x5F},
         .before = {.ram = {{0x5E, 0x56}}},
         .after = {.q = 0x5E, .fo = 0x56}},
        {.name = "OUTC display off",
         .code = {0xDF},
         .before = {.ram = {{0x5F, 0x00}}},
         .after = {.q = 0x5F, .portC = 0x00}},
        {.name = "OUTC beeper bits",
         .code = {0xDF},
         .before = {.ram = {{0x5F, 0x31}}},
         .after = {.q = 0x5F, .portC = 0x31}},
        {.name = "INA reads no key",
         .code = {0x4C},
         .before = {.ram = {{A, 0x5A}}},
         .after = {.ram = {{A, 0}}, .z = true}},
        {.name = "INB reads nothing",
         .code = {0xCC},
         .before = {.ram = {{A, 0xA5}}},
         .after = {.ram = {{A, 0}}, .z = true}},
        {.name = "TEST BRK", .code = {0x6B, 0x08}, .before = {.z = false}, .after = {.z = true}},
        {.name = "TEST reset and Xin",
         .code = {0x6B, 0xC0},
         .before = {.z = false},
         .after = {.z = true}},
        {.name = "TEST nothing",
         .code = {0x6B, 0x00},
         .before = {.z = false},
         .after = {.z = true}},
    }};
    runCases(cases);
}

// Written outside the table form because it looks at `displayOn()`, which runCase does not
// compare, and because the second OUTC has to act on the state left by the first.
TEST(SimOpcode, DisplayOnFollowsPortC) {
    Simulator sim;
    // Two OUTC instructions, one for each step below. Each step copies whatever the port C cell
    // holds at that moment.
    const std::array<std::uint8_t, 2> program = {0xDF, 0xDF};
    ASSERT_FALSE(sim.load(0x8000, program).has_value());
    sim.reset(0x8000);
    EXPECT_TRUE(sim.displayOn()); // as BASIC leaves it
    // A value that is not zero but has bit 0 clear. It must switch the display off, so a test for
    // "port C is not zero" would fail here.
    sim.cpu().ram[kPortC] = 0x10;
    ASSERT_EQ(sim.step().kind, StopKind::Stepped);
    EXPECT_FALSE(sim.displayOn());
    // Bit 0 alone brings the display back, which shows that the change works in both directions.
    sim.cpu().ram[kPortC] = 0x01;
    ASSERT_EQ(sim.step().kind, StopKind::Stepped);
    EXPECT_TRUE(sim.displayOn());
}

// ----------------------------------------------------- cycles and waits

TEST(SimOpcode, Waits) {
    // WAIT costs six cycles plus its operand: 10h gives 6 + 16 = 22 and FFh gives 6 + 255 = 261, a
    // total that no longer fits in a byte. Since these rows give `cycles`, runCase also demands
    // that no step counts as uncounted.
    const std::array<Case, 5> cases = {{
        {.name = "NOPW", .code = {0x4D}, .cycles = 2},
        {.name = "NOPT", .code = {0xCE}, .cycles = 3},
        {.name = "WAIT 0", .code = {0x4E, 0x00}, .cycles = 6},
        {.name = "WAIT 10h", .code = {0x4E, 0x10}, .cycles = 22},
        {.name = "WAIT FFh", .code = {0x4E, 0xFF}, .cycles = 261},
    }};
    runCases(cases);
}

// Mixes instructions with and without a known count, which a table row cannot express: runCase
// expects either all steps counted or none.
TEST(SimOpcode, CyclesAddUpAndResetStartsThemAgain) {
    // NOPW, NOPT, WAIT 4, LIA 1, JRP 1 (to the next instruction), NOPW
    const std::vector<std::uint8_t> program = {0x4D, 0xCE, 0x4E, 0x04, 0x02,
                                               0x01, 0x2C, 0x01, 0x4D};
    Simulator sim;
    ASSERT_FALSE(sim.load(0x8000, program).has_value());
    sim.reset(0x8000);
    // The program holds six instructions in nine bytes, so the last step leaves PC at &8009.
    for (int n = 0; n < 6; ++n) {
        ASSERT_EQ(sim.step().kind, StopKind::Stepped) << n;
    }
    EXPECT_EQ(sim.cpu().pc, 0x8009);
    // In program order: NOPW 2, NOPT 3, WAIT with operand 4 costing 6 + 4 = 10, and the final NOPW
    // 2, together 17. LIA and JRP add nothing here and are the two uncounted steps checked next.
    EXPECT_EQ(sim.knownCycles(), 2u + 3u + 10u + 2u);
    EXPECT_EQ(sim.uncountedSteps(), 2u);
    EXPECT_EQ(sim.steps(), 6u);
    // The same load address again: the counters have to go back to zero without the program being
    // loaded anew.
    sim.reset(0x8000);
    EXPECT_EQ(sim.knownCycles(), 0u);
    EXPECT_EQ(sim.uncountedSteps(), 0u);
    EXPECT_EQ(sim.steps(), 0u);
}

// --------------------------------------------------------------- reset

TEST(SimOpcode, ResetIsTheStateACallFromBasicLeaves) {
    Simulator sim;
    // OUTA, OUTC, RTN. The first two are executed to move the ports away from their start values;
    // the RTN only carries the breakpoint and is not reached.
    const std::array<std::uint8_t, 3> program = {0x5D, 0xDF, 0x37};
    ASSERT_FALSE(sim.load(0x8000, program).has_value());
    ASSERT_TRUE(sim.poke(0x9000, 0xAB));
    // Lies behind the two instructions that are stepped, so it does not take part in the
    // execution. It is there to show that reset keeps breakpoints.
    sim.setBreakpoint(0x8002, true);
    sim.reset(0x8000);
    // Must come after the first reset, which clears internal RAM, and before the two steps that
    // copy these cells to the ports.
    sim.cpu().ram[kPortIA] = 0x42;
    sim.cpu().ram[kPortC] = 0x00;
    ASSERT_EQ(sim.step().kind, StopKind::Stepped); // OUTA
    ASSERT_EQ(sim.step().kind, StopKind::Stepped); // OUTC: display off
    // Makes sure the display really is off. Without this, the check after the second reset could
    // pass though reset did nothing to the display.
    ASSERT_FALSE(sim.displayOn());
    CpuState& cpu = sim.cpu();
    // From here on all registers get values that differ from those expected after reset, so a
    // field that reset forgets is noticed. This has to follow the two steps, as it also overwrites
    // the port cells.
    cpu.ram.fill(0x5A);
    cpu.p = 0x11;
    cpu.q = 0x22;
    cpu.r = 0x33;
    cpu.dp = 0x4444;
    cpu.carry = true;
    cpu.zero = true;
    cpu.h = 9;

    // An address other than the first start and other than the current PC, &8002, so the PC check
    // proves that the argument is used.
    sim.reset(0x8001);
    const CpuState& after = sim.cpu();
    for (std::size_t i = 0; i < kInternalRamSize; ++i) {
        EXPECT_EQ(after.ram[i], 0) << i;
    }
    EXPECT_EQ(after.pc, 0x8001);
    EXPECT_EQ(after.p, 0);
    EXPECT_EQ(after.q, 0);
    // The one register that does not go to zero. The stack grows downward, so R has to start just
    // above its first cell, 5Bh; the stack cases in this file rely on this value.
    EXPECT_EQ(after.r, 0x5C);
    EXPECT_EQ(after.dp, 0);
    EXPECT_FALSE(after.carry);
    EXPECT_FALSE(after.zero);
    EXPECT_EQ(after.h, 0);
    // Memory outlives the reset, both the poked byte and the loaded program. That is what lets a
    // test load once and reset to start over.
    EXPECT_EQ(sim.peek(0x9000), 0xAB);
    EXPECT_EQ(sim.peek(0x8000), 0x5D);
    EXPECT_TRUE(sim.hasBreakpoint(0x8002));
    // Port IA keeps what OUTA sent, although the cell it came from, 5Ch, is now zero. The display
    // is treated differently: it is switched on again, as the next line checks.
    EXPECT_EQ(sim.ports().ia, 0x42);
    EXPECT_TRUE(sim.displayOn());
    EXPECT_EQ(sim.steps(), 0u);
}

// Every opcode the facts agree on executes; only the listed ones stop as unsure.
TEST(SimOpcode, EveryKnownOpcodeExecutes) {
    // These 31 values are skipped by the loop below, which leaves 225 opcodes to execute. An
    // opcode that becomes known has to be taken out of this list, or it goes untested here.
    const std::vector<std::uint8_t> unsure = {0x16, 0x17, 0x2E, 0x33, 0x36, 0x3C, 0x3D, 0x3E,
                                              0x3F, 0x4F, 0x5C, 0x5E, 0x68, 0x6A, 0x6C, 0x6D,
                                              0x6E, 0x6F, 0x72, 0x73, 0x76, 0x77, 0x7B, 0xC6,
                                              0xCD, 0xCF, 0xD3, 0xD7, 0xD9, 0xDC, 0xDE};
    // The counter is an int because a byte could not reach 256, and the loop would not end.
    for (int op = 0; op < 256; ++op) {
        if (std::find(unsure.begin(), unsure.end(), op) != unsure.end()) {
            continue;
        }
        SCOPED_TRACE("opcode " + hex(static_cast<unsigned>(op)));
        // A new simulator for each opcode, so a store, jump or port write by one cannot affect the
        // next.
        Simulator sim;
        // Operands that keep every access inside RAM: &9010 for addresses,
        // 00h for bytes (TEST 00h asks for no timer).
        const std::array<std::uint8_t, 4> program = {static_cast<std::uint8_t>(op), 0x90, 0x10,
                                                     0x00};
        // Zeros for the instructions whose operand is a single byte: the address bytes of the
        // other program would be a mask of 90h for TEST and a wait of 90h for WAIT. The unused
        // bytes behind the operand are not executed, as only one step is taken.
        const std::array<std::uint8_t, 4> byteOperand = {static_cast<std::uint8_t>(op), 0x00, 0x00,
                                                         0x00};
        // Picks out the opcodes that get the zero operand. 69h is excluded from the range because
        // DTJ reads a table: with H at 0 after reset, the bytes 90h 10h are its default address,
        // &9010. LIDP, PTJ and the absolute jumps and calls use the address form too.
        const bool twoBytes = (op >= 0x60 && op <= 0x77 && op != 0x69) || op == 0x00 ||
                              op == 0x01 || op == 0x02 || op == 0x03 || op == 0x11 || op == 0x12 ||
                              op == 0x13 || op == 0x4E || op == 0xD4 || op == 0xD5 || op == 0xD6;
        ASSERT_FALSE(sim.load(0x8000, twoBytes ? byteOperand : program).has_value());
        sim.reset(0x8000);
        CpuState& cpu = sim.cpu();
        cpu.p = 0x30;
        cpu.q = 0x38;
        // Leaves room below for calls and pushes, while the two cells at R hold an address for RTN
        // to take, low byte first as the RTN case shows.
        cpu.r = 0x50;
        cpu.ram[0x50] = 0x00; // a return address of &9000
        cpu.ram[0x51] = 0x90;
        // Together with J below, this makes the block instructions go round twice, so the step
        // from one byte to the next is executed as well.
        cpu.ram[kRegI] = 1;
        cpu.ram[kRegJ] = 1;
        // Cell A is still zero from the reset, so only the high half of the address that DATA uses
        // needs setting.
        cpu.ram[kRegB] = 0x90; // BA = &9000
        // X and Y step by one before they are used, so the accesses fall at &8FFF or &9001, still
        // well inside RAM and away from the program at &8000.
        cpu.setX(0x9000);
        cpu.setY(0x9000);
        cpu.dp = 0x9000;
        // What OUTC will send: the value with bit 0 set, which keeps the display on.
        cpu.ram[kPortC] = 0x01;
        const StopReason stop = sim.step();
        // Checked on their own before the general test, so that a failure says directly that the
        // opcode or its input was taken as unsure. Being EXPECT, they let the loop go on and
        // report all such opcodes in one run.
        EXPECT_NE(stop.kind, StopKind::UnsureOpcode);
        EXPECT_NE(stop.kind, StopKind::UnsureInput);
        // CAL lands in the CPU ROM, which only the next step notices.
        EXPECT_EQ(stop.kind, StopKind::Stepped) << stopText(stop, sim.map(), false);
        // The step has to be counted for jumps, calls and returns as well, not only for
        // instructions that fall through.
        EXPECT_EQ(sim.steps(), 1u);
    }
}

} // namespace
} // namespace kx
