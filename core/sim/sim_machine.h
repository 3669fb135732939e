#pragma once

// The simulator's instruction engine: the register transfers of one
// instruction, with the memory map's checks and the journal that lets a
// faulting instruction be taken back. Not for use outside core/sim.

#include "sim/simulator.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace kx {

class Machine {
public:
    Machine(CpuState& cpu, PortOutputs& ports, std::array<std::uint8_t, 65536>& memory,
            const std::array<AreaKind, 256>& pageKind, const MachineMap& map,
            std::bitset<65536>& written)
        : c_(cpu), ports_(ports), mem_(memory), pageKind_(pageKind), map_(map), written_(written) {}

    // Executes the instruction at PC. A fault leaves `fault` set; undo()
    // then restores the memory and internal RAM it wrote.
    void execute(std::uint8_t op);
    void undo();
    // After an instruction that did not fault: its memory writes count.
    void markWritten();
    void begin() {
        fault.reset();
        after.reset();
        journalSize_ = 0;
        cycles = 0;
    }

    std::optional<StopKind> fault;
    std::uint16_t faultAddress = 0;
    bool faultOnStack = false; // the fault's address came from R
    std::optional<StopKind> after; // a stop that follows the instruction (Halted)
    std::uint32_t cycles = 0;      // 0: the sources give no count

private:
    void raise(StopKind kind, std::uint16_t address) {
        if (!fault) {
            fault = kind;
            faultAddress = address;
            faultOnStack = onStack_;
        }
    }

    // Marks the internal-RAM accesses made through the stack pointer R, so
    // that a stack running out of internal RAM is told as such.
    struct StackAccess {
        explicit StackAccess(bool& flag) : flag_(flag) { flag_ = true; }
        ~StackAccess() { flag_ = false; }
        StackAccess(const StackAccess&) = delete;
        StackAccess& operator=(const StackAccess&) = delete;
        bool& flag_;
    };
    bool onStack_ = false;

    // Internal RAM: P, Q and R are seven bits wide; only 00h..5Fh exist.
    std::uint8_t ir(int index) {
        const auto at = static_cast<std::uint8_t>(index & 0x7F);
        if (at >= kInternalRamSize) {
            raise(StopKind::InternalRange, at);
            return 0;
        }
        return c_.ram[at];
    }
    void iw(int index, std::uint8_t value) {
        const auto at = static_cast<std::uint8_t>(index & 0x7F);
        if (at >= kInternalRamSize) {
            raise(StopKind::InternalRange, at);
            return;
        }
        journal_[journalSize_++] = {0x10000u + at, c_.ram[at]};
        c_.ram[at] = value;
    }

    std::uint8_t rd(std::uint16_t address) {
        const AreaKind kind = pageKind_[address >> 8];
        if (kind == AreaKind::Ram || kind == AreaKind::Display) {
            return mem_[address];
        }
        return slowRead(address);
    }
    void wr(std::uint16_t address, std::uint8_t value) {
        const AreaKind kind = pageKind_[address >> 8];
        if (kind == AreaKind::Ram || kind == AreaKind::Display) {
            journal_[journalSize_++] = {address, mem_[address]};
            mem_[address] = value;
            return;
        }
        slowWrite(address, value);
    }
    std::uint8_t slowRead(std::uint16_t address);
    void slowWrite(std::uint16_t address, std::uint8_t value);

    // Operand bytes count from the instruction's own address.
    std::uint8_t operand(int offset) { return rd(static_cast<std::uint16_t>(at_ + offset)); }
    std::uint16_t operandWord(int offset) {
        return static_cast<std::uint16_t>(operand(offset) << 8 | operand(offset + 1));
    }
    void next(int length) {
        // Memory ends at &FFFF: what follows is not the ROM at &0000.
        if (at_ + length > 0xFFFF) {
            after = StopKind::PastEnd;
        }
        c_.pc = static_cast<std::uint16_t>(at_ + length);
    }

    std::uint8_t a() const { return c_.ram[kRegA]; }
    void setA(std::uint8_t value) { iw(kRegA, value); }
    void advanceP(int count) { c_.p = static_cast<std::uint8_t>((c_.p + count) & 0x7F); }

    void push(std::uint8_t value);
    void pushWord(std::uint16_t value); // low byte at (R), high byte at (R+1)
    void pop();
    void leave(); // LEAVE: the byte on top of the stack becomes 0
    void ret();
    void call(std::uint16_t target, int length);

    void incdec(std::uint8_t reg, int delta);
    std::uint8_t add(std::uint8_t x, std::uint8_t y, bool carryIn);
    std::uint8_t sub(std::uint8_t x, std::uint8_t y, bool borrowIn);
    void compare(std::uint8_t x, std::uint8_t y);
    std::uint8_t logic(std::uint8_t value);
    void addWord(bool subtract);

    void relativeJump(bool taken, bool forward);
    void absoluteJump(bool taken);
    void loop();
    void tableCall();
    void tableJump();

    void stepPointer(int delta, std::uint8_t low);
    void loadThroughX(int delta);
    void storeThroughY(int delta);

    void blockBcd(bool subtract, bool withQ);
    void blockMove(int count, bool exchange);
    void blockMoveExternal(int count, bool exchange);
    void shiftNibbles(bool right);
    void fillInternal();
    void fillExternal();
    void readProgram();
    void rotate(bool left);
    void swapNibbles();
    void exchange(int first, int second);
    void testExternal();
    void input();
    void test();
    void output(std::uint8_t& port, std::uint8_t cell);
    void outputC();

    struct Undo {
        std::uint32_t where; // internal RAM cells are 10000h + index
        std::uint8_t old;
    };
    // The most one instruction writes: EXWD and EXBD, 256 bytes on each side.
    std::array<Undo, 1024> journal_{};
    std::size_t journalSize_ = 0;
    std::uint16_t at_ = 0; // the address of the instruction being executed

    CpuState& c_;
    PortOutputs& ports_;
    std::array<std::uint8_t, 65536>& mem_;
    const std::array<AreaKind, 256>& pageKind_;
    const MachineMap& map_;
    std::bitset<65536>& written_;
};

} // namespace kx
