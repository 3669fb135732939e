/*
 * Compares the text lines made from machine code bytes, as decimal list, hexadecimal list or BASIC
 * loader, with lines written out by hand.
 */
#include "assembler/code_output.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kx {
namespace {

using Lines = std::vector<std::string>;

// Gives 1, 2, 3 and so on; the value type is a byte, so it would wrap to 0 after 255.
std::vector<std::uint8_t> countingBytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

TEST(CodeOutput, DecimalAndHexadecimalLists) {
    const std::vector<std::uint8_t> code = {0x02, 0x05, 0x37, 0x0A, 0xFF, 0x00};
    EXPECT_EQ(codeListLines(code), (Lines{"2", "5", "55", "10", "255", "0"}));
    EXPECT_EQ(hexListLines(code), (Lines{"02", "05", "37", "0A", "FF", "00"}));
    EXPECT_TRUE(codeListLines({}).empty());
}

TEST(CodeOutput, BasicLoaderPutsTenValuesOnADataLine) {
    EXPECT_EQ(basicLoaderLines(16384, 16393, countingBytes(10)),
              (Lines{"10 FOR X=16384 TO 16393: READ Y: POKE X,Y: NEXT X: END",
                     "20 DATA 1,2,3,4,5,6,7,8,9,10"}));
    EXPECT_EQ(basicLoaderLines(100, 110, countingBytes(11)),
              (Lines{"10 FOR X=100 TO 110: READ Y: POKE X,Y: NEXT X: END",
                     "20 DATA 1,2,3,4,5,6,7,8,9,10", "30 DATA 11"}));
    // 25 values fill two DATA lines and half of a third, so with the FOR line there are four,
    // numbered 10 to 40.
    const Lines lines = basicLoaderLines(1, 25, countingBytes(25));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "40 DATA 21,22,23,24,25");
}

} // namespace
} // namespace kx
