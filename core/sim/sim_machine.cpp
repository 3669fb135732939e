// The register transfers behind the SC61860's instructions. Where the known
// sources disagree on a detail, the reading most of them share is taken and
// said at the place it matters.

#include "sim/sim_machine.h"

namespace kx {
namespace {

// The inputs TEST reads that nothing here drives: the 512 ms and 2 ms timers.
constexpr std::uint8_t kTimerInputs = 0x03;
// Port C bits that stop the CPU: halt and power off.
constexpr std::uint8_t kHaltBits = 0x0C;

std::uint8_t bcdAdd(std::uint8_t x, std::uint8_t y, bool& carry) {
    int low = (x & 0x0F) + (y & 0x0F) + (carry ? 1 : 0);
    int high = (x >> 4) + (y >> 4);
    if (low > 9) {
        low -= 10;
        high += 1;
    }
    carry = high > 9;
    if (carry) {
        high -= 10;
    }
    return static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
}

std::uint8_t bcdSub(std::uint8_t x, std::uint8_t y, bool& borrow) {
    int low = (x & 0x0F) - (y & 0x0F) - (borrow ? 1 : 0);
    int high = (x >> 4) - (y >> 4);
    if (low < 0) {
        low += 10;
        high -= 1;
    }
    borrow = high < 0;
    if (borrow) {
        high += 10;
    }
    return static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
}

} // namespace

void Machine::undo() {
    while (journalSize_ > 0) {
        const Undo& u = journal_[--journalSize_];
        if (u.where >= 0x10000) {
            c_.ram[u.where - 0x10000] = u.old;
        } else {
            mem_[u.where] = u.old;
        }
    }
}

void Machine::markWritten() {
    for (std::size_t k = 0; k < journalSize_; ++k) {
        if (journal_[k].where < 0x10000) {
            written_.set(journal_[k].where);
        }
    }
}

std::uint8_t Machine::slowRead(std::uint16_t address) {
    switch (areaAt(map_, address).kind) {
    case AreaKind::Ram:
    case AreaKind::Display:
        return mem_[address];
    case AreaKind::CpuRom:
    case AreaKind::BankRom:
        raise(StopKind::RomRead, address);
        return 0;
    case AreaKind::Io:
    case AreaKind::Unmapped:
        break;
    }
    raise(StopKind::UnmappedAccess, address);
    return 0;
}

void Machine::slowWrite(std::uint16_t address, std::uint8_t value) {
    switch (areaAt(map_, address).kind) {
    case AreaKind::Ram:
    case AreaKind::Display:
        journal_[journalSize_++] = {address, mem_[address]};
        mem_[address] = value;
        return;
    case AreaKind::CpuRom:
    case AreaKind::BankRom:
        raise(StopKind::RomWrite, address);
        return;
    case AreaKind::Io:
        // Latches and the keyboard strobe drive hardware that is not
        // simulated; the bank register is kept for the debugger. The
        // journal entry only marks the address as written.
        journal_[journalSize_++] = {address, mem_[address]};
        if (address == map_.bankSelect) {
            ports_.bank = value & 0x07;
        }
        return;
    case AreaKind::Unmapped:
        break;
    }
    raise(StopKind::UnmappedAccess, address);
}

void Machine::push(std::uint8_t value) {
    const StackAccess stack(onStack_);
    c_.r = static_cast<std::uint8_t>((c_.r - 1) & 0x7F);
    iw(c_.r, value);
}

void Machine::pushWord(std::uint16_t value) {
    const StackAccess stack(onStack_);
    c_.r = static_cast<std::uint8_t>((c_.r - 2) & 0x7F);
    iw(c_.r, static_cast<std::uint8_t>(value));
    iw(c_.r + 1, static_cast<std::uint8_t>(value >> 8));
}

void Machine::pop() {
    const StackAccess stack(onStack_);
    const std::uint8_t value = ir(c_.r);
    setA(value);
    c_.r = static_cast<std::uint8_t>((c_.r + 1) & 0x7F);
    next(1);
}

void Machine::leave() {
    const StackAccess stack(onStack_);
    iw(c_.r, 0);
    next(1);
}

void Machine::ret() {
    const StackAccess stack(onStack_);
    const std::uint8_t low = ir(c_.r);
    const std::uint8_t high = ir(c_.r + 1);
    c_.r = static_cast<std::uint8_t>((c_.r + 2) & 0x7F);
    c_.pc = static_cast<std::uint16_t>(high << 8 | low);
}

void Machine::call(std::uint16_t target, int length) {
    pushWord(static_cast<std::uint16_t>(at_ + length));
    c_.pc = target;
}

void Machine::incdec(std::uint8_t reg, int delta) {
    const std::uint8_t old = c_.ram[reg];
    const auto value = static_cast<std::uint8_t>(old + delta);
    iw(reg, value);
    c_.zero = value == 0;
    c_.carry = delta > 0 ? value == 0 : old == 0;
    c_.q = reg;
    next(1);
}

std::uint8_t Machine::add(std::uint8_t x, std::uint8_t y, bool carryIn) {
    const int sum = x + y + (carryIn ? 1 : 0);
    c_.carry = sum > 0xFF;
    c_.zero = (sum & 0xFF) == 0;
    return static_cast<std::uint8_t>(sum);
}

std::uint8_t Machine::sub(std::uint8_t x, std::uint8_t y, bool borrowIn) {
    const int diff = x - y - (borrowIn ? 1 : 0);
    c_.carry = diff < 0;
    c_.zero = (diff & 0xFF) == 0;
    return static_cast<std::uint8_t>(diff);
}

void Machine::compare(std::uint8_t x, std::uint8_t y) {
    c_.carry = x < y;
    c_.zero = x == y;
}

std::uint8_t Machine::logic(std::uint8_t value) {
    c_.zero = value == 0;
    return value;
}

// ADB and SBB: the little-endian word at (P), (P+1) and BA.
void Machine::addWord(bool subtract) {
    const int word = ir(c_.p) | ir(c_.p + 1) << 8;
    const int ba = c_.ba();
    const int result = subtract ? word - ba : word + ba;
    c_.carry = result > 0xFFFF || result < 0;
    c_.zero = (result & 0xFFFF) == 0;
    iw(c_.p, static_cast<std::uint8_t>(result));
    iw(c_.p + 1, static_cast<std::uint8_t>(result >> 8));
    advanceP(1);
    next(1);
}

void Machine::relativeJump(bool taken, bool forward) {
    const std::uint8_t distance = operand(1);
    if (!taken) {
        next(2);
        return;
    }
    // The distance counts from the distance byte itself (two sources of
    // three, and the way the assembler counts it).
    const auto base = static_cast<std::uint16_t>(at_ + 1);
    c_.pc = static_cast<std::uint16_t>(forward ? base + distance : base - distance);
}

void Machine::absoluteJump(bool taken) {
    const std::uint16_t target = operandWord(1);
    if (taken) {
        c_.pc = target;
    } else {
        next(3);
    }
}

// LOOP: counts down the byte on top of the stack. The counter is dropped
// when the loop ends, so a PUSH before the loop leaves the stack balanced:
// the reading of one source; another drops it on every jump, which no loop
// could survive, and the third does not say.
void Machine::loop() {
    std::uint8_t old = 0;
    {
        const StackAccess stack(onStack_);
        old = ir(c_.r);
        iw(c_.r, static_cast<std::uint8_t>(old - 1));
    }
    const auto value = static_cast<std::uint8_t>(old - 1);
    c_.carry = old == 0;
    c_.zero = value == 0;
    if (c_.carry) {
        c_.r = static_cast<std::uint8_t>((c_.r + 1) & 0x7F);
        next(2);
    } else {
        relativeJump(true, false);
    }
}

// PTJ count, address: the address becomes the return address of the table
// jump that follows.
void Machine::tableCall() {
    c_.h = operand(1);
    pushWord(operandWord(2));
    next(4);
}

// DTJ: H entries of (value, address high, address low), then the default.
void Machine::tableJump() {
    auto at = static_cast<std::uint16_t>(at_ + 1);
    for (int k = 0; k < c_.h; ++k) {
        const std::uint8_t value = rd(at);
        const auto target = static_cast<std::uint16_t>(rd(static_cast<std::uint16_t>(at + 1)) << 8 |
                                                       rd(static_cast<std::uint16_t>(at + 2)));
        if (value == a()) {
            c_.pc = target;
            return;
        }
        at = static_cast<std::uint16_t>(at + 3);
    }
    c_.pc = static_cast<std::uint16_t>(rd(at) << 8 | rd(static_cast<std::uint16_t>(at + 1)));
}

// IX, DX, IY, DY: Q gets the address of the register's high byte (two
// sources of three; one copies the byte's contents instead).
void Machine::stepPointer(int delta, std::uint8_t low) {
    const auto value = static_cast<std::uint16_t>((c_.ram[low] | c_.ram[low + 1] << 8) + delta);
    iw(low, static_cast<std::uint8_t>(value));
    iw(low + 1, static_cast<std::uint8_t>(value >> 8));
    c_.dp = value;
    c_.q = static_cast<std::uint8_t>(low + 1);
    next(1);
}

void Machine::loadThroughX(int delta) {
    stepPointer(delta, kRegXL);
    setA(rd(c_.dp));
}

void Machine::storeThroughY(int delta) {
    stepPointer(delta, kRegYL);
    wr(c_.dp, a());
}

// ADN, SBN, ADW, SBW: I+1 BCD bytes from (P) downwards, the lowest digit
// pair at the highest address.
void Machine::blockBcd(bool subtract, bool withQ) {
    const int count = c_.ram[kRegI] + 1;
    bool carry = false;
    bool allZero = true;
    for (int k = 0; k < count; ++k) {
        const std::uint8_t x = ir(c_.p - k);
        std::uint8_t y = 0;
        if (withQ) {
            y = ir(c_.q - k);
        } else if (k == 0) {
            y = a();
        }
        const std::uint8_t result = subtract ? bcdSub(x, y, carry) : bcdAdd(x, y, carry);
        iw(c_.p - k, result);
        allZero = allZero && result == 0;
    }
    c_.carry = carry;
    c_.zero = allZero;
    c_.p = static_cast<std::uint8_t>((c_.p - count) & 0x7F);
    if (withQ) {
        // Two sources of three end Q one further down than P.
        c_.q = static_cast<std::uint8_t>((c_.q - count - 1) & 0x7F);
    }
    next(1);
}

// MVW, EXW, MVB, EXB inside internal RAM, upwards from P and Q.
void Machine::blockMove(int count, bool exchange) {
    for (int k = 0; k < count; ++k) {
        const std::uint8_t from = ir(c_.q + k);
        if (exchange) {
            iw(c_.q + k, ir(c_.p + k));
        }
        iw(c_.p + k, from);
    }
    advanceP(count);
    c_.q = static_cast<std::uint8_t>((c_.q + count) & 0x7F);
    next(1);
}

// MVWD, EXWD, MVBD, EXBD between internal RAM at P and memory at DP. DP ends
// on the last byte it touched (two sources of three).
void Machine::blockMoveExternal(int count, bool exchange) {
    for (int k = 0; k < count; ++k) {
        const auto at = static_cast<std::uint16_t>(c_.dp + k);
        const std::uint8_t from = rd(at);
        if (exchange) {
            wr(at, ir(c_.p + k));
        }
        iw(c_.p + k, from);
    }
    advanceP(count);
    c_.dp = static_cast<std::uint16_t>(c_.dp + count - 1);
    next(1);
}

// SRW moves nibbles towards higher addresses from (P) up, SLW towards lower
// addresses from (P) down; a zero nibble comes in at the first byte.
void Machine::shiftNibbles(bool right) {
    const int count = c_.ram[kRegI] + 1;
    const int direction = right ? 1 : -1;
    std::uint8_t carried = 0;
    for (int k = 0; k < count; ++k) {
        const int at = c_.p + direction * k;
        const std::uint8_t b = ir(at);
        if (right) {
            iw(at, static_cast<std::uint8_t>(carried << 4 | b >> 4));
            carried = b & 0x0F;
        } else {
            iw(at, static_cast<std::uint8_t>(b << 4 | carried));
            carried = b >> 4;
        }
    }
    advanceP(direction * count);
    next(1);
}

void Machine::fillInternal() {
    const int count = c_.ram[kRegI] + 1;
    for (int k = 0; k < count; ++k) {
        iw(c_.p + k, a());
    }
    advanceP(count);
    next(1);
}

// FILD: DP ends on the last byte filled, as for MVWD.
void Machine::fillExternal() {
    const int count = c_.ram[kRegI] + 1;
    for (int k = 0; k < count; ++k) {
        wr(static_cast<std::uint16_t>(c_.dp + k), a());
    }
    c_.dp = static_cast<std::uint16_t>(c_.dp + count - 1);
    next(1);
}

// DATA: I+1 bytes from memory at BA. BA is left as it was; the sources
// split on whether it moves, and neither reading has a majority.
void Machine::readProgram() {
    const int count = c_.ram[kRegI] + 1;
    const std::uint16_t from = c_.ba();
    for (int k = 0; k < count; ++k) {
        iw(c_.p + k, rd(static_cast<std::uint16_t>(from + k)));
    }
    advanceP(count);
    next(1);
}

// SL and SR rotate A through the carry; Z stays (two sources of three).
void Machine::rotate(bool left) {
    const std::uint8_t value = a();
    if (left) {
        setA(static_cast<std::uint8_t>(value << 1 | (c_.carry ? 0x01 : 0)));
        c_.carry = (value & 0x80) != 0;
    } else {
        setA(static_cast<std::uint8_t>(value >> 1 | (c_.carry ? 0x80 : 0)));
        c_.carry = (value & 0x01) != 0;
    }
    next(1);
}

void Machine::swapNibbles() {
    setA(static_cast<std::uint8_t>(a() << 4 | a() >> 4));
    next(1);
}

void Machine::exchange(int first, int second) {
    const std::uint8_t value = ir(first);
    iw(first, ir(second));
    iw(second, value);
    next(1);
}

// TSID: two sources of three leave the byte read in.
void Machine::testExternal() {
    const std::uint8_t value = rd(c_.dp);
    c_.zero = (value & operand(1)) == 0;
    const StackAccess stack(onStack_);
    iw(c_.r - 1, value);
    next(2);
}

// INA, INB: no key is pressed and no input line is high.
void Machine::input() {
    setA(0);
    c_.zero = true;
    next(1);
}

// TEST: BRK, reset and the cassette input all read 0; the timers would need
// the machine's real timing, so asking for them stops the run.
void Machine::test() {
    if ((operand(1) & kTimerInputs) != 0) {
        raise(StopKind::UnsureInput, at_);
        return;
    }
    c_.zero = true;
    next(2);
}

void Machine::output(std::uint8_t& port, std::uint8_t cell) {
    port = c_.ram[cell];
    c_.q = cell;
    next(1);
}

void Machine::outputC() {
    output(ports_.c, kPortC);
    if ((ports_.c & kHaltBits) != 0) {
        after = StopKind::Halted;
    }
}

} // namespace kx
