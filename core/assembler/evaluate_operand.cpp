#include "assembler/evaluate_operand.h"

#include "assembler/math_parser.h"
#include "assembler/symbol_table.h"
#include "text/number_literal.h"

#include <cmath>
#include <cstdint>

namespace kx {
namespace {

bool isSeparator(char c) {
    return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/';
}

// Appends a piece of the operand with its symbol, or its LB@/HB@ byte, put in.
void appendResolved(std::string& out, std::string_view piece, const EquivalTable& symbols) {
    if (piece.size() > 3 && (piece.starts_with("LB@") || piece.starts_with("HB@"))) {
        if (const std::string* value = symbols.find(piece.substr(3))) {
            // The value is read like any other number literal, so an EQU
            // written "&1F" gives the byte of 31.
            const auto number = static_cast<std::uint32_t>(ParseNumber(*value));
            const std::uint32_t byte = piece[0] == 'L' ? (number & 0xFF) : ((number & 0xFFFF) >> 8);
            out += std::to_string(byte);
            return;
        }
    }
    if (const std::string* value = symbols.find(piece)) {
        out += *value;
        return;
    }
    out += piece;
}

} // namespace

std::string EvaluateOperand(std::string_view word, const EquivalTable& symbols, TMathParser& parser) {
    std::string expression;
    expression.reserve(word.size() + 16);
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i <= word.size(); ++i) {
        // The end of the word closes the last piece, as a trailing "+" would.
        if (i < word.size() && !isSeparator(word[i])) {
            continue;
        }
        appendResolved(expression, word.substr(pieceStart, i - pieceStart), symbols);
        if (i < word.size()) {
            expression.push_back(word[i]);
        }
        pieceStart = i + 1;
    }

    parser.ParseString = std::move(expression);
    parser.Evaluate();
    if (parser.EvaluationFailed) {
        return "ERROR";
    }
    const long double truncated = std::trunc(parser.EvaluatedValue);
    // Beyond the 64-bit range (or not finite) the value has no integer form.
    if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0L ||
        truncated < -9223372036854775808.0L) {
        return "ERROR";
    }
    const auto whole = static_cast<std::int64_t>(truncated);
    const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
    return std::to_string(low32);
}

} // namespace kx
