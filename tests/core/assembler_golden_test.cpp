// Every source in fixtures/asm sits beside what it must give: NAME.hex with
// the code bytes, NAME.err with the first error's message, and NAME.lst with
// the assembly report. Adding a case is adding files.

#include "assembler/assembler.h"
#include "assembler/code_output.h"
#include "test_support.h"
#include "text/lines.h"

#include <algorithm>

namespace kx {
namespace {

// The stem serves twice: as the test's parameter and as the base name of the case's other files.
// Directory iteration has no specified order, so the sort keeps the order of the cases the same on
// every machine.
std::vector<std::string> sourceNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::fixturePath("asm"))) {
        if (entry.path().extension() == ".asm") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Drops only trailing CR and LF, so the line end that closes an .err fixture does not count while
// trailing blanks still do.
std::string trimEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

class AssemblerGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(AssemblerGolden, MatchesExpectedOutput) {
    const auto base = test::fixturePath("asm") / GetParam();
    const auto source = splitLines(test::readFixture(base.string() + ".asm"));
    const auto hexFile = base.string() + ".hex";
    const auto errFile = base.string() + ".err";
    const auto lstFile = base.string() + ".lst";
    // On two bools, != is an exclusive or: the case fails with both files present as well as with
    // neither.
    ASSERT_TRUE(std::filesystem::exists(hexFile) != std::filesystem::exists(errFile))
        << "a case needs exactly one of .hex and .err";

    Assembler assembler;
    const bool ok = assembler.Assemble(source);
    // An expected error ends the case here, so an .lst beside an .err is not compared.
    if (std::filesystem::exists(errFile)) {
        ASSERT_FALSE(ok) << "assembled although an error was expected";
        EXPECT_EQ(assembler.lastError()->message, trimEnd(test::readFixture(errFile)));
        return;
    }
    ASSERT_TRUE(ok) << assembler.lastError()->message;
    EXPECT_EQ(assembler.CodeBuffer(), test::parseHexBytes(test::readFixture(hexFile)));
    // The report is optional, and unlike the error message it is compared untrimmed, final line
    // end included.
    if (std::filesystem::exists(lstFile)) {
        EXPECT_EQ(joinLines(reportLines(assembler, source)), test::readFixture(lstFile));
    }
}

// The stem becomes the test name, and googletest accepts only letters, digits and underscores
// there, so fixture file names must keep to these and be unique.
INSTANTIATE_TEST_SUITE_P(Fixtures, AssemblerGolden, ::testing::ValuesIn(sourceNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace kx
