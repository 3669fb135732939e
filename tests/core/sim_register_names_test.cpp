/*
 * Sets CPU registers by name and reads them back, checking that bits beyond a register's width are
 * dropped. Each table row gets its own CpuState, so no value carries over from another name. The
 * RAM cells behind X and A are then read directly, because a set and a get that shared a wrong
 * cell would still agree. Names outside the table are refused by both calls.
 */
#include "sim/register_names.h"

#include <array>
#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(SimRegisterNames, EveryNameReachesItsPlaceAndIsCutToItsWidth) {
    struct Case {
        const char* name;
        unsigned set;
        // FFh in P reads back as 7Fh, and 2 in Z as 0 because just the lowest bit stays.
        unsigned read; // what a register of its width keeps
    };
    const std::array cases{
        Case{"A", 0x1FF, 0xFF},
        Case{"B", 0x12, 0x12},
        Case{"I", 7, 7},
        Case{"J", 9, 9},
        Case{"K", 1, 1},
        Case{"L", 2, 2},
        Case{"M", 3, 3},
        Case{"N", 4, 4},
        Case{"X", 0x12345, 0x2345},
        Case{"Y", 0xBEEF, 0xBEEF},
        Case{"DP", 0x2800, 0x2800},
        Case{"PC", 0x8031, 0x8031},
        Case{"P", 0xFF, 0x7F},
        Case{"Q", 0x10, 0x10},
        Case{"R", 0x5B, 0x5B},
        Case{"C", 3, 1},
        Case{"Z", 2, 0},
        Case{"H", 0x33, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CpuState cpu;
        ASSERT_TRUE(setRegister(cpu, c.name, c.set));
        EXPECT_EQ(registerValue(cpu, c.name), c.read);
    }
    // The cells are the ones the manuals give: X low byte at 04h.
    CpuState cpu;
    setRegister(cpu, "X", 0x8100);
    EXPECT_EQ(cpu.ram[kRegXL], 0x00);
    EXPECT_EQ(cpu.ram[kRegXH], 0x81);
    setRegister(cpu, "A", 0x41);
    EXPECT_EQ(cpu.ram[kRegA], 0x41);
}

TEST(SimRegisterNames, UnknownNamesAreRefused) {
    CpuState cpu;
    // Near misses: lower case, a half of X, and PC with a letter added.
    for (const char* name : {"", "a", "XL", "S", "PCX"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(setRegister(cpu, name, 1));
        EXPECT_FALSE(registerValue(cpu, name).has_value());
    }
}

} // namespace
} // namespace kx
