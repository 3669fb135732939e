#include "sim/simulator.h"

#include <gtest/gtest.h>
#include <vector>

namespace kx {
namespace {

// LIDP &2800, LIA &55, LII 2, FILD, LIDP &3400, STD (bank select), RTN
const std::vector<std::uint8_t> kFillAndSelect{0x10, 0x28, 0x00, 0x02, 0x55, 0x00, 0x02,
                                               0x1F, 0x10, 0x34, 0x00, 0x52, 0x37};

TEST(SimWrittenAddresses, MarkEveryByteTheProgramWroteAndNothingElse) {
    Simulator sim;
    ASSERT_FALSE(sim.load(0x8031, kFillAndSelect));
    sim.reset(0x8031);
    EXPECT_EQ(sim.run(100).kind, StopKind::Returned);
    const auto& written = sim.writtenAddresses();
    EXPECT_TRUE(written[0x2800] && written[0x2801] && written[0x2802]);
    EXPECT_TRUE(written[0x3400]); // the bank register counts as a write
    EXPECT_EQ(written.count(), 4u);
    EXPECT_EQ(sim.ports().bank, 0x55 & 0x07);

    sim.reset(0x8031);
    EXPECT_EQ(sim.writtenAddresses().count(), 0u);
}

TEST(SimWrittenAddresses, AFaultingInstructionLeavesNoMark) {
    // LIDP &FFFE, LIA 1, LII 3, FILD: two bytes of RAM, then the CPU ROM at &0000.
    const std::vector<std::uint8_t> code{0x10, 0xFF, 0xFE, 0x02, 0x01, 0x00, 0x03, 0x1F, 0x37};
    Simulator sim;
    ASSERT_FALSE(sim.load(0x8031, code));
    sim.reset(0x8031);
    const StopReason stop = sim.run(100);
    EXPECT_EQ(stop.kind, StopKind::RomWrite);
    EXPECT_EQ(stop.pc, 0x8038);
    EXPECT_EQ(stop.address, 0x0000);
    EXPECT_EQ(sim.writtenAddresses().count(), 0u);
    // The two RAM bytes the fill wrote before the fault are taken back.
    EXPECT_EQ(sim.peek(0xFFFE), 0);
    EXPECT_EQ(sim.peek(0xFFFF), 0);
    EXPECT_EQ(sim.cpu().dp, 0xFFFE);
}

} // namespace
} // namespace kx
