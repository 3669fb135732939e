#pragma once

// Generates assembler programs of a given number of statements, mixing what
// real programs hold: labels, forward jumps, EQU symbols, operand expressions
// with LB@/HB@, and DB/DS data. About 1.9 bytes a statement, so 16,000
// statements fit the code buffer.

#include <string>
#include <vector>

namespace kx::bench {

inline std::vector<std::string> generateProgram(int statements) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(statements) + 16);
    lines.push_back("; generated benchmark program");
    lines.push_back("$PC 1350");
    lines.push_back("ORG &4000");
    lines.push_back("PORT EQU 92");
    lines.push_back("MASK EQU &0F");
    int made = 0;
    for (int block = 0; made < statements; ++block) {
        const std::string label = "L" + std::to_string(block);
        const std::string next = "L" + std::to_string(block + 1);
        const std::string pattern[] = {
            label + ":\tLIA 5\t; load the counter",
            "  LIDP " + label + "+2",
            "  LIB LB@" + label,
            "  LIJ HB@" + label,
            "  ANIA MASK",
            "  JP " + next,
            "  INCA",
            "  DB PORT (PORT*2)/4",
            "  RTN",
            "  DS \"X\"",
        };
        for (const auto& line : pattern) {
            if (made == statements) {
                break;
            }
            lines.push_back(line);
            ++made;
        }
    }
    // The last forward jump needs its target.
    lines.push_back("L" + std::to_string((statements + 9) / 10) + ": RTN");
    return lines;
}

} // namespace kx::bench
