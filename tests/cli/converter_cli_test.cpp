// kestrelix-cli number, bcd and convert: the converters of the desktop
// program for scripts.

#include "cli_runner.h"

#include <array>
#include <string>
#include <vector>

namespace {

using kxtest::bytes;
using kxtest::CliRun;
using kxtest::runCli;

// Runs the number, bcd and convert commands through runCli and checks exit code, standard output
// and standard error together. The tests are tables of cases: the text commands are compared by
// what they print, and convert by the file it writes, read back with slurp. Exit code 0 means a
// result, 1 means a value or file content that cannot be converted, and 2 means wrong usage or an
// input file that cannot be opened. Where a command fails, the tests also check that no partial
// result reaches standard output or replaces an existing file.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ConverterCli : public kxtest::CliTest {};

TEST_F(ConverterCli, NumberPrintsTheThreeFields) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The fields are decimal, hexadecimal and binary, split by tabs. The binary field can be
    // empty, as for 1000000000, but its tab stays, so a script can still split the line into
    // three.
    const std::vector<Case> cases = {
        {{"number", "255"}, "255\tFF\t11111111\r\n"},
        {{"number", "--dec", "1000000000"}, "1000000000\t3B9ACA00\t\r\n"},
        {{"number", "--hex", "ff"}, "255\tFF\t11111111\r\n"},
        {{"number", "--bin", "101"}, "5\t5\t101\r\n"},
        {{"number", "--hex", "80000000"},
         "2147483648\t80000000\t1" + std::string(31, '0') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(ConverterCli, BcdBothWays) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Read the bytes as hexadecimal digit pairs. 123 gives 00 20 12 30: exponent 002, sign digit
    // 0, then the digits 1 2 3. -0.5 gives 99 98 50: a negative exponent is counted down from
    // 1000, so -1 is 999, and the sign digit is 8. 5E-3 and 0.005 are the same value and must give
    // the same bytes, with exponent 997.
    const std::vector<Case> cases = {
        {{"bcd", "123"}, "0 32 18 48 0 0 0\r\n"},
        {{"bcd", "-0.5"}, "153 152 80 0 0 0 0\r\n"},
        {{"bcd", "5E-3"}, "153 112 80 0 0 0 0\r\n"},
        {{"bcd", "0.005"}, "153 112 80 0 0 0 0\r\n"},
        {{"bcd", "--bytes", "0", "32", "18", "48", "0", "0", "0"}, "1,2300000E02\r\n"},
        {{"bcd", "--bytes", "153", "112", "80", "0", "0", "0", "0"}, "5,0000000E-3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(ConverterCli, InputItCannotUseAndWrongUsage) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string part;
    };
    // A byte value of 300 is bad input and ends with 1, while a wrong number of byte values is
    // wrong usage and ends with 2. The twenty nines do not fit into 64 bits and must be refused,
    // not wrapped.
    const std::vector<Case> cases = {
        {{"number", "xyz"}, 1, "no decimal number"},
        {{"number", "--bin", "222"}, 1, "no binary number"},
        {{"number", "99999999999999999999"}, 1, "no decimal number"},
        // No character is dropped to make a number, as in the window.
        {{"number", "-12"}, 1, "'-12' is no decimal number"},
        {{"number", "3.5"}, 1, "'3.5' is no decimal number"},
        {{"number", "--hex", "1G2"}, 1, "'1G2' is no hexadecimal number"},
        {{"number", "--bin", "1012"}, 1, "'1012' is no binary number"},
        {{"bcd", "abc"}, 1, "gives no bytes"},
        {{"bcd", "1a2"}, 1, "gives no bytes"},
        {{"number", "--hex", "--bin", "1"}, 2, "exclude each other"},
        {{"number"}, 2, "no number given"},
        {{"bcd", "0"}, 1, "gives no bytes"},
        {{"bcd", "0.000"}, 1, "gives no bytes"},
        {{"bcd", "1E100"}, 1, "exponent 100"},
        {{"bcd", "--bytes", "300", "0", "0", "0", "0", "0", "0"}, 1, "0 to 255"},
        {{"bcd", "--bytes", "1", "2"}, 2, "seven byte values"},
        {{"convert", "bin2oct", "x"}, 2, "unknown conversion"},
        {{"convert", "bin2dec"}, 2, "no input file"},
        {{"convert", "bin2dec", path("missing.bin")}, 2, "missing.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(has(run.err, c.part)) << run.err;
        // A script that reads only standard output must not mistake a failure for a result.
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(ConverterCli, ConvertWritesEachForm) {
    const std::string binary = file("code.bin", bytes({2, 5, 55}));
    const std::string decimal = file("code.ml", "300\r\n2\r\n");
    const std::string hex = file("code.txt", "2C\r\nFF\r\n");
    struct Case {
        std::string conversion;
        std::string input;
        std::string out;
    };
    // 300 does not fit into a byte, and convert keeps its low eight bits: 300 - 256 = 44, which is
    // 2C. Hexadecimal output is padded to two digits, so 2 becomes 02.
    const std::vector<Case> cases = {
        {"bin2dec", binary, "2\r\n5\r\n55\r\n"}, {"bin2hex", binary, "02\r\n05\r\n37\r\n"},
        {"dec2bin", decimal, bytes({44, 2})},    {"dec2hex", decimal, "2C\r\n02\r\n"},
        {"hex2bin", hex, bytes({44, 255})},      {"hex2dec", hex, "44\r\n255\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversion);
        const std::string output = path("out_" + c.conversion);
        const CliRun run = runCli({"convert", c.conversion, c.input, "-o", output});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(slurp(output), c.out);
    }
}

TEST_F(ConverterCli, RoundTripBinaryDecimalBinary) {
    std::string all;
    // Every byte value takes part, so a zero byte, a line-end byte changed on the way or a value
    // above 127 read as negative would show up in the comparison.
    for (int k = 0; k < 256; ++k) {
        all.push_back(static_cast<char>(k));
    }
    const std::string binary = file("all.bin", all);
    // ASSERT stops here on failure, because the second conversion reads the file that the first
    // one writes.
    ASSERT_EQ(runCli({"convert", "bin2dec", binary, "-o", path("all.ml")}).exitCode, 0);
    ASSERT_EQ(runCli({"convert", "dec2bin", path("all.ml"), "-o", path("again.bin")}).exitCode, 0);
    EXPECT_EQ(slurp(path("again.bin")), all);
}

TEST_F(ConverterCli, ABadLineIsNamedAndTheOutputKept) {
    const std::string decimal = file("code.ml", "1\r\n2\r\nzwei\r\n4\r\n");
    const std::string output = file("out.bin", "old bytes");
    const CliRun run = runCli({"convert", "dec2bin", decimal, "-o", output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.err, "line 3")) << run.err;
    EXPECT_TRUE(has(run.err, "zwei")) << run.err;
    EXPECT_EQ(slurp(output), "old bytes");
}

} // namespace
