#pragma once

// The grammar of TMathParser's expressions as the tables of its
// shift-reduce parser: what each state does with each token, and where each
// reduction leads. Kept apart from the parser so that the tables can be read
// (and checked against the grammar) on their own.

#include <cstdint>
#include <optional>

namespace kx::math_grammar {

// clang-format off
enum class TokenKind {
    plus, minus, times, divide, power, open, close, number, function, modulo, end, bad, fail
};
// clang-format on

// Left sides of the productions; they select the goto column.
enum class Symbol { expression, term, factor, powerOperand, signedOperand, atom };

// `halt` guards states the tables never produce; it fails the run instead of
// wandering off.
enum class ActionKind { shift, reduce, accept, syntaxError, failOperand, halt };

struct Action {
    constexpr Action() : Action(ActionKind::halt) {}
    constexpr Action(ActionKind kind, int argument = 0) : kind(kind), argument(argument) {}

    ActionKind kind;
    int argument; // state to shift to, production to reduce, or syntax error number
};

struct Production {
    int number;
    int entries; // popped from the stack
    Symbol leftSide;
};

// The move of `state` on `token`; `halt` for a state outside the tables.
Action actionFor(std::uint8_t state, TokenKind token);
// The state after reducing to `leftSide` with `top` on the stack; none
// where the tables have no move.
std::optional<std::uint8_t> gotoState(Symbol leftSide, std::uint8_t top);
// The production with this number (1 to 16, or 100 for F MOD F); none for
// numbers the grammar does not have.
const Production* findProduction(int number);

} // namespace kx::math_grammar
