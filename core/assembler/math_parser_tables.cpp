#include "assembler/math_parser_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kx::math_grammar {
namespace {

constexpr Action shiftTo(int state) {
    return {ActionKind::shift, state};
}
constexpr Action reduceBy(int production) {
    return {ActionKind::reduce, production};
}
constexpr Action syntaxError(int number) {
    return {ActionKind::syntaxError, number};
}

// --- The tables of the shift-reduce parser.

// States that expect an operand: the start, and the right of "(", "+", "-",
// "*", "/", "^", MOD and a function's "(".
constexpr std::array<std::uint8_t, 9> kOperandStates{0, 9, 12, 13, 14, 15, 16, 20, 40};

constexpr bool isOperandState(std::uint8_t state) {
    return std::find(kOperandStates.begin(), kOperandStates.end(), state) != kOperandStates.end();
}

constexpr Action operandAction(TokenKind token) {
    switch (token) {
    case TokenKind::number:
        return shiftTo(10);
    case TokenKind::function:
        return shiftTo(11);
    case TokenKind::minus:
        return shiftTo(5);
    case TokenKind::open:
        return shiftTo(9);
    case TokenKind::fail:
        return {ActionKind::failOperand};
    default:
        return syntaxError(3);
    }
}

struct TokenRule {
    std::uint8_t state;
    TokenKind token;
    Action action;
};

// What the other states do with particular tokens.
// clang-format off
constexpr std::array<TokenRule, 21> kTokenRules{{
    {1, TokenKind::end, {ActionKind::accept}},
    {1, TokenKind::plus, shiftTo(12)},    {1, TokenKind::minus, shiftTo(13)},
    {2, TokenKind::times, shiftTo(14)},   {2, TokenKind::divide, shiftTo(15)},
    {3, TokenKind::modulo, shiftTo(40)},
    {4, TokenKind::power, shiftTo(16)},
    {5, TokenKind::number, shiftTo(10)},  {5, TokenKind::function, shiftTo(11)},
    {5, TokenKind::open, shiftTo(9)},
    {11, TokenKind::open, shiftTo(20)},
    {19, TokenKind::plus, shiftTo(12)},   {19, TokenKind::minus, shiftTo(13)},
    {19, TokenKind::close, shiftTo(27)},
    {21, TokenKind::times, shiftTo(14)},  {21, TokenKind::divide, shiftTo(15)},
    {22, TokenKind::times, shiftTo(14)},  {22, TokenKind::divide, shiftTo(15)},
    {28, TokenKind::plus, shiftTo(12)},   {28, TokenKind::minus, shiftTo(13)},
    {28, TokenKind::close, shiftTo(29)},
}};
// clang-format on

struct DefaultRule {
    std::uint8_t state;
    Action action;
};

// What the other states do with every token they do not list.
constexpr std::array<DefaultRule, 20> kDefaultRules{{
    {1, syntaxError(4)},  {2, reduceBy(3)},     {3, reduceBy(6)},     {4, reduceBy(8)},
    {5, syntaxError(3)},  {6, reduceBy(10)},    {8, reduceBy(12)},    {10, reduceBy(15)},
    {11, syntaxError(5)}, {17, reduceBy(9)},    {19, syntaxError(6)}, {21, reduceBy(1)},
    {22, reduceBy(2)},    {23, reduceBy(4)},    {24, reduceBy(5)},    {25, reduceBy(7)},
    {27, reduceBy(14)},   {28, syntaxError(6)}, {29, reduceBy(16)},   {80, reduceBy(100)},
}};

constexpr Action ruleAction(std::uint8_t state, TokenKind token) {
    if (isOperandState(state)) {
        return operandAction(token);
    }
    for (const TokenRule& rule : kTokenRules) {
        if (rule.state == state && rule.token == token) {
            return rule.action;
        }
    }
    for (const DefaultRule& rule : kDefaultRules) {
        if (rule.state == state) {
            return rule.action;
        }
    }
    return {ActionKind::halt};
}

constexpr std::array<Production, 14> kProductions{{
    {1, 3, Symbol::expression},     // E from E + T
    {2, 3, Symbol::expression},     // E from E - T
    {3, 1, Symbol::expression},     // E from T
    {4, 3, Symbol::term},           // T from T * F
    {5, 3, Symbol::term},           // T from T / F
    {6, 1, Symbol::term},           // T from F
    {7, 3, Symbol::factor},         // F from P ^ F
    {8, 1, Symbol::factor},         // F from P
    {9, 2, Symbol::powerOperand},   // P from - U
    {10, 1, Symbol::powerOperand},  // P from U
    {12, 1, Symbol::signedOperand}, // U from A
    {14, 3, Symbol::atom},          // A from ( E )
    {15, 1, Symbol::atom},          // A from a number
    {16, 4, Symbol::atom},          // A from function ( E )
}};

// Production 100, F from F MOD F, is kept apart: its number is no index.
constexpr Production kModuloProduction{100, 3, Symbol::factor};

struct GotoRule {
    Symbol leftSide;
    std::uint8_t top; // state on top after the pops
    std::uint8_t next;
};

// clang-format off
constexpr std::array<GotoRule, 18> kGotoRules{{
    {Symbol::expression, 0, 1}, {Symbol::expression, 9, 19}, {Symbol::expression, 20, 28},
    {Symbol::term, 0, 2},       {Symbol::term, 9, 2},        {Symbol::term, 20, 2},
    {Symbol::term, 12, 21},     {Symbol::term, 13, 22},
    {Symbol::factor, 0, 3},     {Symbol::factor, 9, 3},      {Symbol::factor, 12, 3},
    {Symbol::factor, 13, 3},    {Symbol::factor, 20, 3},     {Symbol::factor, 14, 23},
    {Symbol::factor, 15, 24},   {Symbol::factor, 16, 25},    {Symbol::factor, 40, 80},
    {Symbol::signedOperand, 5, 17},
}};
// clang-format on

// P, U and A go to one state from every operand state (A also from state 5,
// after a unary minus); the other moves are listed in kGotoRules.
constexpr std::optional<std::uint8_t> ruleGoto(Symbol leftSide, std::uint8_t top) {
    for (const GotoRule& rule : kGotoRules) {
        if (rule.leftSide == leftSide && rule.top == top) {
            return rule.next;
        }
    }
    const bool fromOperandState = isOperandState(top);
    if (leftSide == Symbol::powerOperand && fromOperandState) {
        return 4;
    }
    if (leftSide == Symbol::signedOperand && fromOperandState) {
        return 6;
    }
    if (leftSide == Symbol::atom && (fromOperandState || top == 5)) {
        return 8;
    }
    return std::nullopt;
}

// The rule lists above are the readable form of the tables; the parser looks
// its moves up in dense copies made from them at compile time, one step per
// table cell instead of a scan of the lists.
constexpr std::size_t kStateCount = 81; // states 0 to 80
constexpr std::size_t kTokenKindCount = static_cast<std::size_t>(TokenKind::fail) + 1;
constexpr std::size_t kSymbolCount = static_cast<std::size_t>(Symbol::atom) + 1;
constexpr std::uint8_t kNoState = 0xFF;

using ActionTable = std::array<std::array<Action, kTokenKindCount>, kStateCount>;
using GotoTable = std::array<std::array<std::uint8_t, kStateCount>, kSymbolCount>;

constexpr ActionTable buildActionTable() {
    ActionTable table{};
    for (std::size_t state = 0; state < kStateCount; ++state) {
        for (std::size_t token = 0; token < kTokenKindCount; ++token) {
            table[state][token] =
                ruleAction(static_cast<std::uint8_t>(state), static_cast<TokenKind>(token));
        }
    }
    return table;
}

constexpr GotoTable buildGotoTable() {
    GotoTable table{};
    for (std::size_t symbol = 0; symbol < kSymbolCount; ++symbol) {
        for (std::size_t state = 0; state < kStateCount; ++state) {
            const auto next =
                ruleGoto(static_cast<Symbol>(symbol), static_cast<std::uint8_t>(state));
            table[symbol][state] = next ? *next : kNoState;
        }
    }
    return table;
}

constexpr ActionTable kActions = buildActionTable();
constexpr GotoTable kGotos = buildGotoTable();

} // namespace

Action actionFor(std::uint8_t state, TokenKind token) {
    return state < kStateCount ? kActions[state][static_cast<std::size_t>(token)] : Action{};
}

std::optional<std::uint8_t> gotoState(Symbol leftSide, std::uint8_t top) {
    const std::uint8_t next =
        top < kStateCount ? kGotos[static_cast<std::size_t>(leftSide)][top] : kNoState;
    return next == kNoState ? std::nullopt : std::optional<std::uint8_t>(next);
}

const Production* findProduction(int number) {
    if (number == kModuloProduction.number) {
        return &kModuloProduction;
    }
    for (const Production& production : kProductions) {
        if (production.number == number) {
            return &production;
        }
    }
    return nullptr;
}

} // namespace kx::math_grammar
