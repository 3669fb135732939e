#include "assembler/math_parser.h"

#include "assembler/math_parser_tables.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace kx {
namespace {

using math_grammar::Action;
using math_grammar::actionFor;
using math_grammar::ActionKind;
using math_grammar::findProduction;
using math_grammar::gotoState;
using math_grammar::Production;
using math_grammar::Symbol;
using math_grammar::TokenKind;

struct FunctionDef;

struct Token {
    Token(TokenKind kind = TokenKind::end, long double value = 0,
          const FunctionDef* function = nullptr)
        : kind(kind), value(value), function(function) {}

    TokenKind kind;
    long double value;           // of a number token
    const FunctionDef* function; // of a function token
};

struct StackEntry {
    std::uint8_t state;
    long double value;
    const FunctionDef* function;
};

// --- Characters. Bytes are compared as unsigned values so that text in any
// code page (and bytes such as NUL) are simply "other characters".

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNameChar(unsigned char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}

unsigned char toUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool equalsCaseBlind(std::string_view text, std::string_view upperCase) {
    if (text.size() != upperCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (toUpper(static_cast<unsigned char>(text[i])) !=
            static_cast<unsigned char>(upperCase[i])) {
            return false;
        }
    }
    return true;
}

// --- Arithmetic. Range tests are written as "inside the range" so that a
// NaN argument falls outside every bounded domain instead of slipping through.

bool within(long double x, long double low, long double high) {
    return x >= low && x <= high;
}

// Nearest whole number, halves to the even neighbour, independent of the
// floating-point environment's rounding mode.
long double roundHalfEven(long double x) {
    const long double nearest = std::round(x); // halves away from zero
    if (std::fabs(nearest - x) == 0.5L && std::fmod(nearest, 2.0L) != 0) {
        return nearest - std::copysign(1.0L, x);
    }
    return nearest;
}

// Converting an out-of-range or non-finite value to an integer is undefined,
// so such a value has no integer at all.
std::optional<std::int64_t> toInt64(long double whole) {
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (!(whole >= -limit && whole < limit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(whole);
}

std::optional<long double> modulo(long double left, long double right) {
    const auto dividend = toInt64(roundHalfEven(left));
    const auto divisor = toInt64(roundHalfEven(right));
    if (!dividend || !divisor || *divisor == 0) {
        return std::nullopt;
    }
    if (*divisor == -1) {
        return 0.0L; // INT64_MIN % -1 would overflow; every remainder by -1 is 0
    }
    return static_cast<long double>(*dividend % *divisor); // C++ keeps the sign of the left side
}

// The exponent limit keeps e^x inside the extended range.
constexpr long double kExpLimit = 11356.0L;

std::optional<long double> power(long double base, long double exponent) {
    if (!(base > 0)) {
        return std::nullopt;
    }
    const long double product = exponent * std::log(base);
    if (!within(product, -kExpLimit, kExpLimit)) {
        return std::nullopt;
    }
    return std::exp(product);
}

std::optional<long double> divide(long double left, long double right) {
    if (right == 0) {
        return std::nullopt;
    }
    return left / right;
}

struct FunctionDef {
    std::string_view name;
    bool (*accepts)(long double);
    long double (*compute)(long double);
};

bool anyArgument(long double) {
    return true;
}

const std::array<FunctionDef, 10> kFunctions{{
    {"ABS", anyArgument, [](long double x) { return std::fabs(x); }},
    {"ATAN", anyArgument, [](long double x) { return std::atan(x); }},
    {"COS", [](long double x) { return within(x, -9e18L, 9e18L); },
     [](long double x) { return std::cos(x); }},
    {"EXP", [](long double x) { return within(x, -kExpLimit, kExpLimit); },
     [](long double x) { return std::exp(x); }},
    {"LN", [](long double x) { return x > 0; }, [](long double x) { return std::log(x); }},
    {"ROUND", [](long double x) { return within(x, -1e9L, 1e9L); }, roundHalfEven},
    {"SIN", [](long double x) { return within(x, -9e18L, 9e18L); },
     [](long double x) { return std::sin(x); }},
    {"SQRT", [](long double x) { return x >= 0; }, [](long double x) { return std::sqrt(x); }},
    {"SQR", [](long double x) { return within(x, -1e2466L, 1e2466L); },
     [](long double x) { return x * x; }},
    {"TRUNC", [](long double x) { return within(x, -1e9L, 1e9L); },
     [](long double x) { return std::trunc(x); }},
}};

const FunctionDef* findFunction(std::string_view name) {
    for (const FunctionDef& function : kFunctions) {
        if (equalsCaseBlind(name, function.name)) {
            return &function;
        }
    }
    return nullptr;
}

// --- Number text. from_chars reads the same text in every locale.

// The whole text must convert. A value beyond the extended range in either
// direction has no faithful reading, so it counts as unreadable too.
std::optional<long double> convertNumber(std::string_view text) {
    // Whole numbers of up to 18 digits are exact in extended precision: read
    // them directly, the common case in assembler operands.
    if (!text.empty() && text.size() <= 18 && std::all_of(text.begin(), text.end(), [](char c) {
            return isDigit(static_cast<unsigned char>(c));
        })) {
        std::uint64_t whole = 0;
        for (const char c : text) {
            whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return static_cast<long double>(whole);
    }
    long double value = 0;
    const char* last = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), last, value);
    if (stop != last || error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

// One evaluation. It owns a copy of the text and all working state, so an
// event handler that changes ParseString or evaluates again cannot disturb it.
class ExpressionRun {
public:
    ExpressionRun(TMathParser& parser, std::string text)
        : parser_(parser), text_(std::move(text)) {}

    void execute() {
        push({0, 0, nullptr});
        readToken();
        while (!accepted_ && parseError_ == 0 && !stopped_) {
            step();
        }
    }

    int parseError() const { return parseError_; }
    bool mathError() const { return mathError_; }
    long double value() const { return depth_ > 0 ? stack_[depth_ - 1].value : 0; }

private:
    static constexpr std::size_t kStackSize = 15;

    void step() {
        const Action action = actionFor(stack_[depth_ - 1].state, token_.kind);
        switch (action.kind) {
        case ActionKind::shift:
            shift(static_cast<std::uint8_t>(action.argument));
            break;
        case ActionKind::reduce:
            reduce(action.argument);
            break;
        case ActionKind::accept:
            accepted_ = true;
            break;
        case ActionKind::syntaxError:
            setSyntaxError(action.argument);
            break;
        case ActionKind::failOperand:
            mathError_ = true;
            stopped_ = true;
            break;
        case ActionKind::halt:
            halt();
            break;
        }
    }

    bool push(const StackEntry& entry) {
        if (depth_ == kStackSize) {
            setSyntaxError(1);
            return false;
        }
        stack_[depth_++] = entry;
        return true;
    }

    // A failed push ends the run, so the next token is not read: error 1 stays
    // the reported cause.
    void shift(std::uint8_t state) {
        if (push({state, token_.value, token_.function})) {
            readToken();
        }
    }

    void halt() {
        assert(false && "the parse tables never lead here");
        mathError_ = true;
        stopped_ = true;
    }

    void reduce(int production) {
        const Production* rule = findProduction(production);
        if (rule == nullptr || depth_ <= static_cast<std::size_t>(rule->entries)) {
            return halt();
        }
        // The popped entries stay in place until the result is pushed.
        depth_ -= static_cast<std::size_t>(rule->entries);
        const long double value = valueOf(production, &stack_[depth_]);
        const auto next = gotoState(rule->leftSide, stack_[depth_ - 1].state);
        if (!next) {
            return halt();
        }
        push({*next, value, nullptr});
    }

    // `popped` points at the leftmost of the production's entries.
    long double valueOf(int production, const StackEntry* popped) {
        switch (production) {
        case 1:
            return popped[0].value + popped[2].value;
        case 2:
            return popped[0].value - popped[2].value;
        case 4:
            return popped[0].value * popped[2].value;
        case 5:
            return checked(divide(popped[0].value, popped[2].value));
        case 7:
            return checked(power(popped[0].value, popped[2].value));
        case 9:
            return -popped[1].value;
        case 14:
            return popped[1].value;
        case 16:
            return callFunction(popped[0].function, popped[2].value);
        case 100:
            return checked(modulo(popped[0].value, popped[2].value));
        default: // the single-entry productions pass their value on
            return popped[0].value;
        }
    }

    // A math error does not stop the run; it only fails the result.
    long double checked(std::optional<long double> result) {
        if (!result) {
            mathError_ = true;
            return 0;
        }
        return *result;
    }

    long double callFunction(const FunctionDef* function, long double argument) {
        if (function == nullptr || !function->accepts(argument)) {
            mathError_ = true;
            return 0;
        }
        return function->compute(argument);
    }

    void setSyntaxError(int number) {
        if (parseError_ == 0) {
            parseError_ = number;
        }
    }

    void readToken() {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
        if (pos_ >= text_.size()) {
            token_ = {TokenKind::end};
            return;
        }
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (isDigit(c) || c == '.') {
            readNumber();
        } else if (isLetter(c)) {
            readName();
        } else {
            token_ = {symbolKind(c)};
            ++pos_;
        }
    }

    static TokenKind symbolKind(unsigned char c) {
        constexpr std::string_view symbols = "!+-*/^()";
        constexpr std::array<TokenKind, 8> kinds{
            TokenKind::fail,   TokenKind::plus,  TokenKind::minus, TokenKind::times,
            TokenKind::divide, TokenKind::power, TokenKind::open,  TokenKind::close};
        const std::size_t index = symbols.find(static_cast<char>(c));
        return index == std::string_view::npos ? TokenKind::bad : kinds[index];
    }

    bool digitAt(std::size_t i) const {
        return i < text_.size() && isDigit(static_cast<unsigned char>(text_[i]));
    }

    // Digits and decimal points, then an optional exponent of at most four
    // digits; a fifth exponent digit starts the next token.
    void readNumber() {
        const std::size_t start = pos_;
        const bool beginsWithPoint = text_[start] == '.';
        std::size_t end = start + 1;
        while (digitAt(end) || (end < text_.size() && text_[end] == '.' && !beginsWithPoint)) {
            ++end;
        }
        if (beginsWithPoint && start == 0 && end == 1) {
            pos_ = end;
            token_ = {TokenKind::bad};
            return;
        }
        end = exponentEnd(end);
        std::string number = beginsWithPoint ? "0" : "";
        number.append(text_, start, end - start);
        pos_ = end;
        token_ = {TokenKind::number};
        if (const auto value = convertNumber(number)) {
            token_.value = *value;
        } else {
            setSyntaxError(7);
            mathError_ = true;
        }
    }

    std::size_t exponentEnd(std::size_t end) const {
        if (end >= text_.size() || toUpper(static_cast<unsigned char>(text_[end])) != 'E') {
            return end;
        }
        ++end;
        if (end < text_.size() && (text_[end] == '+' || text_[end] == '-')) {
            ++end;
        }
        for (int digits = 0; digits < 4 && digitAt(end); ++digits) {
            ++end;
        }
        return end;
    }

    void readName() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isNameChar(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        const std::string_view name(text_.data() + start, pos_ - start);
        if (const FunctionDef* function = findFunction(name)) {
            token_ = {TokenKind::function, 0, function};
        } else if (equalsCaseBlind(name, "MOD")) {
            token_ = {TokenKind::modulo};
        } else {
            token_ = variableToken(name);
        }
    }

    // The handler is copied first: it may reassign the parser's events.
    Token variableToken(std::string_view name) {
        const TMathParser::TGetVarEvent handler = parser_.OnGetVar;
        if (!handler) {
            return {TokenKind::bad};
        }
        long double value = 0;
        bool found = false;
        handler(parser_, name, value, found);
        return found ? Token(TokenKind::number, value) : Token(TokenKind::bad);
    }

    TMathParser& parser_;
    const std::string text_;
    std::size_t pos_ = 0; // index of the next character (position - 1)
    Token token_;
    std::array<StackEntry, kStackSize> stack_; // entries above depth_ are never read
    std::size_t depth_ = 0;
    int parseError_ = 0;
    bool mathError_ = false;
    bool accepted_ = false;
    bool stopped_ = false;
};

} // namespace

void TMathParser::Evaluate() {
    ExpressionRun run(*this, ParseString);
    run.execute();
    parseError_ = run.parseError();
    mathError_ = run.mathError();
    EvaluationFailed = parseError_ != 0 || mathError_;
    EvaluatedValue = EvaluationFailed ? 0 : run.value();
    // Results are in place first, so the handler sees the finished evaluation.
    const TParseErrorEvent handler = OnParseError;
    if (parseError_ != 0 && handler) {
        handler(*this, parseError_);
    }
}

} // namespace kx
