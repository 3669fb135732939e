#include "renum_command.h"

#include "basic/renumber.h"
#include "cli_support.h"
#include "text/cp1252.h"
#include "text/lines.h"

#include <cstdio>

namespace kx::cli {

const char* const kRenumUsage = "kestrelix-cli renum --start N --step S [-o FILE] FILE";

namespace {

std::int64_t wholeNumber(Arguments& arguments, std::string_view name) {
    const std::optional<std::string> text = arguments.option(name);
    if (!text) {
        throw UsageError{std::string(name) + " is needed"};
    }
    const std::optional<std::int64_t> value = parseWholeNumber(*text);
    if (!value) {
        throw UsageError{std::string(name) + " needs a whole number, not '" + *text + "'"};
    }
    return *value;
}

std::string refusalText(RenumberRefusal refusal, std::int64_t start, std::int64_t step,
                        std::size_t lineCount) {
    switch (refusal) {
    case RenumberRefusal::StartNotPositive:
        return "the start must be 1 or more, not " + std::to_string(start);
    case RenumberRefusal::StepNotPositive:
        return "the step must be 1 or more, not " + std::to_string(step);
    case RenumberRefusal::BeyondLimit:
        return "start " + std::to_string(start) + " + step " + std::to_string(step) + " x " +
               std::to_string(lineCount) + " lines is above " + std::to_string(kRenumberLimit);
    case RenumberRefusal::None:
        break;
    }
    return {};
}

} // namespace

int runRenum(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const std::int64_t start = wholeNumber(arguments, "--start");
    const std::int64_t step = wholeNumber(arguments, "--step");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no BASIC file given"
                                          : "more than one BASIC file given"};
    }

    std::vector<std::string> lines = withClosingEmptyLine(splitLines(readInput(operands[0])));
    const std::size_t lineCount = lines.size();
    const RenumberResult result = renumber(std::move(lines), start, step);
    if (result.refusal != RenumberRefusal::None) {
        std::fprintf(stderr, "kestrelix-cli: nothing renumbered: %s\n",
                     refusalText(result.refusal, start, step, lineCount).c_str());
        return kExitFailed;
    }
    for (const RenumberNotFound& jump : result.notFound) {
        const std::string text = "line " + jump.oldNumber + " -> " + jump.newNumber + ": jump to " +
                                 std::to_string(jump.target) + ", which is no line of the program";
        std::fprintf(stderr, "%s\n", cp1252ToUtf8(text).c_str());
    }
    writeOutput(output, joinLines(result.lines));
    return kExitOk;
}

} // namespace kx::cli
