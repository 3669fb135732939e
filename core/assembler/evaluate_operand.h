#pragma once

#include <string>
#include <string_view>

namespace kx {

class EquivalTable;
class TMathParser;

// Puts the symbols' values into an operand expression and evaluates it.
// "LB@name" and "HB@name" become the low and high byte of the symbol's value.
// Gives the result, truncated toward zero and taken as a signed 32-bit
// number, as decimal text; or "ERROR" when the expression cannot be
// evaluated.
std::string EvaluateOperand(std::string_view word, const EquivalTable& symbols, TMathParser& parser);

} // namespace kx
