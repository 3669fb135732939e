/*
 * Turns the reason a run stopped into one sentence for the user, in German or English. stopText
 * picks the language; both versions switch over the same stop kinds and build their sentences from
 * the same small helpers for step counts, area names, ROM routines and the calling address. A new
 * stop kind or a changed meaning of a StopReason field therefore has to be carried into both.
 */
#include "sim/stop_reason.h"

#include "assembler/opcode_table.h"

#include <cstdio>

namespace kx {
namespace {

// The German plural is in the dative because the callers put it after "nach": "nach 1 Schritt",
// but "nach 2 Schritten".
std::string count(std::uint64_t steps, bool german) {
    std::string text = std::to_string(steps);
    if (german) {
        return text + (steps == 1 ? " Schritt" : " Schritten");
    }
    return text + (steps == 1 ? " step" : " steps");
}

// "display RAM", "CPU ROM", ... for a message about an address.
std::string areaName(const MachineMap& map, std::uint16_t address, bool german) {
    // English uses the name stored in the map as it is, while German goes by the kind. Only CpuRom
    // needs the name as well, since it covers both the BASIC ROM and the CPU ROM.
    const MemoryArea area = areaAt(map, address);
    if (!german) {
        return std::string(area.name);
    }
    switch (area.kind) {
    case AreaKind::Unmapped:
        return "nicht belegt";
    case AreaKind::Ram:
        return "RAM";
    case AreaKind::Display:
        return "Anzeige-RAM";
    case AreaKind::CpuRom:
        return area.name == "BASIC ROM" ? "BASIC-ROM" : "CPU-ROM";
    case AreaKind::BankRom:
        return "Bank-ROM";
    case AreaKind::Io:
        return "Register";
    }
    return std::string(area.name);
}

// Brings its own leading space and brackets and is empty for an address without an entry, so the
// caller can insert it into a sentence unconditionally.
std::string routine(const MachineMap& map, std::uint16_t address, bool german) {
    const RomEntry* entry = romEntryAt(map, address);
    if (!entry) {
        return {};
    }
    return " (" + std::string(german ? entry->german : entry->english) + ")";
}

// Where a run that left its program came from.
std::string origin(const StopReason& s, bool german) {
    // After a reset the previous PC equals the entry address, so a program that stops right at its
    // entry has no origin to report.
    if (s.from == s.address) {
        return {};
    }
    return (german ? "; aufgerufen von " : "; called from ") + hexAddress(s.from);
}

// s.pc is where the CPU stood at the stop and s.address the place the reason is about. They differ
// for a faulting access: an instruction at &2000 writing to ROM has its own address in "by" and
// the ROM address in "where".
std::string german(const StopReason& s, const MachineMap& map) {
    const std::string at = hexAddress(s.pc);
    const std::string where = hexAddress(s.address);
    const std::string by = " (Befehl bei " + at + ")";
    switch (s.kind) {
    case StopKind::Returned:
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and the "c" of the next part would be one. The byte is a u-umlaut in Latin-1,
        // so the German text is not UTF-8.
        return "Zum Aufrufer zur\xFC"
               "ckgekehrt nach " +
               count(s.steps, true) + " (RTN bei " + at + ")";
    case StopKind::StackUnbalanced:
        return "RTN bei " + at + " nimmt mehr vom Stapel, als das Programm abgelegt hat";
    case StopKind::StepLimit:
        return "Schrittgrenze erreicht bei " + at + " nach " + count(s.steps, true);
    case StopKind::Stepped:
        return "Angehalten bei " + at + " nach " + count(s.steps, true);
    case StopKind::Reached:
        return at + " erreicht nach " + count(s.steps, true);
    case StopKind::Breakpoint:
        return "Haltepunkt bei " + at + " nach " + count(s.steps, true);
    case StopKind::Paused:
        return "Unterbrochen bei " + at + " nach " + count(s.steps, true);
    case StopKind::RomCall:
        return "Aufruf von " + where + routine(map, s.address, true) +
               " im ROM, das hier nicht vorhanden ist" + origin(s, true);
    case StopKind::NotExecutable:
        // No split is needed here, as "h" is not a hex digit.
        return "Ausf\xFChrung bei " + where + " (" + areaName(map, s.address, true) +
               "): dort steht kein Programm" + origin(s, true);
    case StopKind::RomWrite:
        return "Schreiben ins ROM bei " + where + by;
    case StopKind::RomRead:
        return "Lesen aus dem ROM bei " + where + ", dessen Inhalt hier nicht vorhanden ist" + by;
    case StopKind::UnmappedAccess:
        return "Zugriff auf " + where + " (" + areaName(map, s.address, true) + "), das die PC-" +
               std::string(map.id) + " so nicht kennt" + by;
    case StopKind::InternalRange:
        // The stack flag only changes the opening words: with it the sentence starts with the
        // overflow and continues in lower case, without it the address itself opens the sentence.
        // An internal address fits in one byte, so 0060h is shown as "60h".
        return std::string(s.stack ? "Stapel \xFC"
                                     "bergelaufen: der Stapelzeiger R zeigt auf "
                                   : "") +
               (s.stack ? "interne RAM-Adresse " : "Interne RAM-Adresse ") +
               hexDigits(static_cast<std::uint8_t>(s.address)) + "h, hinter 5Fh" + by;
    case StopKind::UnsureOpcode:
        return "Opcode " + hexDigits(s.opcode) + "h (" + OpcodeTable()[s.opcode].mnemonic +
               ") bei " + at + ": sein Verhalten ist nicht sicher bekannt, er wird nicht simuliert";
    case StopKind::UnsureInput:
        return "TEST bei " + at + " fragt einen Zeitgeber ab, der nicht simuliert wird";
    // Uses s.address, which the run loop sets to the instruction just executed; s.pc may already
    // be past it.
    case StopKind::Halted:
        return "Das Programm hat die CPU angehalten oder ausgeschaltet (OUTC bei " + where + ")";
    case StopKind::PastEnd:
        return "Das Programm ist \xFC"
               "ber &FFFF hinausgelaufen, das Ende des Adressraums (Befehl bei " +
               where + ")";
    }
    // Reached only by a value that none of the cases names; the text is then empty.
    return {};
}

// Has the same cases in the same order as the German version, but its sentences start in lower
// case.
std::string english(const StopReason& s, const MachineMap& map) {
    const std::string at = hexAddress(s.pc);
    const std::string where = hexAddress(s.address);
    const std::string by = " (instruction at " + at + ")";
    switch (s.kind) {
    case StopKind::Returned:
        // The count includes the final RTN, because the run loop counts it before it stops.
        return "returned to the caller after " + count(s.steps, false) + " (RTN at " + at + ")";
    case StopKind::StackUnbalanced:
        return "RTN at " + at + " would take more from the stack than the program pushed";
    case StopKind::StepLimit:
        return "step limit reached at " + at + " after " + count(s.steps, false);
    case StopKind::Stepped:
        return "stopped at " + at + " after " + count(s.steps, false);
    case StopKind::Reached:
        return "reached " + at + " after " + count(s.steps, false);
    case StopKind::Breakpoint:
        return "breakpoint at " + at + " after " + count(s.steps, false);
    case StopKind::Paused:
        return "paused at " + at + " after " + count(s.steps, false);
    case StopKind::RomCall:
        // The routine's name and the origin are both optional: without them the sentence reads
        // "call into ROM at &1234, which is not present".
        return "call into ROM at " + where + routine(map, s.address, false) +
               ", which is not present" + origin(s, false);
    case StopKind::NotExecutable:
        return "execution reached " + where + " (" + areaName(map, s.address, false) +
               "), which holds no program" + origin(s, false);
    case StopKind::RomWrite:
        return "write into ROM at " + where + by;
    case StopKind::RomRead:
        return "read of ROM at " + where + ", whose contents are not present" + by;
    case StopKind::UnmappedAccess:
        return "access to " + where + " (" + areaName(map, s.address, false) + "), which the PC-" +
               std::string(map.id) + " model does not cover" + by;
    case StopKind::InternalRange:
        // As in the German text, the stack flag puts the overflow in front of the same address
        // wording.
        return std::string(s.stack ? "stack overflow: the stack pointer R points to " : "") +
               "internal RAM address " + hexDigits(static_cast<std::uint8_t>(s.address)) +
               "h, beyond 5Fh" + by;
    case StopKind::UnsureOpcode:
        return "opcode " + hexDigits(s.opcode) + "h (" + OpcodeTable()[s.opcode].mnemonic +
               ") at " + at + ": its behaviour is not known for certain, so it is not simulated";
    case StopKind::UnsureInput:
        return "TEST at " + at + " reads a timer, which is not simulated";
    case StopKind::Halted:
        return "the program halted or switched off the CPU (OUTC at " + where + ")";
    case StopKind::PastEnd:
        return "the program ran past &FFFF, the end of the address space (instruction at " +
               where + ")";
    }
    return {};
}

} // namespace

std::string hexAddress(std::uint16_t address) {
    char text[8];
    // Pads to four digits, so 1Fh becomes "&001F"; with the terminator that is six characters,
    // which fit the buffer.
    std::snprintf(text, sizeof text, "&%04X", address);
    return text;
}

std::string hexDigits(std::uint8_t value) {
    char text[4];
    // Two digits without a prefix, so 5 becomes "05"; the callers add the "h" themselves.
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string stopText(const StopReason& reason, const MachineMap& map, bool germanText) {
    return germanText ? german(reason, map) : english(reason, map);
}

} // namespace kx
