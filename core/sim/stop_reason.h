#pragma once

#include "sim/machine_map.h"

#include <cstdint>
#include <string>

namespace kx {

// Why a run ended. Every stop but Returned means the program did not finish
// the way a CALL from BASIC would have seen it finish.
enum class StopKind {
    Returned,        // RTN with the stack as it was at the start
    StackUnbalanced, // RTN that would take more than was pushed since the start
    StepLimit,       // the step budget ran out
    Stepped,         // step() or stepOver() finished its instruction
    Reached,         // runTo() arrived at its address
    Breakpoint,      // about to execute an instruction that carries a breakpoint
    Paused,          // the caller asked the run to pause (debugger)
    RomCall,         // execution reached a ROM routine that is not modelled
    NotExecutable,   // execution reached display RAM, a register or an unmapped address
    RomWrite,        // a write into ROM
    RomRead,         // a read of ROM, whose bytes are not here
    UnmappedAccess,  // a read or write of an address no known area covers, or of a write-only
                     // register
    InternalRange,   // P, Q or R pointed past the 96 bytes of internal RAM
    UnsureOpcode,    // an opcode whose behaviour the known sources do not agree on or do not know
    UnsureInput,     // an input the simulator cannot answer truthfully (the timers of TEST)
    Halted,          // the program set the halt or power-off bit of port C
    PastEnd,         // the program ran past &FFFF, the end of the address space
};

struct StopReason {
    StopKind kind = StopKind::Returned;
    std::uint16_t pc = 0;      // the instruction the run stopped at (not yet executed)
    std::uint16_t address = 0; // the memory or internal address concerned, where there is one
    std::uint8_t opcode = 0;   // for UnsureOpcode
    std::uint64_t steps = 0;   // instructions executed since the last reset
    // For RomCall and NotExecutable: the last instruction executed before,
    // which jumped or called there (equal to `address` when the run began there).
    std::uint16_t from = 0;
    // For InternalRange: the address came from the stack pointer R (a push
    // past the bottom of internal RAM or a pop past its top).
    bool stack = false;
};

// One line saying what happened, for the command line and the debugger,
// e.g. "returned to the caller after 12 steps (RTN at &8040)" or
// "call into ROM at &088A (X <- unsigned 16-bit value at 18h/19h), which is
// not present; called from &8035". Addresses are "&" and upper-case hex.
std::string stopText(const StopReason& reason, const MachineMap& map, bool german);

// Hexadecimal address as the machine's manuals write it: "&8040".
std::string hexAddress(std::uint16_t address);
// Two upper-case hexadecimal digits: "0A".
std::string hexDigits(std::uint8_t value);

} // namespace kx
