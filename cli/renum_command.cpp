/*
 * Renumbers the lines of a BASIC program and writes the result to the chosen output. The options
 * are read first, then the text is split and handed to renumber together with the keyword tables
 * of the chosen model. The text is written only if no bad line and no refusal came back, so in
 * those cases the output gets nothing.
 */
#include "renum_command.h"

#include "basic/renumber.h"
#include "basic_data.h"
#include "cli_support.h"
#include "number_option.h"
#include "text/lines.h"

namespace kx::cli {

const char* const kRenumUsage =
    "kestrelix-cli renum --start N --step S [--model M] [--data DIR] [-o FILE] FILE";

namespace {

// Both options are required and held to 1 up to kRenumberLimit. Together with the number of lines
// they can still pass that limit, which renumber reports as a refusal.
std::int64_t lineNumberOption(Arguments& arguments, std::string_view name) {
    const std::optional<std::string> text = arguments.option(name);
    if (!text) {
        throw UsageError{std::string(name) + " is needed"};
    }
    return readNumberOption(name, *text, 1, kRenumberLimit);
}

std::string refusalText(RenumberRefusal refusal, std::int64_t start, std::int64_t step,
                        std::size_t lineCount) {
    // Only the limit case needs all three numbers, to show how the sum comes about. None gives an
    // empty text, and runRenum does not ask for it.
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
    const std::int64_t start = lineNumberOption(arguments, "--start");
    const std::int64_t step = lineNumberOption(arguments, "--step");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    // The model's keywords tell where the jump targets are.
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no BASIC file given"
                                          : "more than one BASIC file given"};
    }
    // Renumbering a file in place is what renum is for: -o may name the input.
    Output out(output, std::nullopt);

    std::vector<std::string> lines = withClosingEmptyLine(
        splitLines(readText(operands[0], "sbx decode makes text of an image")));
    // Must be taken before the lines are moved into renumber below; afterwards the text is to be
    // found in result.lines. The count includes an empty line added at the end.
    const std::size_t lineCount = lines.size();
    const CommandTables tables = loadCommandTables(dataOption, model);
    const RenumberResult result =
        renumber(std::move(lines), start, step, BasicLineReader(model, tables));
    // A line without a proper number would lose the start of its text.
    if (const std::optional<RenumberBadLine>& bad = result.badLine) {
        printMessage(inputName(operands[0]) + ":" + std::to_string(bad->lineIndex + 1) +
                     ": nothing renumbered: " + badLineText(*bad) + ": " +
                     shownLine(result.lines[bad->lineIndex]));
        return kExitFailed;
    }
    if (result.refusal != RenumberRefusal::None) {
        printMessage("kestrelix-cli: nothing renumbered: " +
                     refusalText(result.refusal, start, step, lineCount));
        return kExitFailed;
    }
    // A jump to a line the program lacks is only reported: the program is still written and the
    // exit code stays kExitOk. Old and new number are both shown so that the place can be found in
    // either text.
    for (const RenumberNotFound& jump : result.notFound) {
        printMessage(
            "line " + shownLine(jump.oldNumber) + " -> " + shownLine(jump.newNumber) +
            ": jump to " +
            (jump.targetText.empty() ? std::to_string(jump.target) : shownLine(jump.targetText)) +
            ", which is no line of the program");
    }
    out.write(joinLines(result.lines));
    return kExitOk;
}

} // namespace kx::cli
