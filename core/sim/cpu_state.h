#pragma once

#include <array>
#include <cstdint>

namespace kx {

// Where the registers live in the 96 bytes of internal RAM.
enum InternalAddress : std::uint8_t {
    kRegI = 0x00,
    kRegJ = 0x01,
    kRegA = 0x02,
    kRegB = 0x03,
    kRegXL = 0x04, // X low byte; the high byte follows
    kRegXH = 0x05,
    kRegYL = 0x06,
    kRegYH = 0x07,
    kRegK = 0x08,
    kRegL = 0x09,
    kRegM = 0x0A,
    kRegN = 0x0B,
    kStackTop = 0x5B, // the first PUSH writes here
    kPortIA = 0x5C,
    kPortIB = 0x5D,
    kPortFO = 0x5E,
    kPortC = 0x5F,
};

inline constexpr std::size_t kInternalRamSize = 96;

// The SC61860's state. P, Q and R are 7-bit pointers, so the array has room
// for 128 cells; the chip has only 96, and an access to 60h..7Fh stops a run.
struct CpuState {
    std::array<std::uint8_t, 128> ram{};
    std::uint16_t pc = 0;
    std::uint16_t dp = 0;
    std::uint8_t p = 0;
    std::uint8_t q = 0;
    std::uint8_t r = kPortIA; // empty stack
    bool carry = false;
    bool zero = false;
    std::uint8_t h = 0; // hidden count register (table dispatch)

    std::uint8_t a() const { return ram[kRegA]; }
    std::uint8_t b() const { return ram[kRegB]; }
    std::uint8_t i() const { return ram[kRegI]; }
    std::uint8_t j() const { return ram[kRegJ]; }
    std::uint16_t x() const { return static_cast<std::uint16_t>(ram[kRegXL] | ram[kRegXH] << 8); }
    std::uint16_t y() const { return static_cast<std::uint16_t>(ram[kRegYL] | ram[kRegYH] << 8); }
    std::uint16_t ba() const { return static_cast<std::uint16_t>(ram[kRegA] | ram[kRegB] << 8); }
    void setX(std::uint16_t v) {
        ram[kRegXL] = static_cast<std::uint8_t>(v);
        ram[kRegXH] = static_cast<std::uint8_t>(v >> 8);
    }
    void setY(std::uint16_t v) {
        ram[kRegYL] = static_cast<std::uint8_t>(v);
        ram[kRegYH] = static_cast<std::uint8_t>(v >> 8);
    }
};

} // namespace kx
