// Feeds arbitrary bytes to the expression parser, once without and once with
// a variable handler, and checks the promises the callers rely on.
#include "assembler/math_parser.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Values that stress the arithmetic: integer limits for MOD, non-finite
// values, extremes of the extended range.
long double variableValue(std::string_view name) {
    // The positive 2^63 is one past the largest signed 64-bit integer, while its negative is
    // exactly the smallest.
    constexpr std::array<long double, 12> values{
        0.0L,
        -1.0L,
        2.5L,
        -9223372036854775808.0L,
        9223372036854775808.0L,
        1e18L,
        std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::denorm_min(),
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
        0.5L,
    };
    // The name's length picks the value, so a name reads the same each time: "X" gives index 1,
    // -1.0, and twelve characters wrap to index 0.
    return values[name.size() % values.size()];
}

void check(bool condition) {
    // Unlike assert, this still stops the run when NDEBUG is defined.
    if (!condition) {
        std::abort();
    }
}

void evaluate(const std::string& text, bool withVariables) {
    kx::TMathParser parser;
    parser.ParseString = text;
    if (withVariables) {
        parser.OnGetVar = [](kx::TMathParser&, std::string_view name, long double& value,
                             bool& found) {
            // Names without a leading X stay unknown, so the handler's refusal is exercised too.
            found = !name.empty() && name[0] == 'X';
            if (found) {
                value = variableValue(name);
            }
        };
    }
    int reports = 0;
    int reported = 0;
    parser.OnParseError = [&](kx::TMathParser&, int parseError) {
        ++reports;
        reported = parseError;
    };
    parser.Evaluate();

    const int error = parser.parseError();
    // Code 2 must not come out.
    check(error == 0 || error == 1 || (error >= 3 && error <= 7));
    // A math error fails the evaluation even with parse error 0, and then the handler must not
    // have been called.
    check(parser.EvaluationFailed == (error != 0 || parser.mathError()));
    check(reports == (error != 0 ? 1 : 0));
    check(reports == 0 || reported == error);
    // A NaN left behind would fail here too, as it never equals 0.
    check(!parser.EvaluationFailed || parser.EvaluatedValue == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The explicit size keeps zero bytes inside the expression.
    const std::string text(reinterpret_cast<const char*>(data), size);
    evaluate(text, false);
    evaluate(text, true);
    return 0;
}
