// Why a simulated run ends: every stop kind, the state it leaves (a fault
// takes its instruction back), the modelled ROM routines, what load() refuses
// and the memory maps of the models.

#include "sim/cpu_state.h"
#include "sim/decode.h"
#include "sim/machine_map.h"
#include "sim/simulator.h"
#include "sim/stop_reason.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Plain substring search that is case-sensitive; an empty piece would be found in any text, so
// callers pass something that is not empty.
bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// A simulator with `code` loaded and reset at `at`.
void start(Simulator& sim, std::uint16_t at, const Bytes& code) {
    // A failed ASSERT leaves this helper but not the test that called it: the reset below is
    // skipped and the test carries on. The helper has to return void, because ASSERT macros
    // contain a bare return. Tests that preset registers do so after start(), since the reset
    // would come too late for them.
    ASSERT_FALSE(sim.load(at, code).has_value());
    sim.reset(at);
}

// Compares field by field so that a failure names the register or the internal RAM cell that
// differs. The unary plus turns an eight-bit value into an int; without it the test output would
// show a character instead of a number.
void expectSameCpu(const CpuState& got, const CpuState& want) {
    for (std::size_t i = 0; i < got.ram.size(); ++i) {
        EXPECT_EQ(+got.ram[i], +want.ram[i]) << "internal RAM " << i;
    }
    EXPECT_EQ(got.pc, want.pc);
    EXPECT_EQ(got.dp, want.dp);
    EXPECT_EQ(+got.p, +want.p);
    EXPECT_EQ(+got.q, +want.q);
    EXPECT_EQ(+got.r, +want.r);
    EXPECT_EQ(got.carry, want.carry);
    EXPECT_EQ(got.zero, want.zero);
    EXPECT_EQ(+got.h, +want.h);
}

// Compares a saved copy with what peek() now returns. The index is cut to 16 bits, so `want` must
// not hold more than 65536 bytes, or the comparison would start again at address 0.
void expectSameMemory(const Simulator& sim, const std::vector<std::uint8_t>& want) {
    int shown = 0;
    for (std::size_t a = 0; a < want.size(); ++a) {
        // `shown` grows only on a mismatch, because && skips its right side otherwise. The first
        // eight differences are reported and later ones stay silent; the test has failed by then,
        // and a fully damaged memory does not flood the log.
        if (sim.peek(static_cast<std::uint16_t>(a)) != want[a] && shown++ < 8) {
            ADD_FAILURE() << "memory at " << hexAddress(static_cast<std::uint16_t>(a));
        }
    }
}

// Builds a vector of its own, so the copy keeps the old bytes while the simulator goes on running.
std::vector<std::uint8_t> memoryCopy(const Simulator& sim) {
    return {sim.memory().begin(), sim.memory().end()};
}

// -------------------------------------------------------------- Returned

TEST(SimStop, ReturnedWhenTheStackIsAsItStarted) {
    struct Case {
        SimModel model;
        std::uint16_t at;
        Bytes code;
        std::uint16_t rtn;
        std::uint64_t steps;
    };
    // The last two columns are the address of the final RTN and the steps including it. The first
    // program is a lone RTN, giving one step. In the fourth, CALL, LIA, the routine's RTN and the
    // closing RTN make four; the pad byte at &8004 is never executed.
    const std::array<Case, 6> cases = {{
        {SimModel::PC1360, 0x8000, {0x37}, 0x8000, 1},
        {SimModel::PC1360, 0x8000, {0x02, 0x05, 0x37}, 0x8002, 2},
        {SimModel::PC1360, 0x8031, {0x34, 0x5B, 0x37}, 0x8033, 3},
        // CALL &8005, RTN at &8003; after a pad byte the routine: LIA 1, RTN
        {SimModel::PC1360, 0x8000, {0x78, 0x80, 0x05, 0x37, 0x00, 0x02, 0x01, 0x37}, 0x8003, 4},
        {SimModel::PC1350, 0x6100, {0x02, 0x05, 0x37}, 0x6102, 2},
        {SimModel::PC1403, 0xE000, {0x02, 0x05, 0x37}, 0xE002, 2},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.rtn));
        Simulator sim(c.model);
        start(sim, c.at, c.code);
        const StopReason stop = sim.run(100);
        EXPECT_EQ(stop.kind, StopKind::Returned);
        EXPECT_EQ(stop.pc, c.rtn);
        EXPECT_EQ(stop.steps, c.steps);
        EXPECT_EQ(sim.steps(), c.steps);
        // R starts at 5Ch and goes down with each push. An RTN met at exactly that value ends the
        // run instead of taking two bytes, which would leave R at 5Eh.
        EXPECT_EQ(sim.cpu().r, 0x5C); // nothing popped by the final RTN
        // Both languages must carry the numbers themselves, so a translation that drops the
        // address or the step count fails here.
        for (const bool german : {false, true}) {
            const std::string text = stopText(stop, sim.map(), german);
            EXPECT_TRUE(contains(text, hexAddress(c.rtn))) << text;
            EXPECT_TRUE(contains(text, std::to_string(c.steps))) << text;
        }
    }
}

TEST(SimStop, AnRtnTakingMoreThanWasPushedIsNotExecuted) {
    struct Case {
        const char* name;
        Bytes code;
        std::uint16_t rtn;
        std::uint8_t r;
        std::uint64_t steps;
    };
    // R at the refused RTN tells the cases apart. One PUSH takes it from 5Ch to 5Bh, one POP to
    // 5Dh. In the last case CALL pushes two bytes (5Ah) and the routine pops one (5Bh), so a
    // single byte is left where RTN needs two.
    const std::array<Case, 4> cases = {{
        {"a byte left on the stack", {0x34, 0x37}, 0x8001, 0x5B, 1},
        {"a byte popped too many", {0x5B, 0x37}, 0x8001, 0x5D, 1},
        {"R set above the start", {0x02, 0x5E, 0x32, 0x37}, 0x8003, 0x5E, 2},
        // CALL &8004; the routine pops one byte of its return address and returns
        {"the return address half taken", {0x78, 0x80, 0x04, 0x37, 0x5B, 0x37}, 0x8005, 0x5B, 2},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim;
        start(sim, 0x8000, c.code);
        const StopReason stop = sim.run(100);
        EXPECT_EQ(stop.kind, StopKind::StackUnbalanced);
        EXPECT_EQ(stop.pc, c.rtn);
        // The program counter stays on the RTN and R keeps its unbalanced value, so the state
        // shows what was wrong with the stack.
        EXPECT_EQ(sim.cpu().pc, c.rtn);
        EXPECT_EQ(+sim.cpu().r, +c.r);
        // The refused RTN is not counted, unlike the RTN that ends a balanced program. PUSH
        // followed by a refused RTN is therefore one step, not two.
        EXPECT_EQ(stop.steps, c.steps);
        EXPECT_TRUE(contains(stopText(stop, sim.map(), false), hexAddress(c.rtn)));
        EXPECT_TRUE(contains(stopText(stop, sim.map(), true), hexAddress(c.rtn)));
    }
}

// ------------------------------------------------------------- StepLimit

TEST(SimStop, StepLimitCountsSinceTheReset) {
    Simulator sim;
    // A backward jump subtracts its operand from the address of the operand byte: &8001 - 1 =
    // &8000. The same sum gives the targets of the other JRM and LOOP programs in these tests.
    start(sim, 0x8000, {0x2D, 0x01}); // JRM to itself
    StopReason stop = sim.run(1000);
    EXPECT_EQ(stop.kind, StopKind::StepLimit);
    EXPECT_EQ(stop.pc, 0x8000);
    EXPECT_EQ(stop.steps, 1000u);
    EXPECT_TRUE(contains(stopText(stop, sim.map(), false), "1000"));
    EXPECT_TRUE(contains(stopText(stop, sim.map(), true), "1000"));
    // The argument of run() is a budget for this call alone, while the reported steps go on from
    // the last reset: 1000 + 500 = 1500. After the next reset the count starts from zero, hence 7.
    stop = sim.run(500);
    EXPECT_EQ(stop.kind, StopKind::StepLimit);
    EXPECT_EQ(stop.steps, 1500u);
    EXPECT_EQ(sim.steps(), 1500u);
    sim.reset(0x8000);
    stop = sim.run(7);
    EXPECT_EQ(stop.steps, 7u);
}

// Each step() reports the address of the next instruction, not of the one just executed. On the
// closing RTN it reports Returned instead of Stepped, and that RTN still counts as the third step.
TEST(SimStop, StepExecutesOneInstruction) {
    Simulator sim;
    start(sim, 0x8000, {0x02, 0x05, 0x03, 0x06, 0x37});
    StopReason stop = sim.step();
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(stop.pc, 0x8002);
    EXPECT_EQ(stop.steps, 1u);
    EXPECT_EQ(sim.cpu().a(), 5);
    EXPECT_EQ(sim.cpu().b(), 0);
    stop = sim.step();
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(stop.pc, 0x8004);
    EXPECT_EQ(sim.cpu().b(), 6);
    stop = sim.step();
    EXPECT_EQ(stop.kind, StopKind::Returned);
    EXPECT_EQ(stop.steps, 3u);
}

// ------------------------------------------------------------ Breakpoint

// LIA 1, LIA 2, LIA 3, RTN
const Bytes kThreeLoads = {0x02, 0x01, 0x02, 0x02, 0x02, 0x03, 0x37};

// The loads stand at &8000, &8002 and &8004. Stopping before the third leaves A at 2 with two
// steps counted; A would be 3 if the breakpoint took effect after its instruction.
TEST(SimStop, BreakpointStopsBeforeItsInstructionAndRunContinues) {
    Simulator sim;
    start(sim, 0x8000, kThreeLoads);
    sim.setBreakpoint(0x8004, true);
    EXPECT_TRUE(sim.hasBreakpoint(0x8004));
    EXPECT_FALSE(sim.hasBreakpoint(0x8002));
    StopReason stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::Breakpoint);
    EXPECT_EQ(stop.pc, 0x8004);
    EXPECT_EQ(sim.cpu().a(), 2);
    EXPECT_EQ(stop.steps, 2u);
    EXPECT_TRUE(contains(stopText(stop, sim.map(), false), "&8004"));
    EXPECT_TRUE(contains(stopText(stop, sim.map(), true), "&8004"));
    // run() from the breakpoint executes it instead of stopping again.
    stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::Returned);
    EXPECT_EQ(sim.cpu().a(), 3);
}

// The breakpoint under the starting address must be passed over by run(), stepOver() and runTo()
// alike. Otherwise a user stopped on a breakpoint could not get away from it with any of them.
TEST(SimStop, BreakpointOnTheFirstInstructionDoesNotStopTheRun) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Simulator sim;
        start(sim, 0x8000, kThreeLoads);
        sim.setBreakpoint(0x8000, true);
        StopReason stop;
        if (way == 0) {
            stop = sim.run(100);
            EXPECT_EQ(stop.kind, StopKind::Returned);
        } else if (way == 1) {
            stop = sim.stepOver(100);
            EXPECT_EQ(stop.kind, StopKind::Stepped);
            EXPECT_EQ(stop.pc, 0x8002);
        } else {
            stop = sim.runTo(0x8004, 100);
            EXPECT_EQ(stop.kind, StopKind::Reached);
            EXPECT_EQ(stop.pc, 0x8004);
        }
        // At least one step proves that the instruction under the breakpoint was really executed,
        // whichever way the run began.
        EXPECT_GE(stop.steps, 1u);
    }
}

// The exemption for the first instruction holds once per run, so coming round to the same address
// again has to stop. LOOP at &8004 has its operand at &8005, and &8005 - 2 = &8003 is INCK. The
// pushed counter 3 gives four passes, after which LOOP has dropped it and RTN finds a balanced
// stack.
TEST(SimStop, BreakpointInALoopStopsOnEveryPass) {
    // LIA 3, PUSH, INCK (breakpoint), LOOP back to INCK, RTN
    Simulator sim;
    start(sim, 0x8000, {0x02, 0x03, 0x34, 0x48, 0x2F, 0x02, 0x37});
    sim.setBreakpoint(0x8003, true);
    int stops = 0;
    StopReason stop = sim.run(1000);
    // The bound of ten ends the test even if a run keeps stopping without moving on; the count of
    // four below then fails instead of the test hanging.
    while (stop.kind == StopKind::Breakpoint && stops < 10) {
        EXPECT_EQ(stop.pc, 0x8003);
        // INCK has not run yet in the pass that stopped, so K equals the number of earlier stops:
        // 0, 1, 2, 3. The last INCK then brings it to 4 before the program returns.
        EXPECT_EQ(sim.cpu().ram[kRegK], stops);
        ++stops;
        stop = sim.run(1000);
    }
    EXPECT_EQ(stop.kind, StopKind::Returned);
    EXPECT_EQ(stops, 4);
    EXPECT_EQ(sim.cpu().ram[kRegK], 4);
}

// Removing &8002 must leave &8004 in place, so the run passes the first address and stops at the
// second. Breakpoints do not depend on reset(), so clearBreakpoints() comes first and the
// restarted program then runs to its end.
TEST(SimStop, BreakpointsAreClearedOneOrAll) {
    Simulator sim;
    start(sim, 0x8000, kThreeLoads);
    sim.setBreakpoint(0x8002, true);
    sim.setBreakpoint(0x8004, true);
    sim.setBreakpoint(0x8002, false);
    EXPECT_FALSE(sim.hasBreakpoint(0x8002));
    StopReason stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::Breakpoint);
    EXPECT_EQ(stop.pc, 0x8004);
    sim.clearBreakpoints();
    EXPECT_FALSE(sim.hasBreakpoint(0x8004));
    sim.reset(0x8000);
    EXPECT_EQ(sim.run(100).kind, StopKind::Returned);
}

// The first step arrives at the breakpoint and still says Stepped; the second executes the
// instruction under it. Single steps therefore never report a breakpoint here, and A = 2 shows
// that the second load ran.
TEST(SimStop, StepIgnoresTheBreakpointItExecutes) {
    Simulator sim;
    start(sim, 0x8000, kThreeLoads);
    sim.setBreakpoint(0x8002, true);
    EXPECT_EQ(sim.step().kind, StopKind::Stepped);
    const StopReason stop = sim.step();
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(sim.cpu().a(), 2);
}

// ------------------------------------------------------- step over, run to

TEST(SimStop, StepOverRunsTheCalledRoutine) {
    // CALL &8005, RTN; &8005: LIB 7, INCK, RTN
    const Bytes program = {0x78, 0x80, 0x05, 0x37, 0x00, 0x03, 0x07, 0x48, 0x37};
    Simulator sim;
    start(sim, 0x8000, program);
    // Four steps are CALL, LIB, INCK and the routine's RTN. The stop comes at &8003, the
    // instruction after the three-byte CALL, with R back at 5Ch.
    StopReason stop = sim.stepOver(1000);
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(stop.pc, 0x8003);
    EXPECT_EQ(sim.cpu().b(), 7);
    EXPECT_EQ(sim.cpu().ram[kRegK], 1);
    EXPECT_EQ(sim.cpu().r, 0x5C);
    EXPECT_EQ(stop.steps, 4u);

    // A breakpoint inside the routine stops there.
    sim.reset(0x8000);
    // &8007 is INCK, after LIB has run. The breakpoint wins over the step, so the simulator is
    // left inside the routine with the return address still on the stack.
    sim.setBreakpoint(0x8007, true);
    stop = sim.stepOver(1000);
    EXPECT_EQ(stop.kind, StopKind::Breakpoint);
    EXPECT_EQ(stop.pc, 0x8007);

    // Not a call: one instruction, like step().
    sim.clearBreakpoints();
    // Starts directly on LIB, which is not a call, so the large budget has no effect and one step
    // is counted.
    sim.reset(0x8005);
    stop = sim.stepOver(1000);
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(stop.pc, 0x8007);
    EXPECT_EQ(stop.steps, 1u);
}

// Reaching the address after the call is not enough; R has to be back as well. The first arrival
// at &8003 has R = 58h after two calls, 5Ch - 2 - 2. INCK and RTN then lead to &8009, whose RTN
// brings R back to 5Ch at &8003: five steps, with INCK executed once.
TEST(SimStop, StepOverWaitsForTheStackToComeBack) {
    // CALL &8006; &8003: INCK, RTN; &8006: CALL &8003, RTN. The routine
    // passes the instruction after the first CALL with its own return
    // address still on the stack; step over must not stop there.
    const Bytes program = {0x78, 0x80, 0x06, 0x48, 0x37, 0x00, 0x78, 0x80, 0x03, 0x37};
    Simulator sim;
    start(sim, 0x8000, program);
    const StopReason stop = sim.stepOver(1000);
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(stop.pc, 0x8003);
    EXPECT_EQ(sim.cpu().r, 0x5C);
    EXPECT_EQ(sim.cpu().ram[kRegK], 1);
    EXPECT_EQ(stop.steps, 5u);
}

// CAL keeps the upper five bits of its target in the opcode: F3h without its top three bits is
// 13h, which with C4h gives &13C4. The call is two bytes long, so stepping over it ends at &8002.
TEST(SimStop, StepOverAShortCallAndItsLimits) {
    Simulator sim;
    // CAL &13C4 switches the display off and comes back.
    start(sim, 0x8000, {0xF3, 0xC4, 0x37});
    StopReason stop = sim.stepOver(1000);
    EXPECT_EQ(stop.kind, StopKind::Stepped);
    EXPECT_EQ(stop.pc, 0x8002);
    EXPECT_FALSE(sim.displayOn());

    // A routine that never returns uses up the budget.
    start(sim, 0x8000, {0x78, 0x80, 0x04, 0x37, 0x2D, 0x01});
    // The called routine is a jump to itself at &8004. Without a budget stepOver() would never
    // come back; with it the stop is an ordinary StepLimit inside the routine.
    stop = sim.stepOver(300);
    EXPECT_EQ(stop.kind, StopKind::StepLimit);
    EXPECT_EQ(stop.pc, 0x8004);

    // A call into ROM that is not modelled stops there.
    start(sim, 0x8000, {0x78, 0x08, 0x8A, 0x37});
    // The stop reason of the inner run is handed on unchanged. The program counter is the ROM
    // address, not the CALL, so the caller can see which routine was wanted.
    stop = sim.stepOver(300);
    EXPECT_EQ(stop.kind, StopKind::RomCall);
    EXPECT_EQ(stop.pc, 0x088A);
}

// The target is checked before its instruction runs, as with a breakpoint, but reported as
// Reached. A is 2 because the load at &8004 is still to come.
TEST(SimStop, RunToStopsAtTheAddress) {
    Simulator sim;
    start(sim, 0x8000, kThreeLoads);
    StopReason stop = sim.runTo(0x8004, 100);
    EXPECT_EQ(stop.kind, StopKind::Reached);
    EXPECT_EQ(stop.pc, 0x8004);
    EXPECT_EQ(sim.cpu().a(), 2);

    // A breakpoint before the address comes first.
    sim.reset(0x8000);
    sim.setBreakpoint(0x8002, true);
    stop = sim.runTo(0x8004, 100);
    EXPECT_EQ(stop.kind, StopKind::Breakpoint);
    EXPECT_EQ(stop.pc, 0x8002);

    // An address never reached: the program ends first.
    sim.clearBreakpoints();
    sim.reset(0x8000);
    // An address that the program does not pass is no error: the run ends for its own reason, here
    // the closing RTN.
    stop = sim.runTo(0x9000, 100);
    EXPECT_EQ(stop.kind, StopKind::Returned);
}

// ---------------------------------------------------------------- Paused

TEST(SimStop, PauseRequestedBeforeTheRunStopsIt) {
    Simulator sim;
    start(sim, 0x8000, kThreeLoads);
    sim.requestPause();
    StopReason stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::Paused);
    EXPECT_EQ(stop.pc, sim.cpu().pc);
    // The program has four instructions. The test leaves open how many run before the request is
    // noticed, and asks only that the program had not finished.
    EXPECT_LT(stop.steps, 4u);
    // The request is used up: the next run goes on to the end.
    stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::Returned);
    EXPECT_EQ(sim.cpu().a(), 3);
}

// The request must reach a run that is already going on in another thread. The sleep gives the
// runner time to enter its loop, but the result does not hang on it, as a request made before the
// run is honoured too.
TEST(SimStop, PauseFromAnotherThreadStopsAnEndlessLoop) {
    Simulator sim;
    start(sim, 0x8000, {0x2D, 0x01}); // JRM to itself
    StopReason stop;
    // The large budget is a way out: if the pause were missed, the thread would end with StepLimit
    // and the test would fail rather than hang in join().
    std::thread runner([&] { stop = sim.run(std::uint64_t{1} << 30); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sim.requestPause();
    // Join before reading `stop`: the runner thread writes it through a reference, and joining is
    // what makes that write complete and visible here.
    runner.join();
    EXPECT_EQ(stop.kind, StopKind::Paused);
    EXPECT_EQ(stop.pc, 0x8000);
}

// --------------------------------------------------------------- RomCall

TEST(SimStop, RomCallNamesTheRoutineAndTheCaller) {
    Simulator sim;
    // LIA 1, CALL &088A
    start(sim, 0x8000, {0x02, 0x01, 0x78, 0x08, 0x8A, 0x37});
    const StopReason stop = sim.run(100);
    ASSERT_EQ(stop.kind, StopKind::RomCall);
    EXPECT_EQ(stop.pc, 0x088A);
    EXPECT_EQ(stop.address, 0x088A);
    EXPECT_EQ(stop.from, 0x8002);
    EXPECT_EQ(sim.previousPc(), 0x8002);
    EXPECT_EQ(sim.cpu().pc, 0x088A);
    EXPECT_EQ(sim.cpu().r, 0x5A); // the call itself was made
    EXPECT_EQ(stop.steps, 2u);
    const RomEntry* entry = romEntryAt(sim.map(), 0x088A);
    ASSERT_NE(entry, nullptr);
    // The map can know a routine by name without the simulator being able to run it. Such an entry
    // still stops the run, and its name is used in the text.
    EXPECT_EQ(entry->behaviour, RomBehaviour::NotModelled);
    const std::string english = stopText(stop, sim.map(), false);
    const std::string german = stopText(stop, sim.map(), true);
    EXPECT_TRUE(contains(english, "&088A")) << english;
    EXPECT_TRUE(contains(english, std::string(entry->english))) << english;
    EXPECT_TRUE(contains(english, "&8002")) << english;
    EXPECT_TRUE(contains(german, "&088A")) << german;
    EXPECT_TRUE(contains(german, std::string(entry->german))) << german;
    EXPECT_TRUE(contains(german, "&8002")) << german;
    EXPECT_NE(english, german);
}

TEST(SimStop, RomCallByEveryWayIntoTheRom) {
    struct Case {
        const char* name;
        Bytes code;
        std::uint16_t target;
        std::uint16_t from;
    };
    // Targets follow from the bytes. E8h without its top three bits is 08h, giving &088A for CAL.
    // The relative jump has its operand at &8001, so &8001 - 10h = &7FF1, just below RAM. JPNZ is
    // taken because the zero flag is clear here. One case has a LIA in front, hence its `from` of
    // &8002.
    const std::array<Case, 5> cases = {{
        {"JP into the CPU ROM", {0x79, 0x01, 0x00}, 0x0100, 0x8000},
        {"CAL", {0x02, 0x01, 0xE8, 0x8A}, 0x088A, 0x8002},
        {"CALL into the bank ROM", {0x78, 0x40, 0x01}, 0x4001, 0x8000},
        {"JPNZ taken into ROM", {0x7C, 0x12, 0x34}, 0x1234, 0x8000},
        {"a relative jump back into the bank ROM", {0x2D, 0x10}, 0x7FF1, 0x8000},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim;
        start(sim, 0x8000, c.code);
        const StopReason stop = sim.run(100);
        ASSERT_EQ(stop.kind, StopKind::RomCall);
        EXPECT_EQ(stop.pc, c.target);
        EXPECT_EQ(stop.from, c.from);
        EXPECT_EQ(sim.previousPc(), c.from);
        EXPECT_TRUE(contains(stopText(stop, sim.map(), false), hexAddress(c.target)));
        EXPECT_TRUE(contains(stopText(stop, sim.map(), true), hexAddress(c.target)));
    }
}

// No instruction has run, so there is no caller to report and `from` repeats the stop address.
// reset() takes a ROM address without complaint; the run is what refuses it, with no step counted.
TEST(SimStop, RomCallAtTheStartOfTheRun) {
    Simulator sim;
    sim.reset(0x088A);
    const StopReason stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::RomCall);
    EXPECT_EQ(stop.pc, 0x088A);
    EXPECT_EQ(stop.from, stop.address);
    EXPECT_EQ(stop.steps, 0u);
}

// ----------------------------------------------------- modelled ROM entries

TEST(SimStop, ModelledRomEntriesRunAndReturn) {
    struct Case {
        SimModel model;
        std::uint16_t at;
        std::uint16_t entry;
        RomBehaviour behaviour;
    };
    // Each row gives the model, a RAM address to load at, the ROM entry and what it is modelled to
    // do. The entries lie below &2000, which the CAL form needs because it has room for 13 address
    // bits.
    const std::array<Case, 10> cases = {{
        {SimModel::PC1360, 0x8000, 0x13C4, RomBehaviour::DisplayOff},
        {SimModel::PC1360, 0x8000, 0x13C8, RomBehaviour::DisplayOn},
        {SimModel::PC1360, 0x8000, 0x1E94, RomBehaviour::DisplayOn},
        {SimModel::PC1360, 0x8000, 0x1E98, RomBehaviour::DisplayOff},
        {SimModel::PC1360, 0x8000, 0x00B5, RomBehaviour::KeyNone},
        {SimModel::PC1360, 0x8000, 0x1E9C, RomBehaviour::KeyNone},
        {SimModel::PC1350, 0x6100, 0x0436, RomBehaviour::KeyNone},
        {SimModel::PC1403, 0xE000, 0x04B4, RomBehaviour::DisplayOff},
        {SimModel::PC1403, 0xE000, 0x04B8, RomBehaviour::DisplayOn},
        {SimModel::PC1403, 0xE000, 0x0E68, RomBehaviour::KeyNone},
    }};
    const auto hi = [](std::uint16_t a) { return static_cast<std::uint8_t>(a >> 8); };
    const auto lo = [](std::uint16_t a) { return static_cast<std::uint8_t>(a); };
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.entry));
        {
            // The table entry is checked apart from the runs, so that a wrong behaviour in the map
            // is told from a wrong effect in the simulator.
            Simulator sim(c.model);
            const RomEntry* entry = romEntryAt(sim.map(), c.entry);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->behaviour, c.behaviour);
        }
        // OUTC (the display the other way round), SC, then the call in its
        // three forms: CALL, CAL, and a jump that ends the program.
        const std::array<Bytes, 3> forms = {{
            {0xDF, 0xD0, 0x78, hi(c.entry), lo(c.entry), 0x37},
            {0xDF, 0xD0, static_cast<std::uint8_t>(0xE0 | hi(c.entry)), lo(c.entry), 0x37},
            {0xDF, 0xD0, 0x79, hi(c.entry), lo(c.entry)},
        }};
        // A new simulator for each form keeps the display and port state of one call from making
        // the next one pass.
        for (std::size_t form = 0; form < forms.size(); ++form) {
            SCOPED_TRACE(form);
            Simulator sim(c.model);
            start(sim, c.at, forms[form]);
            const bool on = c.behaviour == RomBehaviour::DisplayOn;
            // Port C is loaded with the opposite of the expected display state and sent out by
            // OUTC, so a routine that did nothing would be noticed. For the keyboard entries it is
            // 01h, and the display has to stay on. SC sets carry beforehand, so finding it clear
            // shows that the routine cleared it.
            sim.cpu().ram[kPortC] = on ? 0x00 : 0x01;
            const StopReason stop = sim.run(100);
            ASSERT_EQ(stop.kind, StopKind::Returned) << stopText(stop, sim.map(), false);
            // A modelled routine counts as one step that includes its return. OUTC, SC, JP and the
            // routine make four steps; with a call in place of the jump the program's own RTN
            // follows and makes five.
            if (form == 2) {
                // Entered without a call, the routine's return ends the program.
                EXPECT_EQ(stop.pc, c.entry);
                EXPECT_EQ(stop.steps, 4u);
            } else {
                // The RTN is the last byte of the two calling forms, so its address is start +
                // size - 1: &8005 for the six-byte CALL form loaded at &8000.
                EXPECT_EQ(stop.pc, static_cast<std::uint16_t>(c.at + forms[form].size() - 1));
                EXPECT_EQ(stop.steps, 5u);
            }
            EXPECT_EQ(sim.cpu().r, 0x5C);
            if (c.behaviour == RomBehaviour::KeyNone) {
                EXPECT_FALSE(sim.cpu().carry); // no key
                EXPECT_TRUE(sim.displayOn());
            } else {
                EXPECT_EQ(sim.displayOn(), on);
                // The display bit must agree in three places: the display state, the port output
                // and the port's cell in internal RAM. If the cell kept its old value, a later
                // OUTC would undo the routine.
                EXPECT_EQ(sim.ports().c, on ? 1 : 0);
                EXPECT_EQ(sim.cpu().ram[kPortC], on ? 1 : 0);
            }
        }
    }
}

// --------------------------------------------------------- NotExecutable

TEST(SimStop, NotExecutableOutsideRamAndRom) {
    struct Case {
        SimModel model;
        std::uint16_t at;
        std::uint16_t target;
    };
    // The targets include display RAM, which takes loaded data but cannot be executed, as well as
    // I/O addresses and gaps. &33FF is the last display byte of its model and &3400 the first I/O
    // address after it.
    const std::array<Case, 8> cases = {{
        {SimModel::PC1360, 0x8000, 0x2800}, // display RAM
        {SimModel::PC1360, 0x8000, 0x33FF},
        {SimModel::PC1360, 0x8000, 0x2000}, // nothing there
        {SimModel::PC1360, 0x8000, 0x3400}, // the bank select latch
        {SimModel::PC1360, 0x8000, 0x3E00}, // the keyboard strobe
        {SimModel::PC1350, 0x6100, 0x7000},
        {SimModel::PC1403, 0xE000, 0x3000},
        {SimModel::PC1403, 0xE000, 0x8000},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.target));
        Simulator sim(c.model);
        // LIA 1, JP target
        start(sim, c.at,
              {0x02, 0x01, 0x79, static_cast<std::uint8_t>(c.target >> 8),
               static_cast<std::uint8_t>(c.target)});
        const StopReason stop = sim.run(100);
        ASSERT_EQ(stop.kind, StopKind::NotExecutable);
        EXPECT_EQ(stop.pc, c.target);
        EXPECT_EQ(stop.address, c.target);
        // The jump itself is complete and counted, so the program counter already holds the bad
        // target and `from` names the JP, two bytes after the start.
        EXPECT_EQ(stop.from, static_cast<std::uint16_t>(c.at + 2));
        EXPECT_EQ(stop.steps, 2u);
        EXPECT_TRUE(contains(stopText(stop, sim.map(), false), hexAddress(c.target)));
        EXPECT_TRUE(contains(stopText(stop, sim.map(), true), hexAddress(c.target)));
    }
}

// The address space ends at &FFFF; the ROM at &0000 is not what follows.
TEST(SimStop, RunningOffTheEndOfMemoryStopsThere) {
    Simulator sim;
    start(sim, 0xFFFF, {0x4D}); // NOPW in the last byte
    const StopReason stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::PastEnd);
    EXPECT_EQ(stop.address, 0xFFFF);
    EXPECT_EQ(stop.steps, 1u);
    for (const bool german : {false, true}) {
        const std::string text = stopText(stop, sim.map(), german);
        EXPECT_TRUE(contains(text, "&FFFF")) << text;
        EXPECT_FALSE(contains(text, "ROM")) << text;
    }
    // An instruction whose operand is the last byte ends there too.
    Simulator two;
    start(two, 0xFFFE, {0x02, 0x05}); // LIA 5
    EXPECT_EQ(two.run(100).kind, StopKind::PastEnd);
    // The last instruction is executed in full before the stop, which comes when the next one
    // would be fetched.
    EXPECT_EQ(two.cpu().a(), 5);
}

// A push below internal RAM is told as the stack running out.
TEST(SimStop, StackOverflowIsToldAsSuch) {
    Simulator sim;
    start(sim, 0x8000, {0x34, 0x37}); // PUSH, RTN
    // PUSH lowers R before it writes, so from 00h it wraps to 7Fh, outside the 60h bytes of
    // internal RAM.
    sim.cpu().r = 0x00;
    const StopReason stop = sim.run(100);
    ASSERT_EQ(stop.kind, StopKind::InternalRange);
    EXPECT_TRUE(contains(stopText(stop, sim.map(), false), "stack overflow"));
    EXPECT_TRUE(contains(stopText(stop, sim.map(), true), "Stapel"));
    Simulator data;
    start(data, 0x8000, {0x59, 0x37}); // LDM with P at 60h
    data.cpu().p = 0x60;
    const StopReason pointer = data.run(100);
    ASSERT_EQ(pointer.kind, StopKind::InternalRange);
    // The same stop kind covers a bad data pointer. Its text must not blame the stack, which is
    // why the stop reason records where the address came from.
    EXPECT_FALSE(contains(stopText(pointer, data.map(), false), "stack"));
}

// ------------------------------------------------ faults and their roll-back

struct Cell {
    std::uint8_t at;
    std::uint8_t value;
};
// A byte of the 16-bit address space, written with poke(); Cell is its counterpart for internal
// RAM with an eight-bit address.
struct Byte {
    std::uint16_t at;
    std::uint8_t value;
};

// One faulting instruction, the state to set up for it and the stop expected. The defaults let a
// case name just the fields it needs; designated initializers must follow the order of
// declaration, so a new field has to be placed with that in mind.
struct Fault {
    const char* name = "";
    Bytes code{};
    std::vector<Cell> ram{};
    std::vector<Byte> mem{};
    // An empty register field means "leave it as the reset set it". Zero could not stand for that,
    // because cases such as R = 00h or DP = 0000h need it as a real value.
    std::optional<std::uint8_t> p{};
    std::optional<std::uint8_t> q{};
    std::optional<std::uint8_t> r{};
    std::optional<std::uint16_t> dp{};
    std::optional<std::uint16_t> x{};
    std::optional<std::uint16_t> y{};
    StopKind kind = StopKind::RomWrite;
    std::uint16_t address = 0;
    bool stack = false; // the address came from the stack pointer R
};

TEST(SimStop, FaultsTakeTheirInstructionBack) {
    constexpr std::uint8_t I = kRegI;
    constexpr std::uint8_t A = kRegA;
    constexpr std::uint8_t B = kRegB;
    // Block instructions are set up to fail part way. FILD with I = 3 and DP = FFFEh writes &FFFE
    // and &FFFF, then wraps to ROM at &0000; the first two bytes must be 11h and 22h again
    // afterwards. MVW from P = 5Eh likewise gets through 5Eh and 5Fh before it fails at 60h. For
    // IXL and IYS the pointer is advanced before the access, so FFFFh faults at &0000.
    const std::array<Fault, 26> faults = {{
        {.name = "STD into the CPU ROM",
         .code = {0x52},
         .ram = {{A, 0x55}},
         .dp = 0x1000,
         .kind = StopKind::RomWrite,
         .address = 0x1000},
        {.name = "STD into the bank ROM",
         .code = {0x52},
         .ram = {{A, 0x55}},
         .dp = 0x4000,
         .kind = StopKind::RomWrite,
         .address = 0x4000},
        {.name = "MVDM into the CPU ROM",
         .code = {0x53},
         .ram = {{0x30, 0x66}},
         .p = 0x30,
         .dp = 0x0000,
         .kind = StopKind::RomWrite,
         .address = 0x0000},
        {.name = "FILD past the end of RAM",
         .code = {0x1F},
         .ram = {{I, 3}, {A, 0xEE}},
         .mem = {{0xFFFE, 0x11}, {0xFFFF, 0x22}},
         .dp = 0xFFFE,
         .kind = StopKind::RomWrite,
         .address = 0x0000},
        {.name = "IYS into the bank ROM",
         .code = {0x26},
         .ram = {{A, 0x77}},
         .q = 0x20,
         .dp = 0x9000,
         .y = 0x3FFF,
         .kind = StopKind::RomWrite,
         .address = 0x4000},
        {.name = "ORID on the CPU ROM",
         .code = {0xD5, 0x01},
         .dp = 0x0800,
         .kind = StopKind::RomRead,
         .address = 0x0800},
        {.name = "LDD from the CPU ROM",
         .code = {0x57},
         .ram = {{A, 0x12}},
         .dp = 0x0100,
         .kind = StopKind::RomRead,
         .address = 0x0100},
        {.name = "MVWD past the end of RAM",
         .code = {0x18},
         .ram = {{I, 2}, {0x30, 0xA1}, {0x31, 0xA2}, {0x32, 0xA3}},
         .mem = {{0xFFFE, 0x11}, {0xFFFF, 0x22}},
         .p = 0x30,
         .dp = 0xFFFE,
         .kind = StopKind::RomRead,
         .address = 0x0000},
        {.name = "IXL from the CPU ROM",
         .code = {0x24},
         .ram = {{A, 0x12}},
         .q = 0x20,
         .dp = 0x9000,
         .x = 0xFFFF,
         .kind = StopKind::RomRead,
         .address = 0x0000},
        {.name = "DATA from the CPU ROM",
         .code = {0x35},
         .ram = {{I, 3}, {A, 0xFE}, {B, 0x1F}, {0x30, 0xB1}},
         .p = 0x30,
         .kind = StopKind::RomRead,
         .address = 0x1FFE},
        {.name = "DATA from the bank ROM",
         .code = {0x35},
         .ram = {{I, 0}, {A, 0x00}, {B, 0x40}},
         .p = 0x30,
         .kind = StopKind::RomRead,
         .address = 0x4000},
        {.name = "LDD from nothing",
         .code = {0x57},
         .dp = 0x2000,
         .kind = StopKind::UnmappedAccess,
         .address = 0x2000},
        {.name = "STD into nothing",
         .code = {0x52},
         .ram = {{A, 0x99}},
         .dp = 0x27FF,
         .kind = StopKind::UnmappedAccess,
         .address = 0x27FF},
        {.name = "LDD from the bank select latch",
         .code = {0x57},
         .dp = 0x3400,
         .kind = StopKind::UnmappedAccess,
         .address = 0x3400},
        {.name = "MVMD from the keyboard strobe",
         .code = {0x55},
         .p = 0x30,
         .dp = 0x3E00,
         .kind = StopKind::UnmappedAccess,
         .address = 0x3E00},
        {.name = "LDM at 60h",
         .code = {0x59},
         .p = 0x60,
         .kind = StopKind::InternalRange,
         .address = 0x60},
        {.name = "PUSH below R = 61h",
         .code = {0x34},
         .ram = {{A, 0x44}},
         .r = 0x61,
         .kind = StopKind::InternalRange,
         .address = 0x60,
         .stack = true},
        {.name = "PUSH with R = 00h wraps to 7Fh",
         .code = {0x34},
         .ram = {{A, 0x44}},
         .r = 0x00,
         .kind = StopKind::InternalRange,
         .address = 0x7F,
         .stack = true},
        {.name = "POP at 60h",
         .code = {0x5B},
         .r = 0x60,
         .kind = StopKind::InternalRange,
         .address = 0x60,
         .stack = true},
        {.name = "MVW running past 5Fh",
         .code = {0x08},
         .ram = {{I, 3}, {0x5E, 0x01}, {0x5F, 0x02}, {0x20, 0xC1}, {0x21, 0xC2}},
         .p = 0x5E,
         .q = 0x20,
         .kind = StopKind::InternalRange,
         .address = 0x60},
        {.name = "FILM running past 5Fh",
         .code = {0x1E},
         .ram = {{I, 4}, {A, 0xEE}, {0x5D, 0x01}, {0x5E, 0x02}, {0x5F, 0x03}},
         .p = 0x5D,
         .kind = StopKind::InternalRange,
         .address = 0x60},
        {.name = "CALL with the stack at the top",
         .code = {0x78, 0x90, 0x00},
         .ram = {{0x5F, 0x07}},
         .r = 0x61,
         .kind = StopKind::InternalRange,
         .address = 0x60,
         .stack = true},
        {.name = "EXAM at 7Fh",
         .code = {0xDB},
         .ram = {{A, 0x12}},
         .p = 0x7F,
         .kind = StopKind::InternalRange,
         .address = 0x7F},
        {.name = "ADW reading past 5Fh",
         .code = {0x0E},
         .ram = {{I, 1}, {0x30, 0x12}, {0x31, 0x34}},
         .p = 0x31,
         .q = 0x61,
         .kind = StopKind::InternalRange,
         .address = 0x61},
        {.name = "LOOP on a counter at 60h",
         .code = {0x2F, 0x01},
         .r = 0x60,
         .kind = StopKind::InternalRange,
         .address = 0x60,
         .stack = true},
        {.name = "TSID keeping its byte at 60h",
         .code = {0xD6, 0x01},
         .mem = {{0x9000, 0x5A}},
         .r = 0x61,
         .dp = 0x9000,
         .kind = StopKind::InternalRange,
         .address = 0x60,
         .stack = true},
    }};
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        Simulator sim;
        Bytes code = f.code;
        // An RTN follows each instruction, so one that wrongly goes through ends the program as
        // Returned and the kind check names the case.
        code.push_back(0x37);
        start(sim, 0x8000, code);
        // A reference, not a copy: the checks after the run read the simulator's current state
        // through it, while `before` below holds the values to compare with.
        CpuState& cpu = sim.cpu();
        for (const Cell& cell : f.ram) {
            cpu.ram[cell.at] = cell.value;
        }
        for (const Byte& b : f.mem) {
            // Stops the test if the prepared byte does not land in RAM, since the roll-back check
            // would otherwise compare against a state that was never set up.
            ASSERT_TRUE(sim.poke(b.at, b.value));
        }
        cpu.p = f.p.value_or(cpu.p);
        cpu.q = f.q.value_or(cpu.q);
        cpu.r = f.r.value_or(cpu.r);
        cpu.dp = f.dp.value_or(cpu.dp);
        if (f.x) {
            cpu.setX(*f.x);
        }
        if (f.y) {
            cpu.setY(*f.y);
        }
        // Carry is set so that an instruction which clears it before faulting, or a roll-back that
        // forgets the flags, shows up in the comparison.
        cpu.carry = true;
        // The snapshots are taken after the whole setup and right before the run; any later change
        // to the setup has to stay above them.
        const CpuState before = cpu;
        const std::vector<std::uint8_t> memory = memoryCopy(sim);
        const PortOutputs ports = sim.ports();

        const StopReason stop = sim.run(100);
        ASSERT_EQ(stop.kind, f.kind) << stopText(stop, sim.map(), false);
        EXPECT_EQ(stop.pc, 0x8000);
        EXPECT_EQ(stop.address, f.address);
        EXPECT_EQ(stop.stack, f.stack);
        // An instruction taken back is not counted either. Together with the unchanged program
        // counter this makes the fault look as if the instruction had never begun.
        EXPECT_EQ(stop.steps, 0u);
        expectSameCpu(cpu, before);
        expectSameMemory(sim, memory);
        EXPECT_EQ(sim.ports().bank, ports.bank);
        EXPECT_EQ(sim.ports().c, ports.c);

        // Run again: the same fault, still nothing changed.
        const StopReason again = sim.run(100);
        EXPECT_EQ(again.kind, f.kind);
        expectSameCpu(cpu, before);
    }
}

// The roll-back covers one instruction, not the run. LIA and LIDP stay done and counted, with A =
// 5 and DP = 1000h, while the program counter rests on STD at &8005, after two and three bytes of
// code.
TEST(SimStop, AFaultKeepsWhatEarlierInstructionsDid) {
    Simulator sim;
    // LIA 5, LIDP &1000, STD, RTN
    start(sim, 0x8000, {0x02, 0x05, 0x10, 0x10, 0x00, 0x52, 0x37});
    const StopReason stop = sim.run(100);
    ASSERT_EQ(stop.kind, StopKind::RomWrite);
    EXPECT_EQ(stop.pc, 0x8005);
    EXPECT_EQ(stop.address, 0x1000);
    EXPECT_EQ(stop.steps, 2u);
    EXPECT_EQ(sim.cpu().a(), 5);
    EXPECT_EQ(sim.cpu().dp, 0x1000);
    EXPECT_EQ(sim.cpu().pc, 0x8005);
    for (const bool german : {false, true}) {
        const std::string text = stopText(stop, sim.map(), german);
        EXPECT_TRUE(contains(text, "&1000")) << text;
        EXPECT_TRUE(contains(text, "&8005")) << text;
    }
}

TEST(SimStop, FaultTextsNameTheAddressAndTheInstruction) {
    struct Case {
        Bytes code;
        std::uint16_t dp;
        StopKind kind;
    };
    // The data addresses share no digits pattern with the code address &9ABC, so finding both in
    // the text means that both were printed and neither stands in for the other.
    const std::array<Case, 3> cases = {{
        {{0x57}, 0x0123, StopKind::RomRead},
        {{0x57}, 0x2345, StopKind::UnmappedAccess},
        {{0x52}, 0x5678, StopKind::RomWrite},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.dp));
        Simulator sim;
        start(sim, 0x9ABC, c.code);
        sim.cpu().dp = c.dp;
        const StopReason stop = sim.run(10);
        ASSERT_EQ(stop.kind, c.kind);
        for (const bool german : {false, true}) {
            const std::string text = stopText(stop, sim.map(), german);
            EXPECT_TRUE(contains(text, hexAddress(c.dp))) << text;
            EXPECT_TRUE(contains(text, "&9ABC")) << text;
        }
    }
}

// --------------------------------------------------------- unsure opcodes

const std::array<std::uint8_t, 31> kUnsureOpcodes = {
    0x16, 0x17, 0x2E, 0x33, 0x36, 0x3C, 0x3D, 0x3E, 0x3F, 0x4F, 0x5C, 0x5E, 0x68, 0x6A, 0x6C, 0x6D,
    0x6E, 0x6F, 0x72, 0x73, 0x76, 0x77, 0x7B, 0xC6, 0xCD, 0xCF, 0xD3, 0xD7, 0xD9, 0xDC, 0xDE};

// The LIA before the opcode proves that the run got that far: one step, A = 5. P and the cell it
// points to are preset so that an opcode executed after all would have something to disturb.
TEST(SimStop, UnsureOpcodesStopBeforeTheyRun) {
    for (const std::uint8_t op : kUnsureOpcodes) {
        SCOPED_TRACE(static_cast<int>(op));
        Simulator sim;
        // LIA 5, the opcode, two operand-like bytes, RTN
        start(sim, 0x8000, {0x02, 0x05, op, 0x00, 0x00, 0x37});
        sim.cpu().p = 0x30;
        sim.cpu().ram[0x30] = 0x42;
        const StopReason stop = sim.run(100);
        ASSERT_EQ(stop.kind, StopKind::UnsureOpcode);
        EXPECT_EQ(stop.opcode, op);
        EXPECT_EQ(stop.pc, 0x8002);
        EXPECT_EQ(stop.steps, 1u);
        EXPECT_EQ(sim.cpu().pc, 0x8002);
        EXPECT_EQ(sim.cpu().a(), 5);
        EXPECT_EQ(sim.cpu().p, 0x30);
        EXPECT_EQ(sim.cpu().ram[0x30], 0x42);
        EXPECT_EQ(sim.cpu().r, 0x5C);
        EXPECT_TRUE(contains(stopText(stop, sim.map(), false), "&8002"));
        EXPECT_TRUE(contains(stopText(stop, sim.map(), true), "&8002"));

        // step() refuses it the same way and counts nothing.
        const StopReason stepped = sim.step();
        EXPECT_EQ(stepped.kind, StopKind::UnsureOpcode);
        EXPECT_EQ(stepped.steps, 1u);
        EXPECT_EQ(sim.cpu().pc, 0x8002);
    }
}

TEST(SimStop, TheUnsureListIsExactlyTheseOpcodes) {
    // Goes through all 256 values, so an opcode missing from the simulator's list fails as well as
    // one too many. The counter is an int because an eight-bit one would wrap at 255 and never end
    // the loop.
    for (int op = 0; op < 256; ++op) {
        const bool listed =
            std::find(kUnsureOpcodes.begin(), kUnsureOpcodes.end(), op) != kUnsureOpcodes.end();
        EXPECT_EQ(isUnsureOpcode(static_cast<std::uint8_t>(op)), listed) << op;
    }
}

TEST(SimStop, TimerTestsCannotBeAnswered) {
    // Each mask has bit 0 or bit 1 set. 81h and FFh add other bits, and the test must still be
    // refused as a whole instead of being answered from those.
    for (const std::uint8_t n : {std::uint8_t{0x01}, std::uint8_t{0x02}, std::uint8_t{0x03},
                                 std::uint8_t{0x81}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(n));
        Simulator sim;
        // LIA 5, TEST n, RTN
        start(sim, 0x8000, {0x02, 0x05, 0x6B, n, 0x37});
        const StopReason stop = sim.run(100);
        ASSERT_EQ(stop.kind, StopKind::UnsureInput);
        EXPECT_EQ(stop.pc, 0x8002);
        EXPECT_EQ(stop.steps, 1u);
        // TEST would put its answer in the zero flag. The flag is still clear and the program
        // counter still on TEST, so no guessed answer reaches the program.
        EXPECT_FALSE(sim.cpu().zero);
        EXPECT_EQ(sim.cpu().pc, 0x8002);
    }
}

// ----------------------------------------------------------------- Halted

TEST(SimStop, HaltAndPowerOffBitsStopAfterOutc) {
    struct Case {
        std::uint8_t value;
        bool halts;
    };
    // Bits 2 and 3 decide: 05h has bit 2 and halts, while 71h has bits 0, 4, 5 and 6 and runs on.
    // The other bits must not matter either way.
    const std::array<Case, 8> cases = {{
        {0x04, true},
        {0x08, true},
        {0x0C, true},
        {0x05, true},
        {0x00, false},
        {0x01, false},
        {0x02, false},
        {0x71, false},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        Simulator sim;
        start(sim, 0x8000, {0xDF, 0x37}); // OUTC, RTN
        sim.cpu().ram[kPortC] = c.value;
        const StopReason stop = sim.run(100);
        EXPECT_EQ(stop.kind, c.halts ? StopKind::Halted : StopKind::Returned);
        // The address is the same for both outcomes. A halt comes after OUTC is complete, so the
        // program counter has moved on to the RTN, and a normal end also reports that RTN. The
        // step count separates them: 1 or 2.
        EXPECT_EQ(stop.pc, 0x8001);
        EXPECT_EQ(stop.steps, c.halts ? 1u : 2u);
        // The full value must reach the port even when it halts the machine, and OUTC leaves Q
        // pointing at the port's cell as a side effect.
        EXPECT_EQ(sim.ports().c, c.value);
        EXPECT_EQ(sim.cpu().q, kPortC);
    }
}

// ---------------------------------------------------------------- stopText

TEST(SimStop, EveryKindHasItsOwnTextInBothLanguages) {
    const std::array<StopKind, 16> kinds = {
        StopKind::Returned,      StopKind::StackUnbalanced, StopKind::StepLimit,
        StopKind::Stepped,       StopKind::Reached,         StopKind::Breakpoint,
        StopKind::Paused,        StopKind::RomCall,         StopKind::NotExecutable,
        StopKind::RomWrite,      StopKind::RomRead,         StopKind::UnmappedAccess,
        StopKind::InternalRange, StopKind::UnsureOpcode,    StopKind::UnsureInput,
        StopKind::Halted};
    const MachineMap& map = machineMap(SimModel::PC1360);
    std::set<std::string> english;
    std::set<std::string> german;
    for (const StopKind kind : kinds) {
        // Each reason gets the same field values apart from the address of InternalRange, so two
        // texts can differ only through the kind's own wording.
        SCOPED_TRACE(static_cast<int>(kind));
        StopReason reason;
        reason.kind = kind;
        reason.pc = 0x8123;
        // Internal RAM addresses are small, so this kind gets 60h, the first one past the end,
        // instead of a 16-bit address.
        reason.address = kind == StopKind::InternalRange ? 0x60 : 0x4567;
        reason.from = 0x8120;
        reason.opcode = 0x16;
        reason.steps = 77;
        const std::string en = stopText(reason, map, false);
        const std::string de = stopText(reason, map, true);
        EXPECT_FALSE(en.empty());
        EXPECT_FALSE(de.empty());
        EXPECT_NE(en, de);
        english.insert(en);
        german.insert(de);
    }
    // A set keeps equal strings once, so two kinds that shared a text would make it smaller than
    // the list.
    EXPECT_EQ(english.size(), kinds.size());
    EXPECT_EQ(german.size(), kinds.size());
}

// Short values must be padded with zeros: B5h gives &00B5. The other tests search for these
// strings in the stop texts and rely on the fixed width.
TEST(SimStop, HexAddressesAreFourUpperCaseDigits) {
    struct Case {
        std::uint16_t address;
        const char* text;
    };
    const std::array<Case, 5> cases = {{
        {0x8040, "&8040"},
        {0x00B5, "&00B5"},
        {0x0000, "&0000"},
        {0xFFFF, "&FFFF"},
        {0xABCD, "&ABCD"},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(hexAddress(c.address), c.text);
    }
}

// ------------------------------------------------------------------ load

TEST(SimStop, LoadRefusesWhatIsNotRamAndWritesNothing) {
    struct Case {
        SimModel model;
        std::uint16_t address;
        std::size_t size;
        AreaKind kind;
        std::uint16_t first; // the first byte that does not fit
    };
    // Some blocks begin in a good area and some end in one. Four bytes at &33FE fit display RAM up
    // to &33FF, so the first bad address is &3400. At &7FFE the first two bytes are bank ROM, and
    // the good RAM from &8000 on does not help.
    const std::array<Case, 8> cases = {{
        {SimModel::PC1360, 0x0000, 4, AreaKind::CpuRom, 0x0000},
        {SimModel::PC1360, 0x1FFE, 4, AreaKind::CpuRom, 0x1FFE},
        {SimModel::PC1360, 0x7FFE, 4, AreaKind::BankRom, 0x7FFE},
        {SimModel::PC1360, 0x33FE, 4, AreaKind::Io, 0x3400},
        {SimModel::PC1360, 0x2000, 1, AreaKind::Unmapped, 0x2000},
        {SimModel::PC1360, 0x27FE, 4, AreaKind::Unmapped, 0x27FE},
        {SimModel::PC1350, 0x8000, 2, AreaKind::CpuRom, 0x8000},
        {SimModel::PC1403, 0xDFFF, 2, AreaKind::Unmapped, 0xDFFF},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.address));
        Simulator sim(c.model);
        const std::vector<std::uint8_t> before = memoryCopy(sim);
        const Bytes bytes(c.size, 0xA5);
        const std::optional<LoadProblem> problem = sim.load(c.address, bytes);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->address, c.first);
        EXPECT_EQ(problem->kind, c.kind);
        EXPECT_FALSE(problem->beyondEnd);
        // Loading is all or nothing: even the bytes in front of the problem, such as &33FE and
        // &33FF, must not be written.
        expectSameMemory(sim, before);
    }
}

// Four bytes from &FFFE would need &10000 and &10001. They must be refused as lying beyond the
// end, not wrapped to &0000 and reported as ROM, and the two bytes that would fit stay unwritten.
// From &FFFC the last byte is exactly &FFFF.
TEST(SimStop, LoadRefusesBytesPastTheEnd) {
    Simulator sim;
    const Bytes bytes(4, 0xA5);
    const std::optional<LoadProblem> problem = sim.load(0xFFFE, bytes);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->beyondEnd);
    EXPECT_EQ(sim.peek(0xFFFE), 0);
    EXPECT_EQ(sim.peek(0xFFFF), 0);
    // Up to the last byte is fine.
    EXPECT_FALSE(sim.load(0xFFFC, bytes).has_value());
    EXPECT_EQ(sim.peek(0xFFFF), 0xA5);
}

TEST(SimStop, LoadAcceptsRamAndDisplayRam) {
    struct Case {
        SimModel model;
        std::uint16_t address;
    };
    // A block may cross from one writable area into the next: &6FFE and &6FFF are RAM and &7000 is
    // display RAM. Three bytes from &33FD end exactly on the last display byte, &33FF.
    const std::array<Case, 7> cases = {{
        {SimModel::PC1360, 0x8000},
        {SimModel::PC1350, 0x6FFE}, // RAM, then display RAM
        {SimModel::PC1360, 0x2800},
        {SimModel::PC1360, 0x33FD},
        {SimModel::PC1350, 0x6000},
        {SimModel::PC1350, 0x7000},
        {SimModel::PC1403, 0xE000},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.address));
        Simulator sim(c.model);
        const Bytes bytes = {1, 2, 3};
        EXPECT_FALSE(sim.load(c.address, bytes).has_value());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(sim.peek(static_cast<std::uint16_t>(c.address + i)), bytes[i]);
        }
    }
    Simulator sim;
    // An empty program has no byte that could fail to fit, so it is accepted.
    EXPECT_FALSE(sim.load(0x9000, {}).has_value());
}

TEST(SimStop, PokeChangesOnlyRamAndDisplayRam) {
    struct Case {
        std::uint16_t address;
        bool accepted;
    };
    const std::array<Case, 7> cases = {{
        {0x8000, true},
        {0xFFFF, true},
        {0x2800, true},
        {0x0000, false},
        {0x4000, false},
        {0x3400, false},
        {0x2000, false},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.address));
        Simulator sim;
        EXPECT_EQ(sim.poke(c.address, 0x5A), c.accepted);
        // A refused poke must leave the byte at the zero a new simulator shows, so the return
        // value and the memory have to agree.
        EXPECT_EQ(sim.peek(c.address), c.accepted ? 0x5A : 0x00);
    }
}

// -------------------------------------------------------------- the maps

TEST(SimStop, ModelNamesFindTheirMaps) {
    struct Case {
        const char* name;
        std::optional<SimModel> model;
    };
    // Upper and lower case are equal, and the "PC" and its hyphen may be left out. The rest must
    // match in full: 13600 begins with a known number and is still refused.
    const std::array<Case, 13> cases = {{
        {"1360", SimModel::PC1360},
        {"PC-1360", SimModel::PC1360},
        {"pc1360", SimModel::PC1360},
        {"pc-1360", SimModel::PC1360},
        {"PC1360", SimModel::PC1360},
        {"1350", SimModel::PC1350},
        {"PC-1350", SimModel::PC1350},
        {"1403", SimModel::PC1403},
        {"Pc-1403", SimModel::PC1403},
        {"1500", std::nullopt},
        {"", std::nullopt},
        {"13600", std::nullopt},
        {"E500", std::nullopt},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MachineMap* map = findMachineMap(c.name);
        // An unknown name gives a null pointer, so leave the round before anything reads through
        // it.
        if (!c.model) {
            EXPECT_EQ(map, nullptr);
            continue;
        }
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->model, *c.model);
        // Compares addresses, not contents: both lookups must hand out the same map object, so
        // pointers to a map can be compared.
        EXPECT_EQ(map, &machineMap(*c.model));
    }
    const std::span<const std::string_view> ids = simulatedModelIds();
    ASSERT_EQ(ids.size(), 3u);
    // The order of the ids is fixed by these checks, with 1360 first; each id must also find a map
    // that carries the same id.
    EXPECT_EQ(ids[0], "1360");
    EXPECT_EQ(ids[1], "1350");
    EXPECT_EQ(ids[2], "1403");
    for (const std::string_view id : ids) {
        const MachineMap* map = findMachineMap(id);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->id, id);
    }
}

TEST(SimStop, AreasOfTheModels) {
    struct Case {
        SimModel model;
        std::uint16_t address;
        AreaKind kind;
    };
    // Most rows sit on both sides of a border, such as &1FFF and &2000 or &33FF and &3400, where a
    // range that is off by one would show.
    const std::array<Case, 33> cases = {{
        {SimModel::PC1360, 0x0000, AreaKind::CpuRom},
        {SimModel::PC1360, 0x1FFF, AreaKind::CpuRom},
        {SimModel::PC1360, 0x2000, AreaKind::Unmapped},
        {SimModel::PC1360, 0x27FF, AreaKind::Unmapped},
        {SimModel::PC1360, 0x2800, AreaKind::Display},
        {SimModel::PC1360, 0x303C, AreaKind::Display},
        {SimModel::PC1360, 0x33FF, AreaKind::Display},
        {SimModel::PC1360, 0x3400, AreaKind::Io},
        {SimModel::PC1360, 0x3800, AreaKind::Io},
        {SimModel::PC1360, 0x3A00, AreaKind::Io},
        {SimModel::PC1360, 0x3E00, AreaKind::Io},
        {SimModel::PC1360, 0x4000, AreaKind::BankRom},
        {SimModel::PC1360, 0x7FFF, AreaKind::BankRom},
        {SimModel::PC1360, 0x8000, AreaKind::Ram},
        {SimModel::PC1360, 0xFFFF, AreaKind::Ram},
        {SimModel::PC1350, 0x0000, AreaKind::CpuRom},
        {SimModel::PC1350, 0x1FFF, AreaKind::CpuRom},
        {SimModel::PC1350, 0x6000, AreaKind::Ram},
        {SimModel::PC1350, 0x6FFF, AreaKind::Ram},
        {SimModel::PC1350, 0x7000, AreaKind::Display},
        {SimModel::PC1350, 0x783C, AreaKind::Display},
        {SimModel::PC1350, 0x7E00, AreaKind::Io},
        {SimModel::PC1350, 0x8000, AreaKind::CpuRom},
        {SimModel::PC1350, 0xFFFF, AreaKind::CpuRom},
        {SimModel::PC1403, 0x0000, AreaKind::CpuRom},
        {SimModel::PC1403, 0x1FFF, AreaKind::CpuRom},
        {SimModel::PC1403, 0x3000, AreaKind::Display},
        {SimModel::PC1403, 0x307F, AreaKind::Display},
        {SimModel::PC1403, 0x3C00, AreaKind::Io},
        {SimModel::PC1403, 0x3E00, AreaKind::Io},
        {SimModel::PC1403, 0x4000, AreaKind::BankRom},
        {SimModel::PC1403, 0xE000, AreaKind::Ram},
        {SimModel::PC1403, 0xFFFF, AreaKind::Ram},
    }};
    for (const Case& c : cases) {
        const MachineMap& map = machineMap(c.model);
        SCOPED_TRACE(std::string(map.id) + " " + hexAddress(c.address));
        const MemoryArea area = areaAt(map, c.address);
        EXPECT_EQ(area.kind, c.kind);
        // The area returned must contain the address asked for. This holds for gaps too: an
        // unmapped address also comes back with bounds around it.
        EXPECT_LE(area.first, c.address);
        EXPECT_GE(area.last, c.address);
    }
}

TEST(SimStop, MapsAreOrderedAndTheirAddressesFitTheirAreas) {
    for (const std::string_view id : simulatedModelIds()) {
        SCOPED_TRACE(std::string(id));
        const MachineMap& map = *findMachineMap(id);
        ASSERT_FALSE(map.areas.empty());
        for (std::size_t i = 0; i < map.areas.size(); ++i) {
            EXPECT_LE(map.areas[i].first, map.areas[i].last);
            EXPECT_FALSE(map.areas[i].name.empty());
            if (i > 0) {
                // Strictly greater than the end of the area before: sorted and without overlap.
                // Gaps between areas are allowed and are what areaAt() reports as unmapped.
                EXPECT_GT(map.areas[i].first, map.areas[i - 1].last);
            }
        }
        for (std::size_t i = 0; i < map.romEntries.size(); ++i) {
            const RomEntry& entry = map.romEntries[i];
            SCOPED_TRACE(hexAddress(entry.address));
            if (i > 0) {
                // The entries must be in ascending order without duplicates, so a new routine has
                // to be inserted at its place and not appended.
                EXPECT_GT(entry.address, map.romEntries[i - 1].address);
            }
            const AreaKind kind = areaAt(map, entry.address).kind;
            EXPECT_TRUE(kind == AreaKind::CpuRom || kind == AreaKind::BankRom);
            EXPECT_FALSE(entry.english.empty());
            EXPECT_FALSE(entry.german.empty());
            EXPECT_FALSE(entry.source.empty());
            // The lookup returns a pointer to the entry in the map's own table, not to a copy or
            // to a neighbour.
            EXPECT_EQ(romEntryAt(map, entry.address), &entry);
        }
        EXPECT_EQ(areaAt(map, map.codeStart).kind, AreaKind::Ram);
        // Zero means that the model has no such address, as with the display base of the 1403.
        // Without this test, &0000 would be looked up and found to be ROM.
        if (map.displayBase != 0) {
            EXPECT_EQ(areaAt(map, map.displayBase).kind, AreaKind::Display);
        }
        if (map.annunciators != 0) {
            EXPECT_EQ(areaAt(map, map.annunciators).kind, AreaKind::Display);
        }
        if (map.bankSelect != 0) {
            EXPECT_EQ(areaAt(map, map.bankSelect).kind, AreaKind::Io);
        }
    }
    const MachineMap& pc1360 = machineMap(SimModel::PC1360);
    EXPECT_EQ(pc1360.codeStart, 0x8031);
    EXPECT_EQ(pc1360.displayBase, 0x2800);
    EXPECT_EQ(pc1360.annunciators, 0x303C);
    EXPECT_EQ(pc1360.bankSelect, 0x3400);
    EXPECT_EQ(romEntryAt(pc1360, 0x8000), nullptr);
    // The lookup needs the exact address: &13C5, one past a known entry, is not part of that
    // routine.
    EXPECT_EQ(romEntryAt(pc1360, 0x13C5), nullptr);
    const MachineMap& pc1350 = machineMap(SimModel::PC1350);
    EXPECT_EQ(pc1350.displayBase, 0x7000);
    EXPECT_EQ(pc1350.annunciators, 0x783C);
    const MachineMap& pc1403 = machineMap(SimModel::PC1403);
    EXPECT_EQ(pc1403.displayBase, 0);
    EXPECT_EQ(pc1403.bankSelect, 0x3C00);
}

} // namespace
} // namespace kx
