/*
 * Describes the simulated pocket computers, each by its memory areas, its known ROM routines and a
 * few key addresses, and answers questions about them. A caller first gets a model's map, by
 * enumerator or by name, and then asks it which area or which ROM routine belongs to an address.
 * Those two look-ups are binary searches, so the tables must be in ascending address order, which
 * is checked when the program is built.
 */
#include "sim/machine_map.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kx {
namespace {

// Sources named in the help page beside each routine.
constexpr std::string_view kAld = "aldweb.com PC-1360 pages";
constexpr std::string_view kGym = "gymfan.de PC-1350/PC-1360 routine table";
constexpr std::string_view kPeDump = "PockEmul's ROM images, inspected";
constexpr std::string_view kPeLcc = "PockEmul's littleC library";
constexpr std::string_view kFfxRom = "ffxx68's PC-1403 ROM notes";
constexpr std::string_view kFfxLc = "ffxx68's littleC for the PC-1403";

using B = RomBehaviour;

// The PC-1360: a 32 KB card is the usual set-up and the one machine code is
// written for (BASIC moved up, code from &8031).
constexpr std::array<MemoryArea, 8> k1360Areas{{
    {0x0000, 0x1FFF, AreaKind::CpuRom, "CPU ROM"},
    {0x2800, 0x33FF, AreaKind::Display, "display RAM"},
    {0x3400, 0x3400, AreaKind::Io, "ROM bank select"},
    {0x3800, 0x3800, AreaKind::Io, "output latch 1"},
    {0x3A00, 0x3A00, AreaKind::Io, "output latch 2"},
    {0x3E00, 0x3E00, AreaKind::Io, "keyboard strobe"},
    {0x4000, 0x7FFF, AreaKind::BankRom, "bank ROM"},
    {0x8000, 0xFFFF, AreaKind::Ram, "RAM card"},
}};

// A row holds the address, the behaviour, the English and German text and the source. A new row
// goes in at its place by address, and the array's count goes up with it. Look-ups match the exact
// address, so a vector carries the behaviour of its target itself: 1E94h repeats the DisplayOn of
// 13C8h, and a change to one belongs in the other. An umlaut is written as a \x escape, which
// swallows all hex digits after it; "l\xF6schen" works because "s" is not one.
constexpr std::array<RomEntry, 41> k1360Entries{{
    {0x0000, B::NotModelled, "reset", "Neustart", kAld},
    {0x0035, B::NotModelled, "power off", "Ausschalten", kAld},
    {0x00B5, B::KeyNone, "keyboard poll, no wait (carry set = key in A)",
     "Tastaturabfrage ohne Warten (Carry gesetzt = Taste in A)", kGym},
    {0x0594, B::NotModelled, "X <- Y ^ X (power)", "X <- Y ^ X (Potenz)", kGym},
    {0x088A, B::NotModelled, "X <- unsigned 16-bit value at 18h/19h",
     "X <- 16-Bit-Wert ohne Vorzeichen aus 18h/19h", kGym},
    {0x0891, B::NotModelled, "X <- signed 16-bit value at 18h/19h",
     "X <- 16-Bit-Wert mit Vorzeichen aus 18h/19h", kGym},
    {0x090E, B::NotModelled, "(18h) <- X as 0..255", "(18h) <- X als 0..255", kGym},
    {0x0912, B::NotModelled, "(18h/19h) <- X as -32768..32767", "(18h/19h) <- X als -32768..32767",
     kGym},
    {0x091D, B::NotModelled, "(18h/19h) <- X as 0..65535", "(18h/19h) <- X als 0..65535", kGym},
    {0x0A74, B::NotModelled, "X <- Y with the sign bit in 31h", "X <- Y mit Vorzeichenbit in 31h",
     kGym},
    {0x0A7D, B::NotModelled, "X <- Y", "X <- Y", kGym},
    {0x0A82, B::NotModelled, "X <- Z with the sign bit in 31h", "X <- Z mit Vorzeichenbit in 31h",
     kGym},
    {0x0A8B, B::NotModelled, "X <- Z", "X <- Z", kGym},
    {0x0A90, B::NotModelled, "X <- W with the sign bit in 31h", "X <- W mit Vorzeichenbit in 31h",
     kGym},
    {0x0A99, B::NotModelled, "X <- W", "X <- W", kGym},
    {0x0AA0, B::NotModelled, "Y <- X with the sign bit in 31h", "Y <- X mit Vorzeichenbit in 31h",
     kGym},
    {0x0AA9, B::NotModelled, "Y <- X", "Y <- X", kGym},
    {0x0AAE, B::NotModelled, "Y <- W with the sign bit in 31h", "Y <- W mit Vorzeichenbit in 31h",
     kGym},
    {0x0AB7, B::NotModelled, "Y <- W", "Y <- W", kGym},
    {0x0ABA, B::NotModelled, "Z <- X with the sign bit in 31h", "Z <- X mit Vorzeichenbit in 31h",
     kGym},
    {0x0AC3, B::NotModelled, "Z <- X", "Z <- X", kGym},
    {0x0AC6, B::NotModelled, "W <- X with the sign bit in 31h", "W <- X mit Vorzeichenbit in 31h",
     kGym},
    {0x0ACF, B::NotModelled, "W <- X", "W <- X", kGym},
    {0x0AD2, B::NotModelled, "W <- Y with the sign bit in 31h", "W <- Y mit Vorzeichenbit in 31h",
     kGym},
    {0x0ADB, B::NotModelled, "W <- Y", "W <- Y", kGym},
    {0x0ADE, B::NotModelled, "Z <- Y", "Z <- Y", kGym},
    {0x0B8A, B::NotModelled, "X <-> Y with the sign bits in 31h",
     "X <-> Y mit Vorzeichenbits in 31h", kGym},
    {0x0B97, B::NotModelled, "X <-> Y", "X <-> Y", kGym},
    {0x0BDB, B::NotModelled, "X <- 0 with the sign bit in 31h", "X <- 0 mit Vorzeichenbit in 31h",
     kGym},
    {0x0BDE, B::NotModelled, "X <- 0", "X <- 0", kGym},
    {0x0BE5, B::NotModelled, "Y <- 0 with the sign bit in 31h", "Y <- 0 mit Vorzeichenbit in 31h",
     kGym},
    {0x0BEB, B::NotModelled, "Z <- 0 with the sign bit in 31h", "Z <- 0 mit Vorzeichenbit in 31h",
     kGym},
    {0x0BF1, B::NotModelled, "clear the mantissa of X", "Mantisse von X l\xF6schen", kGym},
    {0x0BFB, B::NotModelled, "clear the mantissa of Y", "Mantisse von Y l\xF6schen", kGym},
    {0x0BFE, B::NotModelled, "clear the mantissa of W", "Mantisse von W l\xF6schen", kGym},
    {0x13C4, B::DisplayOff, "display off (port C <- 0)", "Anzeige aus (Port C <- 0)", kAld},
    {0x13C8, B::DisplayOn, "display on (port C <- 1)", "Anzeige ein (Port C <- 1)", kAld},
    {0x1E94, B::DisplayOn, "vector to &13C8, display on", "Sprungvektor zu &13C8, Anzeige ein",
     kPeDump},
    {0x1E98, B::DisplayOff, "vector to &13C4, display off", "Sprungvektor zu &13C4, Anzeige aus",
     kPeDump},
    {0x1E9C, B::KeyNone, "vector to &00B5, keyboard poll", "Sprungvektor zu &00B5, Tastaturabfrage",
     kPeDump},
    {0x1EA0, B::NotModelled, "vector to &1659 (purpose not documented)",
     "Sprungvektor zu &1659 (Zweck nicht dokumentiert)", kPeDump},
}};

// The PC-1350 without a RAM card: BASIC from &6030, system RAM up to &6FFF.
constexpr std::array<MemoryArea, 5> k1350Areas{{
    {0x0000, 0x1FFF, AreaKind::CpuRom, "CPU ROM"},
    {0x6000, 0x6FFF, AreaKind::Ram, "RAM"},
    {0x7000, 0x79FF, AreaKind::Display, "display RAM"},
    {0x7E00, 0x7E00, AreaKind::Io, "keyboard strobe"},
    {0x8000, 0xFFFF, AreaKind::CpuRom, "BASIC ROM"},
}};

// The same job sits at another address in each model, so rows cannot be copied between the tables:
// X <-> Y is at 020Fh here, 0B97h in the PC-1360 and 027Fh in the PC-1403. Routines from 8000h up
// lie in the BASIC ROM area.
constexpr std::array<RomEntry, 14> k1350Entries{{
    {0x0142, B::NotModelled, "X <- 0", "X <- 0", kGym},
    {0x01B6, B::NotModelled, "X <- Y", "X <- Y", kGym},
    {0x020F, B::NotModelled, "X <-> Y", "X <-> Y", kGym},
    {0x0297, B::NotModelled, "X <- BA - 1 (with J = 1)", "X <- BA - 1 (mit J = 1)", kPeDump},
    {0x0436, B::KeyNone, "keyboard poll, no wait (carry set = key in A)",
     "Tastaturabfrage ohne Warten (Carry gesetzt = Taste in A)", kPeLcc},
    {0x11B0, B::NotModelled, "X <- unsigned 16-bit value at 18h/19h",
     "X <- 16-Bit-Wert ohne Vorzeichen aus 18h/19h", kGym},
    {0x11B7, B::NotModelled, "X <- signed 16-bit value at 18h/19h",
     "X <- 16-Bit-Wert mit Vorzeichen aus 18h/19h", kGym},
    {0x162B, B::NotModelled, "(18h) <- X as 0..255", "(18h) <- X als 0..255", kGym},
    {0x162F, B::NotModelled, "(18h/19h) <- X as -32768..32767", "(18h/19h) <- X als -32768..32767",
     kGym},
    {0x163A, B::NotModelled, "(18h/19h) <- X as 0..65535", "(18h/19h) <- X als 0..65535", kGym},
    {0x804E, B::NotModelled, "X <- Y ^ X (power)", "X <- Y ^ X (Potenz)", kGym},
    {0xDBA8, B::NotModelled, "CLS (J = 1)", "CLS (J = 1)", kPeLcc},
    {0xEAEB, B::NotModelled, "LINE (J = 1)", "LINE (J = 1)", kPeLcc},
    {0xEF24, B::NotModelled, "PSET (J = 1)", "PSET (J = 1)", kPeLcc},
}};

// The PC-1403 with its 8 KB: BASIC from &E030.
constexpr std::array<MemoryArea, 6> k1403Areas{{
    {0x0000, 0x1FFF, AreaKind::CpuRom, "CPU ROM"},
    {0x3000, 0x307F, AreaKind::Display, "display RAM"},
    {0x3C00, 0x3C00, AreaKind::Io, "ROM bank select"},
    {0x3E00, 0x3E00, AreaKind::Io, "keyboard strobe"},
    {0x4000, 0x7FFF, AreaKind::BankRom, "bank ROM"},
    {0xE000, 0xFFFF, AreaKind::Ram, "RAM"},
}};

// Operand order matters in the arithmetic rows: the difference is Y - X and the quotient Y / X,
// both left in X. Of the two keyboard routines only the scan that does not wait has a modelled
// behaviour.
constexpr std::array<RomEntry, 11> k1403Entries{{
    {0x027F, B::NotModelled, "X <-> Y", "X <-> Y", kFfxRom},
    {0x04B4, B::DisplayOff, "display off (port C <- 0)", "Anzeige aus (Port C <- 0)", kFfxRom},
    {0x04B8, B::DisplayOn, "display on (port C <- 1)", "Anzeige ein (Port C <- 1)", kFfxRom},
    {0x0E68, B::KeyNone, "keyboard scan, no wait (carry set = key in A)",
     "Tastaturabfrage ohne Warten (Carry gesetzt = Taste in A)", kFfxLc},
    {0x10C2, B::NotModelled, "X <- Y + X", "X <- Y + X", kFfxRom},
    {0x10D8, B::NotModelled, "X <- Y - X", "X <- Y - X", kFfxRom},
    {0x10E1, B::NotModelled, "X <- X * Y", "X <- X * Y", kFfxRom},
    {0x10EA, B::NotModelled, "X <- Y / X", "X <- Y / X", kFfxRom},
    {0x1446, B::NotModelled, "X <- unsigned 16-bit value at 18h/19h",
     "X <- 16-Bit-Wert ohne Vorzeichen aus 18h/19h", kFfxRom},
    {0x144D, B::NotModelled, "X <- signed 16-bit value at 18h/19h",
     "X <- 16-Bit-Wert mit Vorzeichen aus 18h/19h", kFfxRom},
    {0x1494, B::NotModelled, "wait for a key (code at &FF5E)",
     "auf eine Taste warten (Code in &FF5E)", kFfxLc},
}};

// The look-ups search these tables by address.
template <std::size_t N> constexpr bool ascending(const std::array<RomEntry, N>& entries) {
    for (std::size_t k = 1; k < N; ++k) {
        // Equal addresses fail too: romEntryAt() would find only the first of the two rows.
        if (entries[k - 1].address >= entries[k].address) {
            return false;
        }
    }
    return true;
}
// Comparing neighbours is enough: when each area starts after the one before it ends, no two can
// overlap and the order is ascending. A single address (first equal to last) is allowed, and areas
// may touch, as 33FFh and 3400h do.
template <std::size_t N> constexpr bool disjoint(const std::array<MemoryArea, N>& areas) {
    for (std::size_t k = 0; k < N; ++k) {
        if (areas[k].first > areas[k].last || (k > 0 && areas[k - 1].last >= areas[k].first)) {
            return false;
        }
    }
    return true;
}
// A row out of order stops the build here instead of making a look-up miss it at run time.
static_assert(ascending(k1360Entries) && ascending(k1350Entries) && ascending(k1403Entries));
static_assert(disjoint(k1360Areas) && disjoint(k1350Areas) && disjoint(k1403Areas));

// machineMap() uses the enumerator's value as the index, so the rows must stand in the order of
// SimModel. The array is built on the first call and lasts until the program ends, so references
// and pointers to its maps stay valid. A 0 marks what a model has no value for: the last number is
// the bank select address, and the PC-1350 has no such area. lcdImage() returns no picture for a
// map whose displayBase is 0.
const std::array<MachineMap, 3>& maps() {
    static const std::array<MachineMap, 3> all{{
        {SimModel::PC1360, "1360", k1360Areas, k1360Entries, 0x8031, 0x2800, 0x303C, 0x3400},
        {SimModel::PC1350, "1350", k1350Areas, k1350Entries, 0x6030, 0x7000, 0x783C, 0},
        {SimModel::PC1403, "1403", k1403Areas, k1403Entries, 0xE031, 0, 0, 0x3C00},
    }};
    return all;
}

// Repeats the ids of the rows in maps(); a new model must be entered in both.
constexpr std::array<std::string_view, 3> kIds{"1360", "1350", "1403"};

} // namespace

// The index is not range-checked, so `model` must be one of the enumerators that have a row.
const MachineMap& machineMap(SimModel model) {
    return maps()[static_cast<std::size_t>(model)];
}

// Accepts the id with or without its prefix, in either case: "1360", "PC1360" and "pc-1360" find
// the same map. The rest must match exactly; an empty or unknown name gives null.
const MachineMap* findMachineMap(std::string_view model) {
    std::string id;
    for (const char c : model) {
        // toupper() is undefined for negative values other than EOF, which a plain char above 7Fh
        // can be; hence the cast.
        id.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    // The longer prefix is tested first; otherwise "PC-1360" would leave "-1360", which matches no
    // id.
    if (id.starts_with("PC-")) {
        id.erase(0, 3);
    } else if (id.starts_with("PC")) {
        id.erase(0, 2);
    }
    for (const MachineMap& map : maps()) {
        if (map.id == id) {
            return &map;
        }
    }
    return nullptr;
}

std::span<const std::string_view> simulatedModelIds() {
    return kIds;
}

// upper_bound finds the first area that starts above the address, so only the area before it can
// hold the address. In the PC-1360, 2900h stops at the area of 3400h, and the one before, 2800h to
// 33FFh, is the answer. The result is a copy, because a gap has no row in the table.
MemoryArea areaAt(const MachineMap& map, std::uint16_t address) {
    const auto it =
        std::upper_bound(map.areas.begin(), map.areas.end(), address,
                         [](std::uint16_t a, const MemoryArea& area) { return a < area.first; });
    if (it != map.areas.begin() && address <= std::prev(it)->last) {
        return *std::prev(it);
    }
    // The gap around the address, so a message can say how far it reaches.
    MemoryArea gap{0, 0xFFFF, AreaKind::Unmapped, "unmapped"};
    // The gap runs from the end of the area below to the start of the area above: 3500h in the
    // PC-1360 gives 3401h to 37FFh. Neither step can wrap, since the area below ends before the
    // address and the one above starts after it. A side without a neighbour keeps its limit of 0
    // or FFFFh.
    if (it != map.areas.begin()) {
        gap.first = static_cast<std::uint16_t>(std::prev(it)->last + 1);
    }
    if (it != map.areas.end()) {
        gap.last = static_cast<std::uint16_t>(it->first - 1);
    }
    return gap;
}

const RomEntry* romEntryAt(const MachineMap& map, std::uint16_t address) {
    const auto it =
        std::lower_bound(map.romEntries.begin(), map.romEntries.end(), address,
                         [](const RomEntry& entry, std::uint16_t a) { return entry.address < a; });
    // lower_bound gives the first entry at or above the address, so equality must still be tested:
    // 13C5h in the PC-1360 lands on 13C8h and gives null. Only a routine's first address counts,
    // not one inside it. The end test comes first because end() must not be dereferenced.
    return it != map.romEntries.end() && it->address == address ? &*it : nullptr;
}

} // namespace kx
