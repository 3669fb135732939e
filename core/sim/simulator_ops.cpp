// The SC61860's opcodes, one line each. The opcodes the sources do not
// describe for certain never get here: the run loop stops before them.

#include "sim/sim_machine.h"

namespace kx {

void Machine::execute(std::uint8_t op) {
    at_ = c_.pc;
    auto& ram = c_.ram;
    const std::uint8_t i = ram[kRegI];
    const std::uint8_t j = ram[kRegJ];

    if (op >= 0x80 && op < 0xC0) { // LP n: P <- the opcode's low six bits
        c_.p = op & 0x3F;
        next(1);
        return;
    }
    if (op >= 0xE0) { // CAL: a two-byte call into 0000h..1FFFh
        call(static_cast<std::uint16_t>((op & 0x1F) << 8 | operand(1)), 2);
        return;
    }

    // clang-format off
    switch (op) {
    case 0x00: iw(kRegI, operand(1)); next(2); return;                  // LII
    case 0x01: iw(kRegJ, operand(1)); next(2); return;                  // LIJ
    case 0x02: iw(kRegA, operand(1)); next(2); return;                  // LIA
    case 0x03: iw(kRegB, operand(1)); next(2); return;                  // LIB
    case 0x04: stepPointer(1, kRegXL); return;                          // IX
    case 0x05: stepPointer(-1, kRegXL); return;                         // DX
    case 0x06: stepPointer(1, kRegYL); return;                          // IY
    case 0x07: stepPointer(-1, kRegYL); return;                         // DY
    case 0x08: blockMove(i + 1, false); return;                         // MVW
    case 0x09: blockMove(i + 1, true); return;                          // EXW
    case 0x0A: blockMove(j + 1, false); return;                         // MVB
    case 0x0B: blockMove(j + 1, true); return;                          // EXB
    case 0x0C: blockBcd(false, false); return;                          // ADN
    case 0x0D: blockBcd(true, false); return;                           // SBN
    case 0x0E: blockBcd(false, true); return;                           // ADW
    case 0x0F: blockBcd(true, true); return;                            // SBW

    case 0x10: c_.dp = operandWord(1); next(3); return;                 // LIDP
    case 0x11: c_.dp = static_cast<std::uint16_t>((c_.dp & 0xFF00) | operand(1)); next(2); return; // LIDL
    case 0x12: c_.p = operand(1) & 0x7F; next(2); return;               // LIP
    case 0x13: c_.q = operand(1) & 0x7F; next(2); return;               // LIQ
    case 0x14: addWord(false); return;                                  // ADB
    case 0x15: addWord(true); return;                                   // SBB
    case 0x18: blockMoveExternal(i + 1, false); return;                 // MVWD
    case 0x19: blockMoveExternal(i + 1, true); return;                  // EXWD
    case 0x1A: blockMoveExternal(j + 1, false); return;                 // MVBD
    case 0x1B: blockMoveExternal(j + 1, true); return;                  // EXBD
    case 0x1C: shiftNibbles(true); return;                              // SRW
    case 0x1D: shiftNibbles(false); return;                             // SLW
    case 0x1E: fillInternal(); return;                                  // FILM
    case 0x1F: fillExternal(); return;                                  // FILD

    case 0x20: setA(c_.p); next(1); return;                             // LDP
    case 0x21: setA(c_.q); next(1); return;                             // LDQ
    case 0x22: setA(c_.r); next(1); return;                             // LDR
    case 0x23: setA(0); next(1); return;                                // RA: every source has A <- 0
    case 0x24: loadThroughX(1); return;                                 // IXL
    case 0x25: loadThroughX(-1); return;                                // DXL
    case 0x26: storeThroughY(1); return;                                // IYS
    case 0x27: storeThroughY(-1); return;                               // DYS
    case 0x28: relativeJump(!c_.zero, true); return;                    // JRNZP
    case 0x29: relativeJump(!c_.zero, false); return;                   // JRNZM
    case 0x2A: relativeJump(!c_.carry, true); return;                   // JRNCP
    case 0x2B: relativeJump(!c_.carry, false); return;                  // JRNCM
    case 0x2C: relativeJump(true, true); return;                        // JRP
    case 0x2D: relativeJump(true, false); return;                       // JRM
    case 0x2F: loop(); return;                                          // LOOP

    case 0x30: c_.p = a() & 0x7F; next(1); return;                      // STP
    case 0x31: c_.q = a() & 0x7F; next(1); return;                      // STQ
    case 0x32: c_.r = a() & 0x7F; next(1); return;                      // STR
    case 0x34: push(a()); next(1); return;                              // PUSH
    case 0x35: readProgram(); return;                                   // DATA
    case 0x37: ret(); return;                                           // RTN
    case 0x38: relativeJump(c_.zero, true); return;                     // JRZP
    case 0x39: relativeJump(c_.zero, false); return;                    // JRZM
    case 0x3A: relativeJump(c_.carry, true); return;                    // JRCP
    case 0x3B: relativeJump(c_.carry, false); return;                   // JRCM

    case 0x40: incdec(kRegI, 1); return;                                // INCI
    case 0x41: incdec(kRegI, -1); return;                               // DECI
    case 0x42: incdec(kRegA, 1); return;                                // INCA
    case 0x43: incdec(kRegA, -1); return;                               // DECA
    case 0x44: iw(c_.p, add(ir(c_.p), a(), false)); next(1); return;    // ADM
    case 0x45: iw(c_.p, sub(ir(c_.p), a(), false)); next(1); return;    // SBM
    case 0x46: iw(c_.p, logic(ir(c_.p) & a())); next(1); return;        // ANMA
    case 0x47: iw(c_.p, logic(ir(c_.p) | a())); next(1); return;        // ORMA
    case 0x48: incdec(kRegK, 1); return;                                // INCK
    case 0x49: incdec(kRegK, -1); return;                               // DECK
    case 0x4A: incdec(kRegM, 1); return;                                // INCM
    case 0x4B: incdec(kRegM, -1); return;                               // DECM
    case 0x4C: input(); return;                                         // INA
    case 0x4D: cycles = 2; next(1); return;                             // NOPW
    case 0x4E: cycles = 6u + operand(1); next(2); return;               // WAIT: one source's count

    case 0x50: advanceP(1); next(1); return;                            // INCP
    case 0x51: advanceP(-1); next(1); return;                           // DECP
    case 0x52: wr(c_.dp, a()); next(1); return;                         // STD
    case 0x53: wr(c_.dp, ir(c_.p)); next(1); return;                    // MVDM
    // READM and READ take the byte after them as their operand (both
    // emulators; one table lists them as one byte long).
    case 0x54: iw(c_.p, operand(1)); next(2); return;                   // READM
    case 0x55: iw(c_.p, rd(c_.dp)); next(1); return;                    // MVMD
    case 0x56: setA(operand(1)); next(2); return;                       // READ
    case 0x57: setA(rd(c_.dp)); next(1); return;                        // LDD
    case 0x58: swapNibbles(); return;                                   // SWP
    case 0x59: setA(ir(c_.p)); next(1); return;                         // LDM
    case 0x5A: rotate(true); return;                                    // SL
    case 0x5B: pop(); return;                                           // POP
    case 0x5D: output(ports_.ia, kPortIA); return;                      // OUTA
    case 0x5F: output(ports_.fo, kPortFO); return;                      // OUTF

    case 0x60: iw(c_.p, logic(ir(c_.p) & operand(1))); next(2); return; // ANIM
    case 0x61: iw(c_.p, logic(ir(c_.p) | operand(1))); next(2); return; // ORIM
    case 0x62: c_.zero = (ir(c_.p) & operand(1)) == 0; next(2); return; // TSIM
    case 0x63: compare(ir(c_.p), operand(1)); next(2); return;          // CPIM
    case 0x64: setA(logic(a() & operand(1))); next(2); return;          // ANIA
    case 0x65: setA(logic(a() | operand(1))); next(2); return;          // ORIA
    case 0x66: c_.zero = (a() & operand(1)) == 0; next(2); return;      // TSIA
    case 0x67: compare(a(), operand(1)); next(2); return;               // CPIA
    case 0x69: tableJump(); return;                                     // DTJ
    case 0x6B: test(); return;                                          // TEST

    case 0x70: iw(c_.p, add(ir(c_.p), operand(1), false)); next(2); return; // ADIM
    case 0x71: iw(c_.p, sub(ir(c_.p), operand(1), false)); next(2); return; // SBIM
    case 0x74: setA(add(a(), operand(1), false)); next(2); return;      // ADIA
    case 0x75: setA(sub(a(), operand(1), false)); next(2); return;      // SBIA
    case 0x78: call(operandWord(1), 3); return;                         // CALL
    case 0x79: absoluteJump(true); return;                              // JP
    case 0x7A: tableCall(); return;                                     // PTJ
    case 0x7C: absoluteJump(!c_.zero); return;                          // JPNZ
    case 0x7D: absoluteJump(!c_.carry); return;                         // JPNC
    case 0x7E: absoluteJump(c_.zero); return;                           // JPZ
    case 0x7F: absoluteJump(c_.carry); return;                          // JPC

    case 0xC0: incdec(kRegJ, 1); return;                                // INCJ
    case 0xC1: incdec(kRegJ, -1); return;                               // DECJ
    case 0xC2: incdec(kRegB, 1); return;                                // INCB
    case 0xC3: incdec(kRegB, -1); return;                               // DECB
    case 0xC4: iw(c_.p, add(ir(c_.p), a(), c_.carry)); next(1); return; // ADCM
    case 0xC5: iw(c_.p, sub(ir(c_.p), a(), c_.carry)); next(1); return; // SBCM
    case 0xC7: compare(ir(c_.p), a()); next(1); return;                 // CPMA
    case 0xC8: incdec(kRegL, 1); return;                                // INCL
    case 0xC9: incdec(kRegL, -1); return;                               // DECL
    case 0xCA: incdec(kRegN, 1); return;                                // INCN
    case 0xCB: incdec(kRegN, -1); return;                               // DECN
    case 0xCC: input(); return;                                         // INB
    case 0xCE: cycles = 3; next(1); return;                             // NOPT

    case 0xD0: c_.carry = true; c_.zero = true; next(1); return;        // SC
    case 0xD1: c_.carry = false; c_.zero = true; next(1); return;       // RC
    case 0xD2: rotate(false); return;                                   // SR
    case 0xD4: wr(c_.dp, logic(rd(c_.dp) & operand(1))); next(2); return; // ANID
    case 0xD5: wr(c_.dp, logic(rd(c_.dp) | operand(1))); next(2); return; // ORID
    case 0xD6: testExternal(); return;                                  // TSID
    case 0xD8: leave(); return;                                         // LEAVE
    case 0xDA: exchange(kRegA, kRegB); return;                          // EXAB
    case 0xDB: exchange(kRegA, c_.p); return;                           // EXAM
    case 0xDD: output(ports_.ib, kPortIB); return;                      // OUTB
    case 0xDF: outputC(); return;                                       // OUTC
    default: break;
    }
    // clang-format on
    raise(StopKind::UnsureOpcode, at_);
}

} // namespace kx
