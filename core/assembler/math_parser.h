#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kx {

// Evaluates an arithmetic expression with a table-driven shift-reduce parser
// in extended precision (long double, 80-bit on x86-64).
//
// Usage: set ParseString, call Evaluate(), then read EvaluationFailed and
// EvaluatedValue. The assembler assigns neither event: every name that is no
// function name and no "MOD" is then a bad token.
class TMathParser {
public:
    // Asked for every name that is neither a function name nor "MOD". The
    // handler sets `found` and, when found, `value`.
    using TGetVarEvent = std::function<void(TMathParser& sender, std::string_view varName,
                                            long double& value, bool& found)>;
    // Called once at the end of a failed evaluation that has a syntax error
    // number (1, 3, 4, 5, 6 or 7).
    using TParseErrorEvent = std::function<void(TMathParser& sender, int parseError)>;

    std::string ParseString;
    TGetVarEvent OnGetVar;
    TParseErrorEvent OnParseError;

    void Evaluate();

    long double EvaluatedValue = 0;
    bool EvaluationFailed = false;

    // Syntax error number of the last evaluation, 0 when there was none.
    int parseError() const { return parseError_; }
    // Whether the last evaluation met a math error (division by zero, a
    // function argument outside its domain, "!" where an operand belongs...).
    bool mathError() const { return mathError_; }

private:
    int parseError_ = 0;
    bool mathError_ = false;
};

} // namespace kx
