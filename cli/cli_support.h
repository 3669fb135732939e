#pragma once

#include "app/program_dir.h"
#include "text/output_file.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// Exit codes shared by every command.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1, // the input has an error the command reports, or it cannot be used
    kExitUsage = 2,  // wrong usage, or a file that cannot be read or written
};

// Thrown for wrong usage; main prints the text and the short usage line.
struct UsageError {
    std::string message;
};

// A file that cannot be read or written, or a data file that cannot be
// used (exit 2).
struct FileError {
    std::string message; // names the file and the reason
};

// Input the command cannot work on: binary where text is read, larger than
// the command takes, empty (exit 1).
struct InputError {
    std::string message;
};

// Walks the arguments of one command: options first or mixed, one or more
// operands. "-" alone is an operand (standard input); everything after "--"
// is an operand, even when it starts with "-".
class Arguments {
public:
    explicit Arguments(std::vector<std::string> args);

    // The value of an option given as "--name VALUE" or "--name=VALUE" (or
    // the short name and VALUE). Given twice it is a usage error.
    std::optional<std::string> option(std::string_view name, std::string_view shortName = {});
    bool flag(std::string_view name);
    // The remaining operands; unknown options are a usage error.
    std::vector<std::string> operands();

private:
    std::vector<std::string> args_;
    std::vector<std::string> afterOptions_; // what follows "--"
};

// Outside text in a message: a file name or an option value (the system's
// own bytes), or a line of a file (Windows-1252), made safe for a terminal.
std::string shown(std::string_view text);
std::string shownLine(std::string_view cp1252);
// The name of an input in a message: "standard input" for "-".
std::string inputName(const std::string& name);

// Prints one message (and a line break) on standard error. Every message of
// the tool goes through here; outside text in it is shown escaped.
void printMessage(std::string_view text);

// Reads a file, or standard input for "-", as bytes: at most `maxBytes`,
// else an InputError saying the input is larger than `holds` ("a program
// text holds"). Unreadable: FileError.
std::string readInput(const std::string& name, std::size_t maxBytes, std::string_view holds);

// A text the command reads (source, BASIC program): at most kMaxTextBytes,
// no binary file (the probe the program uses to tell an image from text;
// `binaryHint` says what reads such a file instead), not empty unless
// `allowEmpty`. InputError otherwise.
std::string readText(const std::string& name, std::string_view binaryHint, bool allowEmpty = false);

// A data file (command table, mnemonic list, language file): at most
// kMaxDataFileBytes. Missing, a folder, unreadable or too large: FileError
// ("cannot read the mnemonic list FILE: it is a folder, not a file", with
// `describes` as "the mnemonic list").
std::string readDataFile(const std::filesystem::path& file, std::string_view describes);

// Why a data file that should be there cannot be used ("does not exist",
// "is a folder, not a file"); empty when it is a file.
std::string dataFileProblem(const std::filesystem::path& file);

// Where a command's result goes: standard output without a name or with
// "-", else a file, got ready before the command reads its input (so an
// interrupted or failed run leaves the old file as it was, and a file that
// cannot be written is reported before any work). The output may not be
// `input`, the file the command reads: writing it would destroy it.
class Output {
public:
    Output(const std::optional<std::string>& name, const std::optional<std::string>& input);
    void write(std::string_view bytes);

private:
    std::optional<std::string> name_;
    OutputFile file_;
};

// Writes to standard output. Throws FileError.
void writeStandardOutput(std::string_view bytes);

// Prints a help or usage text and gives `exitCode`; a text that cannot be
// written (a full disk, a closed pipe) is told on standard error and gives 2:
// a script must not take a lost help text for success.
int printHelp(std::string_view text, int exitCode, std::string_view program);

// On SIGINT and SIGTERM, removes the temporary file of a write in progress
// before the program ends as the signal says.
void removeTemporaryFileOnInterrupt();

// The folder the data file `probeFile` is read from.
std::filesystem::path programDir(std::string_view probeFile);

// Where the program's data are and whether it runs as a portable copy, found
// by the same file the desktop program looks for.
ProgramPlace programPlace();

// The folder of the running executable (the working folder where the system
// does not say).
std::filesystem::path executableDir();

} // namespace kx::cli
