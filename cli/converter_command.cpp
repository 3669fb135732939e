/*
 * Runs the number, bcd and convert commands: each parses its arguments, hands the text or bytes to
 * a converter engine and turns the answer into output or an error. Wrong usage becomes a
 * UsageError and unusable input an InputError, both thrown before the result is written. The two
 * number commands first rearrange their arguments so that a leading minus is not taken for an
 * option; convert keeps the order as given.
 */
#include "converter_command.h"

#include "cli_support.h"
#include "tools/bcd_number.h"
#include "tools/file_conversion.h"
#include "tools/number_converter.h"

#include <array>

namespace kx::cli {

const char* const kNumberUsage = "kestrelix-cli number [--dec | --hex | --bin] TEXT";
const char* const kBcdUsage = "kestrelix-cli bcd NUMBER";
const char* const kBcdBytesUsage = "kestrelix-cli bcd --bytes B0 B1 B2 B3 B4 B5 B6";
const char* const kConvertUsage =
    "kestrelix-cli convert bin2dec|bin2hex|dec2bin|dec2hex|hex2bin|hex2dec INPUT [-o OUTPUT]";

namespace {

// "-12" and "-0.5" are numbers to convert, not options.
bool looksLikeNegativeNumber(const std::string& arg) {
    // Only the first two characters decide: "-5x" and "-,5" count as numbers, to be judged by the
    // converter later, while "-", "-o" and "--hex" do not.
    return arg.size() > 1 && arg[0] == '-' &&
           ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.' || arg[1] == ',');
}

std::vector<std::string> negativeNumbersAsOperands(std::vector<std::string> args) {
    std::vector<std::string> options;
    std::vector<std::string> numbers;
    std::vector<std::string> rest;
    bool ended = false;
    for (std::string& arg : args) {
        if (ended) {
            rest.push_back(std::move(arg));
        } else if (arg == "--") {
            ended = true;
        } else if (looksLikeNegativeNumber(arg)) {
            numbers.push_back(std::move(arg));
        } else {
            options.push_back(std::move(arg));
        }
    }
    // Everything behind this mark is an operand to Arguments, so the numbers must follow it and
    // the flags precede it: {"-5", "--hex"} becomes {"--hex", "--", "-5"}. A "--" the user typed
    // was dropped above, and what came after it goes last.
    options.emplace_back("--");
    options.insert(options.end(), numbers.begin(), numbers.end());
    options.insert(options.end(), rest.begin(), rest.end());
    return options;
}

std::string oneOperand(Arguments& arguments, std::string_view what) {
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no " + std::string(what) + " given"
                                          : "more than one " + std::string(what) + " given"};
    }
    return operands[0];
}

} // namespace

int runNumber(std::vector<std::string> args) {
    Arguments arguments(negativeNumbersAsOperands(std::move(args)));
    const bool dec = arguments.flag("--dec");
    const bool hex = arguments.flag("--hex");
    const bool bin = arguments.flag("--bin");
    if (int(dec) + int(hex) + int(bin) > 1) {
        throw UsageError{"--dec, --hex and --bin exclude each other"};
    }
    const std::string text = oneOperand(arguments, "number");
    // --dec only takes part in the exclusion check; without --hex or --bin the text is read as
    // decimal anyway.
    const DhbFields fields = hex ? hChange(text) : bin ? bChange(text) : dChange(text);
    // The other two fields stay empty when the text holds no digit of the
    // field, or a value larger than the converter reads.
    const bool followed = hex   ? !fields.d.empty() || !fields.b.empty()
                          : bin ? !fields.d.empty() || !fields.h.empty()
                                : !fields.h.empty() || !fields.b.empty();
    // One filled field is enough. Ten decimal digits or more leave the binary field empty, yet the
    // hexadecimal one shows that the number was read.
    if (!followed) {
        throw InputError{"'" + shown(text) + "' is no " +
                         (hex   ? "hexadecimal"
                          : bin ? "binary"
                                : "decimal") +
                         " number the converter can read"};
    }
    writeStandardOutput(fields.d + "\t" + fields.h + "\t" + fields.b + "\r\n");
    return kExitOk;
}

int runBcd(std::vector<std::string> args) {
    Arguments arguments(negativeNumbersAsOperands(std::move(args)));
    const bool bytesGiven = arguments.flag("--bytes");
    const std::vector<std::string> operands = arguments.operands();
    if (bytesGiven) {
        // The count must be right before the copy below, which writes as many elements as there
        // are operands into an array of seven.
        if (operands.size() != 7) {
            throw UsageError{"--bytes needs seven byte values, " + std::to_string(operands.size()) +
                             " given"};
        }
        std::array<std::string, 7> fields;
        std::copy(operands.begin(), operands.end(), fields.begin());
        const std::optional<std::string> text = bcdText(fields);
        if (!text) {
            throw InputError{"every byte must be a decimal number from 0 to 255"};
        }
        writeStandardOutput(*text + "\r\n");
        return kExitOk;
    }
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no number given" : "more than one number given"};
    }
    const BcdFromNumber result = nrChange(operands[0]);
    // Only Bytes leaves the switch; the other two kinds throw, so the loop below sees only a
    // number that gave bytes.
    switch (result.kind) {
    case BcdFromNumber::Kind::Unchanged:
        throw InputError{"'" + shown(operands[0]) +
                         "' has no digit other than 0, or starts with its exponent: "
                         "it gives no bytes"};
    case BcdFromNumber::Kind::OutOfRange:
        throw InputError{"'" + shown(operands[0]) + "' needs the exponent " +
                         std::to_string(result.exponent) + "; the number format holds -99 to 99"};
    case BcdFromNumber::Kind::Bytes:
        break;
    }
    std::string out;
    for (const std::uint8_t byte : result.bytes) {
        // The separator goes in front of each value but the first: 0, 32 and 18 become "0 32 18".
        out += (out.empty() ? "" : " ") + std::to_string(byte);
    }
    writeStandardOutput(out + "\r\n");
    return kExitOk;
}

int runConvert(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const std::optional<std::string> outputName = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.empty()) {
        throw UsageError{"no conversion given"};
    }
    const std::optional<FileConversion> conversion = fileConversionNamed(operands[0]);
    // The conversion's name is checked before the number of operands, so a misspelt name is
    // reported as such even when the input file is missing too.
    if (!conversion) {
        throw UsageError{"unknown conversion '" + shown(operands[0]) +
                         "'; one of bin2dec, bin2hex, dec2bin, dec2hex, hex2bin, hex2dec"};
    }
    if (operands.size() != 2) {
        throw UsageError{operands.size() == 1 ? "no input file given"
                                              : "more than one input file given"};
    }
    const std::string& input = operands[1];
    // Output gets the input's name too, because the output may not be the input.
    Output output(outputName, input);
    const std::string bytes = readInput(input, kMaxConversionInputBytes, "a code file holds");
    const FileConversionResult result = convertCodeFile(*conversion, bytes);
    if (!result.ok) {
        throw InputError{inputName(input) + " line " + std::to_string(result.line) + " '" +
                         shownLine(result.lineText) + "': " + result.reason +
                         "; nothing was written"};
    }
    // Reached only when the whole input converted: a failed conversion throws above and leaves the
    // result unwritten.
    output.write(result.output);
    return kExitOk;
}

} // namespace kx::cli
