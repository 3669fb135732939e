/*
 * Checks that EvaluateOperand replaces symbols in an operand by their values, computes the
 * expression and returns the result as text.
 */
#include "assembler/evaluate_operand.h"
#include "assembler/math_parser.h"
#include "assembler/symbol_table.h"

#include <gtest/gtest.h>

#include <array>

namespace kx {
namespace {

TEST(EvaluateOperand, PutsSymbolsIntoTheExpression) {
    EquivalTable symbols;
    symbols.append("X", "16400");
    symbols.append("H", "&1F");
    symbols.append("W", "&1F40");
    symbols.append("Y", "1");
    symbols.append("Y", "2"); // the last definition holds
    symbols.append("B", "B101");

    struct Case {
        std::string_view word;
        std::string_view result;
    };
    // X is 64 * 256 + 16, so LB@ gives 16 and HB@ gives 64. Division truncates toward zero, -7/2
    // being -3. Results wrap to signed 32 bits: 4294967297 becomes 1. Failures come back as the
    // text ERROR.
    const std::array cases = {
        Case{"LB@X", "16"},        Case{"HB@X", "64"},       Case{"X+1", "16401"},
        Case{"HB@16384", "ERROR"}, Case{"-1", "-1"},         Case{"H+1", "ERROR"},
        Case{"LB@W", "64"},        Case{"HB@W", "31"},       Case{"LB@B", "5"},
        Case{"Y*3", "6"},          Case{"(X-Y)/2", "8199"},  Case{"7/2", "3"},
        Case{"-7/2", "-3"},        Case{"LB@X+HB@X", "80"},  Case{"LB@", "ERROR"},
        Case{"(LB@X)", "16"},      Case{"1+", "ERROR"},      Case{"UNKNOWN+1", "ERROR"},
        Case{"4294967297+0", "1"}, Case{"2147483648+0", "-2147483648"},
        Case{"2^70", "ERROR"},     Case{"X/0", "ERROR"},
    };
    // One parser serves all cases, so a failed one must not disturb those after it.
    TMathParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(EvaluateOperand(c.word, symbols, parser), c.result);
    }
}

} // namespace
} // namespace kx
