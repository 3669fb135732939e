// Small programs as a person writes them, assembled by the project's
// assembler, loaded where it put them and run to their final RTN; then the
// result is checked against arithmetic done here. Also the source lines
// behind the addresses, and the decoder's view of the same code.

#include "assembler/assembler.h"
#include "sim/decode.h"
#include "sim/lcd_image.h"
#include "sim/machine_map.h"
#include "sim/simulator.h"
#include "sim/source_map.h"
#include "sim/stop_reason.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

using Source = std::vector<std::string>;

// The symbol table holds values as text, which stoul reads as decimal. A missing name marks the
// test as failed but returns 0, so the caller goes on with address 0; an ASSERT cannot be used
// here because the function returns a value.
std::uint16_t label(const Assembler& assembler, const char* name) {
    const std::string* value = assembler.SymbolTable().find(name);
    EXPECT_NE(value, nullptr) << name;
    return value ? static_cast<std::uint16_t>(std::stoul(*value)) : 0;
}

// Assembles, loads at the start address and resets there.
void assembleAndLoad(Simulator& sim, Assembler& assembler, const Source& source) {
    // A failed ASSERT leaves this helper alone, not the test that called it. The error is read
    // just when assembly fails, since the streamed message is not evaluated otherwise.
    ASSERT_TRUE(assembler.Assemble(source)) << assembler.lastError()->message;
    ASSERT_FALSE(sim.load(assembler.StartAddress(), assembler.CodeBuffer()).has_value());
    sim.reset(assembler.StartAddress());
}

StopReason runToEnd(Simulator& sim) {
    // The limit turns a program that never ends into a failed check on the stop kind instead of a
    // hanging test.
    const StopReason stop = sim.run(1000000);
    EXPECT_EQ(stop.kind, StopKind::Returned) << stopText(stop, sim.map(), false);
    // R is the stack pointer. It has to be at 5Ch after the final RTN, so a PUSH whose byte is not
    // taken off again by its LOOP would show up here.
    EXPECT_EQ(sim.cpu().r, 0x5C);
    return stop;
}

std::string hex2(unsigned value) {
    static const char* digits = "0123456789ABCDEF";
    // Uses the low eight bits and drops the rest, so callers split wider numbers first. The & is
    // the assembler's sign for hex: 31 gives &1F.
    return std::string("&") + digits[(value >> 4) & 15] + digits[value & 15];
}

// ---------------------------------------------------------------- display

// X walks the five 512-byte blocks; each FILD darkens lines 1 to 4 of one
// block (offsets 00h to 7Bh).
const Source kFillDisplay = {
    "ORG &8031",     "$JR",           "      LIA &FF", "      LP 4",       "      EXAM",
    "      LIA &27", "      LP 5",    "      EXAM",    "      LIA 4",      "      PUSH",
    "BLOCK: IX",     "      LII &7B", "      LIA &FF", "      FILD",       "      LP 5",
    "      LIA 2",   "      ADM",     "      DX",      "      LOOP BLOCK", "      RTN",
};

TEST(SimRoundTrip, FillingTheDisplayDarkensEveryDot) {
    Simulator sim;
    Assembler assembler;
    assembleAndLoad(sim, assembler, kFillDisplay);
    const StopReason stop = runToEnd(sim);
    // The run stops with pc on the final RTN itself. EndAddress is the address of the last byte of
    // code, and RTN is one byte long, so the two agree.
    EXPECT_EQ(stop.pc, assembler.EndAddress());
    // X starts at 27FFh so that the first IX gives 2800h. Each pass then adds 2 to the high byte
    // and takes 1 off again with DX: 2800h becomes 2A00h, then 29FFh. The fifth pass works at
    // 3000h and leaves 3200h - 1.
    EXPECT_EQ(sim.cpu().x(), 0x31FF);
    for (std::uint16_t block = 0x2800; block <= 0x3000; block += 0x200) {
        SCOPED_TRACE(hexAddress(block));
        for (std::uint16_t offset = 0; offset <= 0x7B; ++offset) {
            ASSERT_EQ(sim.peek(static_cast<std::uint16_t>(block + offset)), 0xFF) << offset;
        }
        // FILD writes I + 1 bytes, here 7Ch of them, so this is the first byte it must not touch.
        EXPECT_EQ(sim.peek(static_cast<std::uint16_t>(block + 0x7C)), 0x00);
    }
    const std::optional<LcdImage> image = lcdImage(sim.map(), sim.memory(), sim.displayOn());
    ASSERT_TRUE(image.has_value());
    // Counting dots over the whole picture also finds a dot that lcdImage takes from an address
    // outside the filled ranges, which the memory checks above cannot see.
    int dark = 0;
    for (int y = 0; y < kLcdHeight; ++y) {
        for (int x = 0; x < kLcdWidth; ++x) {
            dark += image->dark(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(dark, kLcdWidth * kLcdHeight);
}

TEST(SimRoundTrip, OneTextLineOfOneBlockAndTheDisplaySwitchedOff) {
    // Line 2 of the third block: offset 40h of &2C00, 30 columns of 81h
    // (the top and bottom dot of each column).
    const Source source = {
        "ORG &8031", "LIDP &2C40", "LII 29", "LIA &81", "FILD", "RTN",
    };
    Simulator sim;
    Assembler assembler;
    assembleAndLoad(sim, assembler, source);
    runToEnd(sim);
    // I = 29 makes FILD write 30 bytes, 2C40h to 2C5Dh. The bytes on both sides are checked to
    // catch a start or a count that is off by one.
    EXPECT_EQ(sim.peek(0x2C3F), 0x00);
    EXPECT_EQ(sim.peek(0x2C40), 0x81);
    EXPECT_EQ(sim.peek(0x2C5D), 0x81);
    EXPECT_EQ(sim.peek(0x2C5E), 0x00);
    std::optional<LcdImage> image = lcdImage(sim.map(), sim.memory(), sim.displayOn());
    ASSERT_TRUE(image.has_value());
    for (int y = 0; y < kLcdHeight; ++y) {
        for (int x = 0; x < kLcdWidth; ++x) {
            const bool expected = x >= 60 && x < 90 && (y == 8 || y == 15);
            ASSERT_EQ(image->dark(x, y), expected) << x << "," << y;
        }
    }

    // The ROM's display-off routine, then the same picture is not shown.
    const Source off = {"ORG &8031", "CALL &13C4", "RTN"};
    // The same simulator is loaded and reset again, not a new one: the bytes at 2C40h have to
    // survive this, so that the empty picture below comes from the display state and not from
    // cleared memory.
    assembleAndLoad(sim, assembler, off);
    runToEnd(sim);
    EXPECT_FALSE(sim.displayOn());
    EXPECT_EQ(sim.peek(0x2C40), 0x81);
    image = lcdImage(sim.map(), sim.memory(), sim.displayOn());
    // A switched-off display still yields an image, one with no dark dots, rather than no image at
    // all.
    ASSERT_TRUE(image.has_value());
    for (int y = 0; y < kLcdHeight; ++y) {
        for (int x = 0; x < kLcdWidth; ++x) {
            ASSERT_FALSE(image->dark(x, y)) << x << "," << y;
        }
    }
}

// ---------------------------------------------------------- 16-bit sums

struct Sum16 {
    std::uint16_t a;
    std::uint16_t b;
};

// The pairs separate the carries: 00FFh + 1 carries from the low byte to the high one, 8000h +
// 8000h just out of the high byte, and 1234h + F0CDh both ways, giving 0301h with carry. The sum 0
// appears with and without carry.
const std::array<Sum16, 7> kSums16 = {{
    {0x1234, 0xF0CD},
    {0x00FF, 0x0001},
    {0xFFFF, 0x0001},
    {0x7FFF, 0x7FFF},
    {0x0000, 0x0000},
    {0x8000, 0x8000},
    {0x0102, 0x0304},
}};

// Takes the source by value, so the caller's program stays unchanged for the next pair. The data
// goes behind the RTN, where it is not executed, low byte first: 1234h becomes DB &34 &12. The
// programs refer to the labels N1, N2 and SUM, so these names must stay in step.
Source withNumbers(Source source, const Sum16& s) {
    source.push_back("N1: DB " + hex2(s.a & 0xFF) + " " + hex2(s.a >> 8));
    source.push_back("N2: DB " + hex2(s.b & 0xFF) + " " + hex2(s.b >> 8));
    source.push_back("SUM: DB 0 0");
    return source;
}

void checkSum16(const Simulator& sim, const Assembler& assembler, const Sum16& s, bool zeroFlag) {
    // Added in unsigned, so bit 16 is kept and tells the expected carry.
    const unsigned sum = unsigned{s.a} + unsigned{s.b};
    const std::uint16_t at = label(assembler, "SUM");
    EXPECT_EQ(sim.peek(at), sum & 0xFF);
    EXPECT_EQ(sim.peek(static_cast<std::uint16_t>(at + 1)), (sum >> 8) & 0xFF);
    // The flags are read after the instructions that store the sum and return, so none of those
    // may change the carry.
    EXPECT_EQ(sim.cpu().carry, sum > 0xFFFF);
    // Asked for just when one instruction adds all 16 bits. When the bytes are added one after the
    // other, the last addition sees the high byte alone, and its zero flag says nothing about the
    // low one.
    if (zeroFlag) {
        EXPECT_EQ(sim.cpu().zero, (sum & 0xFFFF) == 0);
    }
}

TEST(SimRoundTrip, SixteenBitAdditionWithAdb) {
    // N1 goes to cells 16 and 17, and N2 to cells 2 and 3, which are A and B. ADB adds that pair
    // to the two cells at P. LP 16 is repeated because the block move and the addition both move P
    // on. LII 1 means two bytes, and EXWD swaps the sum into memory.
    const Source program = {
        "ORG &8031", "LIDP N1", "LP 16", "LII 1",    "MVWD",  "LIDP N2", "LP 2", "LII 1",
        "MVWD",      "LP 16",   "ADB",   "LIDP SUM", "LP 16", "LII 1",   "EXWD", "RTN",
    };
    for (const Sum16& s : kSums16) {
        SCOPED_TRACE(std::to_string(s.a) + " + " + std::to_string(s.b));
        Simulator sim;
        Assembler assembler;
        assembleAndLoad(sim, assembler, withNumbers(program, s));
        runToEnd(sim);
        checkSum16(sim, assembler, s, true);
    }
}

TEST(SimRoundTrip, SixteenBitAdditionWithAdmAndAdcm) {
    // ADM adds the low byte from A, then EXAB brings the high byte into A for ADCM, which also
    // adds the carry. EXAB and LP in between must leave the carry alone. With 1234h + F0CDh the
    // steps are 34h + CDh = 101h, then 12h + F0h + 1 = 103h.
    const Source program = {
        "ORG &8031", "LIDP N1", "LP 16", "LII 1", "MVWD", "LIDP N2", "LP 2",
        "LII 1",     "MVWD",    "LP 16", "ADM",   "EXAB", "LP 17",   "ADCM",
        "LIDP SUM",  "LP 16",   "LII 1", "EXWD",  "RTN",
    };
    for (const Sum16& s : kSums16) {
        SCOPED_TRACE(std::to_string(s.a) + " + " + std::to_string(s.b));
        Simulator sim;
        Assembler assembler;
        assembleAndLoad(sim, assembler, withNumbers(program, s));
        runToEnd(sim);
        checkSum16(sim, assembler, s, false);
    }
}

// ----------------------------------------------------------------- LOOP

TEST(SimRoundTrip, LoopRunsItsBodyCountPlusOneTimes) {
    struct Case {
        int count;
        int addend;
    };
    // Count 0 still runs the body once, and 255, the largest count a byte can hold, runs it 256
    // times.
    const std::array<Case, 5> cases = {{{9, 7}, {0, 5}, {1, 1}, {36, 7}, {255, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.addend));
        // ANIM 0 clears cell 8, which is K, and ADIM then adds to it. LP 8 stands before the loop,
        // so the sum is right just when LOOP leaves P as it was.
        const Source source = {
            "ORG &8031",
            "$JR",
            "      LIA " + std::to_string(c.count),
            "      PUSH",
            "      LP 8",
            "      ANIM 0",
            "AGAIN: ADIM " + std::to_string(c.addend),
            "      LOOP AGAIN",
            "      RTN",
        };
        Simulator sim;
        Assembler assembler;
        assembleAndLoad(sim, assembler, source);
        const StopReason stop = runToEnd(sim);
        // The sum is kept in one byte: 37 * 7 = 259 leaves 3, and 256 * 1 leaves 0.
        EXPECT_EQ(sim.cpu().ram[kRegK], ((c.count + 1) * c.addend) & 0xFF);
        // Four instructions before the loop, ADIM and LOOP in each pass, and the RTN: count 9
        // takes 4 + 20 + 1 = 25 steps.
        EXPECT_EQ(stop.steps, static_cast<std::uint64_t>(4 + 2 * (c.count + 1) + 1));
    }
}

TEST(SimRoundTrip, CopyLoopThroughXAndY) {
    // IXL and IYS step their pointer before they use it, which is why DX and DY first move X and Y
    // back by one. The pushed 4 gives five passes, one for each letter.
    const Source source = {
        "ORG &8031",
        "$JR",
        "; X and Y one below the text and the buffer",
        "      LIA LB@TEXT",
        "      LP 4",
        "      EXAM",
        "      LIA HB@TEXT",
        "      LP 5",
        "      EXAM",
        "      DX",
        "      LIA LB@BUF",
        "      LP 6",
        "      EXAM",
        "      LIA HB@BUF",
        "      LP 7",
        "      EXAM",
        "      DY",
        "      LIA 4",
        "      PUSH",
        "COPY: IXL",
        "      IYS",
        "      LOOP COPY",
        "      RTN",
        "TEXT: DB &48 &45 &4C &4C &4F",
        "BUF:  DB 0 0 0 0 0 0",
    };
    Simulator sim;
    Assembler assembler;
    assembleAndLoad(sim, assembler, source);
    runToEnd(sim);
    const std::uint16_t buffer = label(assembler, "BUF");
    const std::string copied = {
        static_cast<char>(sim.peek(buffer)), static_cast<char>(sim.peek(buffer + 1)),
        static_cast<char>(sim.peek(buffer + 2)), static_cast<char>(sim.peek(buffer + 3)),
        static_cast<char>(sim.peek(buffer + 4))};
    EXPECT_EQ(copied, "HELLO");
    // BUF is one byte longer than the text, so a sixth pass would overwrite this zero if a new
    // letter were copied, and move the pointers checked below in any case.
    EXPECT_EQ(sim.peek(static_cast<std::uint16_t>(buffer + 5)), 0);
    EXPECT_EQ(sim.cpu().x(), label(assembler, "TEXT") + 4);
    EXPECT_EQ(sim.cpu().y(), buffer + 4);
    // IYS is the last instruction to set DP, so DP ends equal to Y and not to X.
    EXPECT_EQ(sim.cpu().dp, buffer + 4);
}

// --------------------------------------------------------- table dispatch

const Source kDispatch = {
    "ORG &8030",      // 0
    "      PTJ",      // 1: &8030
    "      DB 3",     // 2: &8031
    "      DW DONE",  // 3: &8032
    "      DTJ",      // 4: &8034
    "      DB 1",     // 5: &8035
    "      DW ONE",   // 6: &8036
    "      DB 2",     // 7: &8038
    "      DW TWO",   // 8: &8039
    "      DB 3",     // 9: &803B
    "      DW THREE", // 10: &803C
    "      DW OTHER", // 11: &803E
    "ONE:  LIB 10",   // 12: &8040
    "      RTN",      // 13: &8042
    "TWO:  LIB 20",   // 14: &8043
    "      RTN",      // 15: &8045
    "THREE: LIB 30",  // 16: &8046
    "      RTN",      // 17: &8048
    "OTHER: LIB 99",  // 18: &8049
    "      RTN",      // 19: &804B
    "DONE: RTN",      // 20: &804C
};

// PTJ gives the number of entries and the return address DONE; DTJ compares A with the key of each
// three-byte entry and jumps to the address beside it, or to the address after the table when none
// fits. The RTN of the chosen branch leads to DONE, whose own RTN ends the run.
TEST(SimRoundTrip, TableDispatchFindsTheEntryOrTheDefault) {
    struct Case {
        std::uint8_t a;
        std::uint8_t b;
    };
    // 0 and 4 lie just outside the keys 1 to 3, and 255 is the largest A; all three take the
    // default branch, which loads 99.
    const std::array<Case, 6> cases = {{{1, 10}, {2, 20}, {3, 30}, {0, 99}, {4, 99}, {255, 99}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.a));
        Simulator sim;
        Assembler assembler;
        assembleAndLoad(sim, assembler, kDispatch);
        // Set after assembleAndLoad, so that its reset cannot overwrite the value.
        sim.cpu().ram[kRegA] = c.a;
        const StopReason stop = runToEnd(sim);
        EXPECT_EQ(sim.cpu().b(), c.b);
        EXPECT_EQ(stop.pc, label(assembler, "DONE"));
        EXPECT_EQ(stop.steps, 5u); // PTJ, DTJ, LIB, RTN, RTN
    }
}

// ------------------------------------------------------------ BCD numbers

TEST(SimRoundTrip, DecimalAdditionWithAdw) {
    struct Case {
        unsigned a;
        unsigned b;
    };
    // 999 + 1 carries from one byte into the next, 500000 + 499999 gives the largest sum that
    // still fits, and three pairs reach exactly 1000000, which leaves six zeros and a carry.
    const std::array<Case, 7> cases = {{
        {123456, 876544},
        {1, 999999},
        {12, 34},
        {999, 1},
        {500000, 499999},
        {0, 0},
        {909090, 90910},
    }};
    // Three bytes, most significant first, two digits in each.
    const auto bcd = [](unsigned value) {
        std::array<std::uint8_t, 3> bytes{};
        // Filled from the last byte back, as the remainder gives the lowest two digits first:
        // 123456 yields 56h, 34h, 12h and is stored as 12h 34h 56h. Digits above the sixth are
        // dropped.
        for (int i = 2; i >= 0; --i) {
            const unsigned two = value % 100;
            bytes[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>((two / 10) << 4 | two % 10);
            value /= 100;
        }
        return bytes;
    };
    const auto db = [&](const char* name, unsigned value) {
        const auto bytes = bcd(value);
        return std::string(name) + ": DB " + hex2(bytes[0]) + " " + hex2(bytes[1]) + " " +
               hex2(bytes[2]);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        // The numbers are copied to cells 16 to 18 and 24 to 26. ADW works from the lowest digits
        // towards lower cells, so P and Q must point at the last byte of each number, 18 and 26,
        // before it runs. LII 2 means three bytes.
        const Source source = {
            "ORG &8031",     "LIDP NUMA",     "LP 16",         "LII 2", "MVWD",   "LIDP NUMB",
            "LP 24",         "LII 2",         "MVWD",          "LP 18", "LIQ 26", "LII 2",
            "ADW",           "LIDP RES",      "LP 16",         "LII 2", "EXWD",   "RTN",
            db("NUMA", c.a), db("NUMB", c.b), "RES: DB 0 0 0",
        };
        Simulator sim;
        Assembler assembler;
        assembleAndLoad(sim, assembler, source);
        runToEnd(sim);
        const unsigned sum = c.a + c.b;
        // Six digits fit into the result; the seventh is expected in the carry.
        const auto expected = bcd(sum % 1000000);
        const std::uint16_t res = label(assembler, "RES");
        for (std::uint16_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sim.peek(static_cast<std::uint16_t>(res + i)), expected[i]) << i;
        }
        EXPECT_EQ(sim.cpu().carry, sum >= 1000000);
        EXPECT_EQ(sim.cpu().zero, sum % 1000000 == 0);
    }
}

// ------------------------------------------------------------ source map

TEST(SimRoundTrip, SourceMapOfTheDispatchProgram) {
    Assembler assembler;
    ASSERT_TRUE(assembler.Assemble(kDispatch)) << assembler.lastError()->message;
    const SourceMap map(assembler);
    EXPECT_FALSE(map.empty());
    struct Line {
        // Counted from 0, as the index into the source vector.
        std::size_t line;
        std::optional<std::uint16_t> address;
    };
    const std::array<Line, 11> lines = {{
        {0, std::nullopt},
        {1, 0x8030},
        {2, 0x8031},
        {3, 0x8032},
        {4, 0x8034},
        {11, 0x803E},
        {12, 0x8040},
        {18, 0x8049},
        {20, 0x804C},
        {21, std::nullopt},
        {500, std::nullopt},
    }};
    for (const Line& l : lines) {
        EXPECT_EQ(map.addressOf(l.line), l.address) << "line " << l.line;
    }
    struct Address {
        std::uint16_t address;
        std::optional<std::size_t> line;
    };
    // Unlike addressOf, which gives the first byte of a line, lineOf accepts an address inside an
    // instruction or a DW. 802Fh and 804Dh are the neighbours just outside the program.
    const std::array<Address, 10> addresses = {{
        {0x802F, std::nullopt},
        {0x8030, 1},
        {0x8033, 3}, // second byte of a DW
        {0x8034, 4},
        {0x803D, 10},
        {0x8041, 12}, // the operand of LIB
        {0x8042, 13},
        {0x804C, 20},
        {0x804D, std::nullopt},
        {0x0000, std::nullopt},
    }};
    for (const Address& a : addresses) {
        EXPECT_EQ(map.lineOf(a.address), a.line) << hexAddress(a.address);
    }
}

TEST(SimRoundTrip, SourceMapSkipsLinesWithoutCode) {
    const Source source = {
        "ORG &8000",        // 0
        "; a comment",      // 1
        "START:",           // 2
        "      LIA 5",      // 3: &8000
        "",                 // 4
        "N EQU 7",          // 5
        "      LIDP &2800", // 6: &8002
        "      RTN",        // 7: &8005
    };
    Assembler assembler;
    ASSERT_TRUE(assembler.Assemble(source)) << assembler.lastError()->message;
    const SourceMap map(assembler);
    const std::array<std::optional<std::uint16_t>, 8> starts = {
        std::nullopt, std::nullopt, std::nullopt, 0x8000,
        std::nullopt, std::nullopt, 0x8002,       0x8005};
    for (std::size_t line = 0; line < starts.size(); ++line) {
        EXPECT_EQ(map.addressOf(line), starts[line]) << "line " << line;
    }
    EXPECT_EQ(map.lineOf(0x8001), 3u);
    // LIDP takes the three bytes 8002h to 8004h, and this is the last of them.
    EXPECT_EQ(map.lineOf(0x8004), 6u);
    EXPECT_EQ(map.lineOf(0x8005), 7u);
    EXPECT_EQ(map.lineOf(0x8006), std::nullopt);

    // A map made without an assembler is empty and answers lookups with no value.
    const SourceMap none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.lineOf(0x8000), std::nullopt);
    EXPECT_EQ(none.addressOf(3), std::nullopt);
}

// ---------------------------------------------------------------- decoding

struct Decoded {
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
    // The number of table entries, as a PTJ before it would give it; without a value the decoder
    // cannot tell how long a DTJ is.
    std::optional<std::uint8_t> count;
    std::uint16_t length;
    // Either text or prefix must be set, since the test reads prefix whenever text is null.
    const char* text;                  // the whole text, or
    const char* prefix;                // only how it starts,
    std::vector<std::string> pieces{}; // with these pieces somewhere in it
};

TEST(SimRoundTrip, DecodedTextsAndLengths) {
    // Relative jumps count from the byte after the opcode: JRP at 8000h with 05h goes to 8001h + 5
    // = 8006h, and LOOP at 8004h with 02h to 8005h - 2 = 8003h. CAL and LP keep part of their
    // operand in the opcode: E3h 12h gives 0312h, and 92h gives 12h. A DTJ is 1 + 3 * entries + 2
    // bytes long, so 9 for two entries and 3 for none, but 1 when the count is not known.
    const std::array<Decoded, 15> cases = {{
        {0x8000, {0x10, 0x28, 0x00}, std::nullopt, 3, "LIDP &2800", nullptr},
        {0x8040, {0x29, 0x0D}, std::nullopt, 2, "JRNZM &8034", nullptr},
        {0x8000, {0x2C, 0x05}, std::nullopt, 2, "JRP &8006", nullptr},
        {0x8004, {0x2F, 0x02}, std::nullopt, 2, "LOOP &8003", nullptr},
        {0x8000, {0xE3, 0x12}, std::nullopt, 2, "CAL &0312", nullptr},
        {0x8000, {0x92}, std::nullopt, 1, "LP &12", nullptr},
        {0x8000, {0x79, 0x12, 0x34}, std::nullopt, 3, "JP &1234", nullptr},
        {0x8000, {0x78, 0x80, 0x05}, std::nullopt, 3, "CALL &8005", nullptr},
        {0x8000, {0x37}, std::nullopt, 1, "RTN", nullptr},
        {0x8000, {0x7A, 0x02, 0x80, 0x50}, std::nullopt, 4, nullptr, "PTJ"},
        {0x8004,
         {0x69, 0x01, 0x80, 0x10, 0x02, 0x80, 0x20, 0x80, 0x50},
         2,
         9,
         nullptr,
         "DTJ",
         {"2 entries", "default &8050"}},
        {0x8004, {0x69, 0x80, 0x50}, 0, 3, nullptr, "DTJ", {"0 entries", "&8050"}},
        {0x8004, {0x69, 0x01, 0x80, 0x10}, std::nullopt, 1, nullptr, "DTJ"},
        {0x8000, {0x54, 0x77}, std::nullopt, 2, nullptr, "READM"},
        {0x8000, {0x56, 0x88}, std::nullopt, 2, nullptr, "READ"},
    }};
    for (const Decoded& c : cases) {
        SCOPED_TRACE(c.text ? c.text : c.prefix);
        Simulator sim;
        ASSERT_FALSE(sim.load(c.address, c.bytes).has_value());
        const DecodedInstruction d = decodeInstruction(sim.memory(), c.address, c.count);
        EXPECT_EQ(d.address, c.address);
        EXPECT_EQ(d.opcode, c.bytes[0]);
        EXPECT_EQ(d.length, c.length);
        if (c.text) {
            EXPECT_EQ(d.text, c.text);
        } else {
            // Searching backwards from position 0 can match just at the start, so this tests how
            // the text begins.
            EXPECT_EQ(d.text.rfind(c.prefix, 0), 0u) << d.text;
        }
        for (const std::string& piece : c.pieces) {
            EXPECT_NE(d.text.find(piece), std::string::npos) << d.text;
        }
    }
}

TEST(SimRoundTrip, DecodingWalksTheDispatchProgramInstructionByInstruction) {
    Simulator sim;
    Assembler assembler;
    assembleAndLoad(sim, assembler, kDispatch);
    std::vector<std::uint16_t> starts;
    // Carries the entry count from a PTJ to the instruction right after it.
    std::optional<std::uint8_t> count;
    // Wider than an address, so that adding a length at the top of memory goes past EndAddress
    // instead of wrapping to 0 and looping on.
    std::uint32_t at = assembler.StartAddress();
    while (at <= assembler.EndAddress()) {
        const DecodedInstruction d =
            decodeInstruction(sim.memory(), static_cast<std::uint16_t>(at), count);
        starts.push_back(d.address);
        // The byte after the PTJ opcode is the count. After other instructions it is cleared, so
        // that it serves one DTJ. Here it makes the DTJ at 8034h 1 + 9 + 2 = 12 bytes long and
        // leads to 8040h; without it the walk would decode the table as instructions.
        count =
            d.opcode == 0x7A ? std::optional<std::uint8_t>(sim.peek(d.address + 1)) : std::nullopt;
        at += d.length;
    }
    // One address for each instruction, with none inside the table; the last is EndAddress, which
    // the loop includes.
    const std::vector<std::uint16_t> expected = {0x8030, 0x8034, 0x8040, 0x8042, 0x8043, 0x8045,
                                                 0x8046, 0x8048, 0x8049, 0x804B, 0x804C};
    EXPECT_EQ(starts, expected);
}

} // namespace
} // namespace kx
