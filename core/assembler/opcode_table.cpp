/*
 * Builds the 256-entry instruction table once, on first use, and answers lookups in both
 * directions: opcode to mnemonic and length, and mnemonic to opcode. Two literal lists cover the
 * irregular opcodes and loops generate the numbered families, so together they fill every slot.
 * The reverse map is made from the finished table and points into its strings, so the table has to
 * be built first and stay in place. The jump direction is a separate switch on the opcode that
 * does not consult the table.
 */
#include "assembler/opcode_table.h"

#include <unordered_map>

namespace kx {
namespace {

// One literal row entry. A null mnemonic marks an opcode without an instruction; its length is
// then ignored and buildTable uses 1.
struct Named {
    const char* mnemonic;
    int length;
};

// Rows 0x to 7x; rows 8x to Bx (LP00..LP63) and Ex to Fx (CAL00..CAL31)
// follow a pattern and are generated.
constexpr Named kLowRows[128] = {
    {"LII", 2},   {"LIJ", 2},   {"LIA", 2},   {"LIB", 2},   {"IX", 1},    {"DX", 1},
    {"IY", 1},    {"DY", 1},    {"MVW", 1},   {"EXW", 1},   {"MVB", 1},   {"EXB", 1},
    {"ADN", 1},   {"SBN", 1},   {"ADW", 1},   {"SBW", 1},
    {"LIDP", 3},  {"LIDL", 2},  {"LIP", 2},   {"LIQ", 2},   {"ADB", 1},   {"SBB", 1},
    {nullptr, 1}, {nullptr, 1}, {"MVWD", 1},  {"EXWD", 1},  {"MVBD", 1},  {"EXBD", 1},
    {"SRW", 1},   {"SLW", 1},   {"FILM", 1},  {"FILD", 1},
    {"LDP", 1},   {"LDQ", 1},   {"LDR", 1},   {"RA", 1},    {"IXL", 1},   {"DXL", 1},
    {"IYS", 1},   {"DYS", 1},   {"JRNZP", 2}, {"JRNZM", 2}, {"JRNCP", 2}, {"JRNCM", 2},
    {"JRP", 2},   {"JRM", 2},   {nullptr, 1}, {"LOOP", 2},
    {"STP", 1},   {"STQ", 1},   {"STR", 1},   {nullptr, 1}, {"PUSH", 1},  {"DATA", 1},
    {nullptr, 1}, {"RTN", 1},   {"JRZP", 2},  {"JRZM", 2},  {"JRCP", 2},  {"JRCM", 2},
    {nullptr, 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 1},
    {"INCI", 1},  {"DECI", 1},  {"INCA", 1},  {"DECA", 1},  {"ADM", 1},   {"SBM", 1},
    {"ANMA", 1},  {"ORMA", 1},  {"INCK", 1},  {"DECK", 1},  {"INCM", 1},  {"DECM", 1},
    {"INA", 1},   {"NOPW", 1},  {"WAIT", 2},  {"WAITI", 1},
    {"INCP", 1},  {"DECP", 1},  {"STD", 1},   {"MVDM", 1},  {"READM", 1}, {"MVMD", 1},
    {"READ", 1},  {"LDD", 1},   {"SWP", 1},   {"LDM", 1},   {"SL", 1},    {"POP", 1},
    {nullptr, 1}, {"OUTA", 1},  {nullptr, 1}, {"OUTF", 1},
    {"ANIM", 2},  {"ORIM", 2},  {"TSIM", 2},  {"CPIM", 2},  {"ANIA", 2},  {"ORIA", 2},
    {"TSIA", 2},  {"CPIA", 2},  {nullptr, 1}, {"DTJ", 1},   {nullptr, 1}, {"TEST", 2},
    {nullptr, 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 1},
    {"ADIM", 2},  {"SBIM", 2},  {nullptr, 1}, {nullptr, 1}, {"ADIA", 2},  {"SBIA", 2},
    {nullptr, 1}, {nullptr, 1}, {"CALL", 3},  {"JP", 3},    {"PTJ", 1},   {nullptr, 1},
    {"JPNZ", 3},  {"JPNC", 3},  {"JPZ", 3},   {"JPC", 3},
};

// Position is the opcode minus 0xC0, so LEAVE at index 24 is opcode 0xD8. Inserting or dropping an
// entry shifts the opcode of all that follow.
constexpr Named kRowsC0toDF[32] = {
    {"INCJ", 1},  {"DECJ", 1},  {"INCB", 1},  {"DECB", 1},  {"ADCM", 1},  {"SBCM", 1},
    {"TSMA", 1},  {"CPMA", 1},  {"INCL", 1},  {"DECL", 1},  {"INCN", 1},  {"DECN", 1},
    {"INB", 1},   {nullptr, 1}, {"NOPT", 1},  {nullptr, 1},
    {"SC", 1},    {"RC", 1},    {"SR", 1},    {nullptr, 1}, {"ANID", 2},  {"ORID", 2},
    {"TSID", 2},  {nullptr, 1}, {"LEAVE", 1}, {nullptr, 1}, {"EXAB", 1},  {"EXAM", 1},
    {nullptr, 1}, {"OUTB", 1},  {nullptr, 1}, {"OUTC", 1},
};

// Writes exactly two digits, so n must lie in 0 to 99: "LP" with 7 gives "LP07".
std::string numbered(std::string_view prefix, int n) {
    std::string name(prefix);
    name.push_back(static_cast<char>('0' + n / 10));
    name.push_back(static_cast<char>('0' + n % 10));
    return name;
}

// "?022?": the opcode in three decimal digits between question marks.
std::string placeholder(int opcode) {
    // For opcode 22 this yields "?02"; the last digit and the closing mark then make "?022?".
    std::string name = numbered("?", opcode / 10);
    name.push_back(static_cast<char>('0' + opcode % 10));
    name.push_back('?');
    return name;
}

std::array<OpcodeEntry, 256> buildTable() {
    std::array<OpcodeEntry, 256> table;
    auto fill = [&](int opcode, const Named& named) {
        table[opcode] = named.mnemonic ? OpcodeEntry{named.mnemonic, named.length}
                                       : OpcodeEntry{placeholder(opcode), 1};
    };
    for (int op = 0x00; op < 0x80; ++op) {
        fill(op, kLowRows[op]);
    }
    // Opcodes 0x80 to 0xBF carry their number in the opcode itself and take one byte: LP05 is
    // 0x85.
    for (int n = 0; n < 64; ++n) {
        table[0x80 + n] = {numbered("LP", n), 1};
    }
    for (int op = 0xC0; op < 0xE0; ++op) {
        fill(op, kRowsC0toDF[op - 0xC0]);
    }
    // These fill 0xE0 to 0xFF, with one operand byte after the opcode: CAL31 is 0xFF.
    for (int n = 0; n < 32; ++n) {
        table[0xE0 + n] = {numbered("CAL", n), 2};
    }
    return table;
}

// The keys are views of the table's strings, not copies, so the table must outlive the map and
// never be moved or changed. Should two opcodes share a mnemonic, emplace keeps the lower one.
struct Lookup {
    std::unordered_map<std::string_view, int> byMnemonic;
    explicit Lookup(const std::array<OpcodeEntry, 256>& table) {
        byMnemonic.reserve(512);
        for (int op = 0; op < 256; ++op) {
            byMnemonic.emplace(table[op].mnemonic, op);
        }
    }
};

} // namespace

const std::array<OpcodeEntry, 256>& OpcodeTable() {
    static const std::array<OpcodeEntry, 256> table = buildTable();
    return table;
}

int lookupMnemonic(std::string_view word) {
    // Five characters is the longest mnemonic in the table, placeholders included. A longer one
    // added there would never be found unless this limit grows too.
    if (word.empty() || word.size() > 5) {
        return -1;
    }
    static const Lookup lookup(OpcodeTable());
    const auto it = lookup.byMnemonic.find(word);
    return it == lookup.byMnemonic.end() ? -1 : it->second;
}

// LOOP counts backward although its name lacks the M ending of the other backward jumps. The cases
// repeat opcodes from kLowRows, so both must change together.
JumpDirection relativeJumpDirection(int opcode) {
    switch (opcode) {
    case 0x28: // JRNZP
    case 0x2A: // JRNCP
    case 0x2C: // JRP
    case 0x38: // JRZP
    case 0x3A: // JRCP
        return JumpDirection::Forward;
    case 0x29: // JRNZM
    case 0x2B: // JRNCM
    case 0x2D: // JRM
    case 0x2F: // LOOP
    case 0x39: // JRZM
    case 0x3B: // JRCM
        return JumpDirection::Backward;
    default:
        return JumpDirection::None;
    }
}

} // namespace kx
