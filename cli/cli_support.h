#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// Exit codes shared by every command.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1, // the input has an error the command reports (an assembler error...)
    kExitUsage = 2,  // wrong usage, or a file that cannot be read or written
};

// Thrown for wrong usage; main prints the text and the short usage line.
struct UsageError {
    std::string message;
};

// Walks the arguments of one command: options first or mixed, one or more
// operands. "-" alone is an operand (standard input).
class Arguments {
public:
    explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}

    // The value of an option given as "--name VALUE" or "--name=VALUE".
    std::optional<std::string> option(std::string_view name, std::string_view shortName = {});
    bool flag(std::string_view name);
    // The remaining operands; unknown options are a usage error.
    std::vector<std::string> operands();

private:
    std::vector<std::string> args_;
};

// Reads a file, or standard input for "-", as bytes. Throws FileError.
std::string readInput(const std::string& name);

// Writes the output to a file (whole and atomically) or, without a name, to
// standard output. Throws FileError.
void writeOutput(const std::optional<std::string>& name, std::string_view bytes);

struct FileError {
    std::string message; // names the file and the reason
};

// The folder the data files are read from.
std::filesystem::path programDir(std::string_view probeFile);

} // namespace kx::cli
