#include "assembler/math_parser.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

// Expression text for SCOPED_TRACE, with control and high bytes made visible.
std::string printable(std::string_view text) {
    std::string shown = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            constexpr std::string_view hex = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

TMathParser evaluated(std::string_view text) {
    TMathParser parser;
    parser.ParseString = std::string(text);
    parser.Evaluate();
    return parser;
}

void expectFailure(const TMathParser& parser, int parseError, bool mathError) {
    EXPECT_TRUE(parser.EvaluationFailed);
    EXPECT_EQ(parser.EvaluatedValue, 0.0L);
    EXPECT_EQ(parser.parseError(), parseError);
    EXPECT_EQ(parser.mathError(), mathError);
}

std::string nested(int levels, std::string_view inner) {
    return std::string(static_cast<std::size_t>(levels), '(') + std::string(inner) +
           std::string(static_cast<std::size_t>(levels), ')');
}

struct ValueCase {
    std::string_view text;
    long double expected;
    long double tolerance; // 0: the result must be exact
};

void expectValues(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(printable(c.text));
        const TMathParser parser = evaluated(c.text);
        if (parser.EvaluationFailed) {
            ADD_FAILURE() << "failed: syntax error " << parser.parseError() << ", math error "
                          << parser.mathError();
            continue;
        }
        if (c.tolerance == 0) {
            EXPECT_EQ(parser.EvaluatedValue, c.expected);
        } else {
            EXPECT_LE(std::fabs(parser.EvaluatedValue - c.expected), c.tolerance)
                << "value " << parser.EvaluatedValue;
        }
    }
}

TEST(MathParser, OperatorsBindAndGroupAsDocumented) {
    expectValues({
        {"1+2*3", 7, 0},
        {"7/2", 3.5L, 0},
        {"2^3^2", 512, 1e-12L}, // right grouping; left would give 64
        {"(2^3)^2", 64, 1e-12L},
        {"2*-3", -6, 0},
        {"-(3)", -3, 0},
        {"1-2-3", -4, 0}, // left grouping
        {"8/4/2", 1, 0},
        {"2*3+4*5", 26, 0},
        {"(1+2)*3", 9, 0},
        {"1--1", 2, 0},
        {"2+-3", -1, 0},
        {"1-(-1)", 2, 0},
        {"2^-1", 0.5L, 1e-18L},
        {"-ABS(-3)", -3, 0},
        {"  1 +  2 ", 3, 0},
        {"- 3", -3, 0},
    });
}

// Extended precision: both results are lost in double precision.
TEST(MathParser, ComputesInExtendedPrecision) {
    expectValues({
        {"1+1E-18-1", 1e-18L, 2e-19L},
        {"123456789012345678", 123456789012345678.0L, 0},
    });
}

TEST(MathParser, ModuloGroupsRoundsToEvenAndKeepsTheSignOfTheLeftSide) {
    expectValues({
        {"(7)MOD(3)", 1, 0},
        {"(-7)MOD(3)", -1, 0},
        {"(7)MOD(-3)", 1, 0},
        {"(7)MOD(3)MOD(2)", 1, 0}, // left grouping; right would give 0
        {"7 MOD 3", 1, 0},
        {"7 mod 3", 1, 0},
        {"(2*3)MOD(4)", 2, 0},
        {"2^3 MOD 5", 3, 0}, // "^" binds stronger
        {"7 MOD 2^2", 3, 0},
        {"7 MOD 4*2", 6, 0}, // MOD binds stronger than "*"
        {"1+7 MOD 4", 4, 0},
        {"-7 MOD 3", -1, 0},    // unary minus binds stronger
        {"(6.5)MOD(4)", 2, 0},  // 6.5 rounds to 6
        {"(7.5)MOD(5)", 3, 0},  // 7.5 rounds to 8
        {"(9)MOD(2.5)", 1, 0},  // 2.5 rounds to 2
        {"(10)MOD(3.6)", 2, 0}, // 3.6 rounds to 4
        {"(9223372036854775807)MOD(10)", 7, 0},
        {"(-9223372036854775808)MOD(10)", -8, 0},
        {"(-9223372036854775808)MOD(-1)", 0, 0},
    });
}

TEST(MathParser, FunctionsComputeTheirValues) {
    expectValues({
        {"ABS(-3)", 3, 0},
        {"ABS(2.5)", 2.5L, 0},
        {"ATAN(1)", 0.785398163397448309616L, 1e-18L},
        {"COS(0)", 1, 0},
        {"COS(1)", 0.540302305868139717401L, 1e-18L},
        {"EXP(1)", 2.71828182845904523536L, 1e-18L},
        {"LN(1)", 0, 0},
        {"LN(EXP(2))", 2, 1e-18L},
        {"ROUND(2.5)", 2, 0},
        {"ROUND(3.5)", 4, 0},
        {"ROUND(-2.5)", -2, 0},
        {"ROUND(2.6)", 3, 0},
        {"ROUND(-0.4)", 0, 0},
        {"SIN(0)", 0, 0},
        {"SIN(1)", 0.841470984807896506653L, 1e-18L},
        {"SQRT(16)", 4, 0},
        {"SQRT(2)", 1.41421356237309504880L, 1e-18L},
        {"SQR(-3)", 9, 0},
        {"SQR(3)", 9, 0}, // SQR and SQRT are told apart by the whole name
        {"SQRT(9)", 3, 0},
        {"TRUNC(2.7)", 2, 0},
        {"TRUNC(-2.7)", -2, 0}, // toward zero
        {"SQRT(SQR(3)+SQR(4))", 5, 0},
        {"abs(-3)", 3, 0},
        {"Sqrt(16)", 4, 0},
        {"ABS (2)", 2, 0},
    });
}

TEST(MathParser, AcceptsArgumentsAtTheEdgeOfEachDomain) {
    for (const std::string_view text :
         {"COS(9E18)", "COS(-9E18)", "SIN(9E18)", "SIN(-9E18)", "EXP(11356)", "EXP(-11356)",
          "ROUND(1E9)", "ROUND(-1E9)", "TRUNC(1E9)", "TRUNC(-1E9)", "SQR(1E2466)", "SQR(-1E2466)",
          "LN(1E-4000)", "SQRT(0)", "ATAN(-1E4000)", "ABS(-1E4000)", "2^16383", "0.5^16383"}) {
        SCOPED_TRACE(printable(text));
        const TMathParser parser = evaluated(text);
        EXPECT_FALSE(parser.EvaluationFailed);
        EXPECT_TRUE(std::isfinite(parser.EvaluatedValue));
    }
}

TEST(MathParser, ReadsNumbers) {
    expectValues({
        {"1E3", 1000, 0},
        {"1e+2", 100, 0},
        {"2.5E-1", 0.25L, 0},
        {"1.E1", 10, 0},
        {".5E1", 5, 0},
        {".5+1", 1.5L, 0},
        {"0001.5000", 1.5L, 0},
        {"1E0004", 10000, 0},
        {"1E1234", 1e1234L, 0},
        // Only a lone "." at the very start is refused; elsewhere it reads as 0.
        {" .", 0, 0},
        {"1+.", 1, 0},
    });
}

TEST(MathParser, InfiniteResultsOfArithmeticAreValues) {
    const TMathParser parser = evaluated("1E4000*1E4000");
    EXPECT_FALSE(parser.EvaluationFailed);
    EXPECT_TRUE(std::isinf(parser.EvaluatedValue));
}

TEST(MathParser, MathErrorsFailWithoutASyntaxErrorNumber) {
    for (const std::string_view text : {
             "10/0",
             "0/0",
             "1/(1-1)",
             "SQRT(-1)",
             "LN(0)",
             "LN(-1)",
             "COS(9.1E18)",
             "COS(-9.1E18)",
             "SIN(9.1E18)",
             "SIN(-9.1E18)",
             "EXP(11357)",
             "EXP(-11357)",
             "ROUND(1.1E9)",
             "ROUND(-1.1E9)",
             "TRUNC(1.1E9)",
             "TRUNC(-1.1E9)",
             "SQR(1.1E2466)",
             "SQR(-1.1E2466)",
             "-2^2",
             "(-2)^2",
             "0^2",
             "2^16384",
             "0.5^16384",
             "10^5000",
             "(7)MOD(0)",
             "(7)MOD(0.4)",
             "(7)MOD(0.5)",
             "(7)MOD(-0.5)",
             "(9223372036854775808)MOD(10)",
             "(7)MOD(1E30)",
             "(1E30)MOD(7)",
             "(1E4000*1E4000)MOD(2)",
             // Not-a-number arguments lie outside every domain.
             "SQRT(1E4000*1E4000-1E4000*1E4000)",
             "COS(1E4000*1E4000)",
             "(1E4000*1E4000-1E4000*1E4000)MOD(2)",
             // "!" where an operand belongs stops the run at once.
             "!",
             "1+!",
             "1-!",
             "2*!",
             "2/!",
             "2^!",
             "7 MOD !",
             "(!",
             "ABS(!",
             "!#",
             "!)",
             "1/0*!",
         }) {
        SCOPED_TRACE(printable(text));
        expectFailure(evaluated(text), 0, true);
    }
}

struct SyntaxErrorCase {
    std::string_view text;
    int parseError;
    bool mathError;
};

TEST(MathParser, SyntaxErrorsCarryTheirNumber) {
    using namespace std::string_view_literals;
    const std::vector<SyntaxErrorCase> cases{
        {"", 3, false},
        {"   ", 3, false},
        {"--1", 3, false},
        {"-!", 3, false}, // "!" is no operand after a unary minus
        {"1+", 3, false},
        {"1*", 3, false},
        {"(", 3, false},
        {"()", 3, false},
        {"(7)MOD", 3, false},
        {"MOD", 3, false},
        {"#", 3, false},
        {"1+#", 3, false},
        {"\t1", 3, false},
        {"\xE4", 3, false},
        {"_X", 3, false},
        {"X", 3, false},        // no variable handler: every other name is bad
        {"SQRTX(4)", 3, false}, // function names are compared whole
        {".", 3, false},
        {".E5", 3, false},
        {"7MOD3", 4, false}, // "MOD3" is one unknown name
        {"2*(3)MOD(4)", 4, false},
        {"2*3 MOD 4", 4, false},
        {"1E12345", 4, false}, // four exponent digits; "5" is a second number
        {".5.3", 4, false},    // a number that begins with "." ends at the next "."
        {"1 2", 4, false},
        {"1 0", 4, false},
        {"1 E5", 4, false},
        {"1E5E5", 4, false},
        {"1)", 4, false},
        {"1!", 4, false},
        {"1#2", 4, false},
        {"1\t", 4, false},
        {"1\xE4", 4, false},
        {"1\0+1"sv, 4, false},
        {"ABS-3", 5, false},
        {"ABS", 5, false},
        {"ABS 3", 5, false},
        {"ABS!", 5, false},
        {"(1", 6, false},
        {"(1!", 6, false},
        {"(1#", 6, false},
        {"ABS(1", 6, false},
        {"1.5.3", 7, true},
        {"1..", 7, true},
        {"1E", 7, true},
        {"1E+", 7, true},
        {"1e-", 7, true},
        {"3E*2", 7, true},
        {"1E9999", 7, true}, // beyond the extended range
        {"1E-9999", 7, true},
        // A math error does not stop the run; the syntax error after it counts too.
        {"10/0+", 3, true},
        {"10/0)", 4, true},
        {"SQRT(-1)(", 4, true},
    };
    for (const SyntaxErrorCase& c : cases) {
        SCOPED_TRACE(printable(c.text));
        expectFailure(evaluated(c.text), c.parseError, c.mathError);
    }
}

// The stack holds 15 entries. "(" pushes one entry each, the number and the
// closing ")" one more: n pairs need n + 3 entries at the first ")" (and
// n + 3 at the number when it carries a unary minus).
TEST(MathParser, ParenthesesNestTwelveDeep) {
    for (const std::string_view inner : {"1", "-1"}) {
        SCOPED_TRACE(printable(inner));
        const TMathParser fits = evaluated(nested(12, inner));
        EXPECT_FALSE(fits.EvaluationFailed);
        EXPECT_EQ(fits.EvaluatedValue, inner == "1" ? 1.0L : -1.0L);
        expectFailure(evaluated(nested(13, inner)), 1, false);
    }
}

// Each "1+(" level keeps three entries (E, "+", "("): four levels reach 15
// entries at the innermost ")", a fifth level overflows at its "(".
TEST(MathParser, SumsNestFourLevelsDeep) {
    const TMathParser fits = evaluated("1+(1+(1+(1+(1))))");
    EXPECT_FALSE(fits.EvaluationFailed);
    EXPECT_EQ(fits.EvaluatedValue, 5.0L);
    expectFailure(evaluated("1+(1+(1+(1+(1+(1)))))"), 1, false);
}

// "^" groups from the right, so every "P ^" waits on the stack: seven
// operands need 14 entries, an eighth overflows.
TEST(MathParser, PowersChainSevenOperandsDeep) {
    const TMathParser fits = evaluated("1^1^1^1^1^1^1");
    EXPECT_FALSE(fits.EvaluationFailed);
    EXPECT_EQ(fits.EvaluatedValue, 1.0L);
    expectFailure(evaluated("1^1^1^1^1^1^1^1"), 1, false);
}

// Left-grouping operators reduce as they go: a long chain never fills the stack.
TEST(MathParser, LongLeftGroupingChainsEvaluate) {
    std::string sum = "1";
    for (int i = 1; i < 5000; ++i) {
        sum += "+1";
    }
    const TMathParser parser = evaluated(sum);
    EXPECT_FALSE(parser.EvaluationFailed);
    EXPECT_EQ(parser.EvaluatedValue, 5000.0L);
}

struct ReportCase {
    std::string text;
    std::vector<int> reports;
};

TEST(MathParser, ReportsASyntaxErrorOnceAndMathErrorsNever) {
    const std::vector<ReportCase> cases{
        {"", {3}},      {"1.5.3", {7}}, {"(1", {6}}, {nested(13, "1"), {1}},
        {"10/0+", {3}}, {"10/0", {}},   {"!", {}},   {"1+2", {}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(printable(c.text));
        TMathParser parser;
        std::vector<int> reports;
        parser.OnParseError = [&](TMathParser& sender, int parseError) {
            EXPECT_EQ(&sender, &parser);
            EXPECT_TRUE(sender.EvaluationFailed); // the results are final when it runs
            reports.push_back(parseError);
        };
        parser.ParseString = std::string(c.text);
        parser.Evaluate();
        EXPECT_EQ(reports, c.reports);
    }
}

struct VariableCase {
    std::string_view text;
    std::vector<std::string> asked;
    int parseError;
    long double expected;
};

TEST(MathParser, AsksTheVariableHandlerForOtherNames) {
    const std::map<std::string, long double, std::less<>> variables{
        {"X", 5}, {"Y_1", 2.5L}, {"foo", 2}, {"MOD3", 3}};
    const std::vector<VariableCase> cases{
        {"X*2", {"X"}, 0, 10},
        {"Y_1+X", {"Y_1", "X"}, 0, 7.5L},
        {"foo^SQR(X)+SIN(0) MOD 3", {"foo", "X"}, 0, 1 << 25}, // functions and MOD are no names
        {"Foo", {"Foo"}, 3, 0}, // the name as written; the handler decides about case
        {"X+unknown", {"X", "unknown"}, 3, 0},
        {"X Y_1", {"X", "Y_1"}, 4, 0}, // a found name is a number token
        {"7MOD3", {"MOD3"}, 4, 0},
        // The run ends where the stack overflows, at the first ")": X is never read.
        {"(((((((((((((1)X", {}, 1, 0},
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(printable(c.text));
        TMathParser parser;
        std::vector<std::string> asked;
        parser.OnGetVar = [&](TMathParser& sender, std::string_view name, long double& value,
                              bool& found) {
            EXPECT_EQ(&sender, &parser);
            asked.emplace_back(name);
            const auto it = variables.find(name);
            found = it != variables.end();
            if (found) {
                value = it->second;
            }
        };
        parser.ParseString = std::string(c.text);
        parser.Evaluate();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(parser.parseError(), c.parseError);
        EXPECT_EQ(parser.EvaluationFailed, c.parseError != 0);
        EXPECT_NEAR(static_cast<double>(parser.EvaluatedValue), static_cast<double>(c.expected),
                    1e-9);
    }
}

TEST(MathParser, ANameTheHandlerDoesNotFindIsABadToken) {
    TMathParser parser;
    parser.OnGetVar = [](TMathParser&, std::string_view, long double& value, bool& found) {
        value = 42; // ignored without `found`
        found = false;
    };
    parser.ParseString = "X";
    parser.Evaluate();
    expectFailure(parser, 3, false);
}

TEST(MathParser, AHandlerMayEvaluateAgainOrChangeTheText) {
    TMathParser parser;
    parser.OnGetVar = [](TMathParser& sender, std::string_view, long double& value, bool& found) {
        sender.ParseString = "100*(2";
        sender.Evaluate();
        sender.ParseString = "100";
        sender.Evaluate();
        value = sender.EvaluatedValue;
        found = true;
    };
    parser.ParseString = "1+(X+1)";
    parser.Evaluate();
    EXPECT_FALSE(parser.EvaluationFailed);
    EXPECT_EQ(parser.EvaluatedValue, 102.0L);
    EXPECT_EQ(parser.parseError(), 0);
}

// The handler owns data on the heap; replacing itself mid-call must not free
// it while it runs.
TEST(MathParser, AHandlerMayReplaceItself) {
    TMathParser parser;
    const std::vector<long double> values(64, 7.0L);
    parser.OnGetVar = [values](TMathParser& sender, std::string_view, long double& value,
                               bool& found) {
        sender.OnGetVar = nullptr;
        value = values.back();
        found = true;
    };
    parser.ParseString = "X*Y";
    parser.Evaluate();
    expectFailure(parser, 3, false); // Y meets no handler any more
    parser.ParseString = "2";
    parser.Evaluate();
    EXPECT_FALSE(parser.EvaluationFailed);
}

TEST(MathParser, EachEvaluationStartsAfresh) {
    TMathParser parser;
    const std::string overflow = nested(13, "1");
    for (const std::string_view text : {std::string_view("1/0"), std::string_view(overflow),
                                        std::string_view("1.5.3"), std::string_view("!")}) {
        SCOPED_TRACE(printable(text));
        parser.ParseString = std::string(text);
        parser.Evaluate();
        ASSERT_TRUE(parser.EvaluationFailed);
        parser.ParseString = "2+2";
        parser.Evaluate();
        EXPECT_FALSE(parser.EvaluationFailed);
        EXPECT_EQ(parser.EvaluatedValue, 4.0L);
        EXPECT_EQ(parser.parseError(), 0);
        EXPECT_FALSE(parser.mathError());
    }
}

} // namespace
} // namespace kx
