/*
 * Gives the commands their common handling of arguments, messages, input, output and signals. A
 * command puts its arguments into Arguments, takes its options and flags out one by one, and asks
 * for the operands last, when anything left that looks like an option is an error. Failures are
 * thrown as UsageError, FileError or InputError, and outside text in their messages is escaped
 * first. An Output is made before the input is read and written to at the end. The signal handler
 * shares one piece of state with a write in progress, the name of the pending temporary file.
 */
#include "cli_support.h"

#include "app/program_dir.h"
#include "basic/sbx_image.h"
#include "text/cp1252.h"
#include "text/file_io.h"
#include "text/input_limits.h"
#include "text/terminal_text.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kx::cli {

// Splits at the first "--" and drops it; a later one is an ordinary operand. "a -- -b -- c" leaves
// "a" in args_ and "-b", "--", "c" in afterOptions_. The tail is copied before the erase destroys
// it.
Arguments::Arguments(std::vector<std::string> args) {
    const auto end = std::find(args.begin(), args.end(), "--");
    if (end != args.end()) {
        afterOptions_.assign(end + 1, args.end());
        args.erase(end, args.end());
    }
    args_ = std::move(args);
}

namespace {

std::string optionName(std::string_view name, std::string_view shortName) {
    return shortName.empty() ? std::string(name)
                             : std::string(name) + " (" + std::string(shortName) + ")";
}

} // namespace

// Removes what it finds from args_, which is how operands() can later tell unknown options. The
// search goes on after a match to catch a repeated option, whichever spelling is used. Only the
// long name takes "=": "-o=x" stays in the list and is rejected by operands().
std::optional<std::string> Arguments::option(std::string_view name, std::string_view shortName) {
    std::optional<std::string> value;
    std::size_t i = 0;
    while (i < args_.size()) {
        const std::string& arg = args_[i];
        const bool bare = arg == name || (!shortName.empty() && arg == shortName);
        // The character after the name must be "=", so "--format" does not match "--formats=x".
        // The length test comes first and keeps the index inside the string. "--name=" gives an
        // empty value, not a missing one.
        const bool joined =
            arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=';
        if (!bare && !joined) {
            ++i;
            continue;
        }
        if (value) {
            throw UsageError{"option " + optionName(name, shortName) + " is given more than once"};
        }
        if (joined) {
            value = arg.substr(name.size() + 1);
            // The next argument moves into position i, so i is not advanced. arg refers into args_
            // and must not be used after the erase.
            args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (i + 1 >= args_.size()) {
            throw UsageError{"option " + shown(arg) + " needs a value"};
        }
        // The next argument is the value whatever it looks like, so "-o -" gives "-".
        value = args_[i + 1];
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                    args_.begin() + static_cast<std::ptrdiff_t>(i + 2));
    }
    return value;
}

// Matches the bare name only; "--name=1" stays behind and operands() reports it.
bool Arguments::flag(std::string_view name) {
    const auto count = std::count(args_.begin(), args_.end(), name);
    if (count > 1) {
        throw UsageError{"option " + std::string(name) + " is given more than once"};
    }
    std::erase(args_, name);
    return count == 1;
}

// Call this after every option() and flag() of the command, as it throws on any dashed argument
// still there. "-" passes because of its length, and an operand such as "-5" has to follow "--".
std::vector<std::string> Arguments::operands() {
    for (const auto& arg : args_) {
        if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + shown(arg)};
        }
    }
    std::vector<std::string> operands = args_;
    operands.insert(operands.end(), afterOptions_.begin(), afterOptions_.end());
    return operands;
}

std::string shown(std::string_view text) {
    return terminalText(text, kEchoedNameLimit);
}

std::string shownLine(std::string_view cp1252) {
    return terminalText(cp1252ToUtf8(cp1252));
}

std::string inputName(const std::string& name) {
    return name == "-" ? std::string("standard input") : shown(name);
}

// Handles the text line by line, so that its own line breaks survive the escaping. Each piece gets
// a break, so a text that already ends in one prints an empty line after it.
void printMessage(std::string_view text) {
    // The pieces from outside are escaped already; this pass keeps anything
    // that slipped through from reaching the terminal raw.
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find('\n', at);
        // On the last line end is npos, and substr cuts the oversized count to what is left.
        out += terminalText(text.substr(at, end - at), text.size());
        out += '\n';
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

std::string readInput(const std::string& name, std::size_t maxBytes, std::string_view holds) {
    std::string bytes;
    FileResult result;
    if (name == "-") {
#ifdef _WIN32
        // In text mode Windows would turn CR LF into LF and take byte 0x1A for the end of the
        // input.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        result = readStreamBytes(stdin, bytes, maxBytes);
    } else {
        result = readFileBytes(name, bytes, maxBytes);
    }
    // Tested before ok, so that input over the limit is an InputError with exit code 1 and not a
    // FileError with 2.
    if (result.tooLarge) {
        throw InputError{inputName(name) + " is larger than " + std::to_string(maxBytes) +
                         " bytes, more than " + std::string(holds)};
    }
    if (!result.ok) {
        throw FileError{"cannot read " + inputName(name) + ": " + result.error};
    }
    return bytes;
}

std::string readText(const std::string& name, std::string_view binaryHint, bool allowEmpty) {
    std::string bytes = readInput(name, kMaxTextBytes, "the text of a pocket-computer program");
    if (looksBinary(bytes)) {
        throw InputError{inputName(name) +
                         " is not text (it has a byte 0x00, 0xFE or 0xFF among its first 17 "
                         "bytes, as an image has); " +
                         std::string(binaryHint)};
    }
    if (bytes.empty() && !allowEmpty) {
        throw InputError{inputName(name) + " is empty"};
    }
    return bytes;
}

// Does not throw: a path whose status cannot be found out counts as not existing. Anything else
// that is no folder passes, and whether it can be opened shows only when it is read.
std::string dataFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        return "does not exist";
    }
    if (std::filesystem::is_directory(status)) {
        return "is a folder, not a file";
    }
    return {};
}

std::string readDataFile(const std::filesystem::path& file, std::string_view describes) {
    const std::string problem = dataFileProblem(file);
    if (!problem.empty()) {
        throw FileError{"cannot read " + std::string(describes) + " " + shown(file.string()) +
                        ": it " + problem};
    }
    std::string bytes;
    const FileResult result = readFileBytes(file, bytes, kMaxDataFileBytes);
    // Unlike in readInput, too large a file is a FileError here, so the command ends with exit
    // code 2.
    if (result.tooLarge) {
        throw FileError{shown(file.string()) + " is larger than " +
                        std::to_string(kMaxDataFileBytes) +
                        " bytes, more than a data file of the program holds; it is not read"};
    }
    if (!result.ok) {
        throw FileError{"cannot read " + std::string(describes) + " " + shown(file.string()) +
                        ": " + result.error};
    }
    return bytes;
}

// An empty name_ means standard output. It is set as the last step, once the file is open, and
// write() relies on that.
Output::Output(const std::optional<std::string>& name, const std::optional<std::string>& input) {
    if (!name || *name == "-") {
        return;
    }
    if (name->empty()) {
        throw UsageError{"the output needs a file name (\"-\" is standard output)"};
    }
    // The file standard output is open on (-o /dev/stdout, or the file the
    // shell redirects to): write through standard output, which keeps how
    // the shell opened it (appending with >>, say).
    std::error_code ec;
    // An error, as for a file that does not exist yet or a system without /dev/stdout, means "not
    // the same" and the checks go on.
    if (std::filesystem::equivalent(*name, "/dev/stdout", ec) && !ec) {
        return;
    }
    if (input && *input != "-") {
        // Compares the files and not their names, so "a.bas" and "./a.bas" or a link are
        // recognized as one. Only regular files are refused: /dev/null may be both input and
        // output.
        if (std::filesystem::equivalent(*input, *name, ec) && !ec &&
            std::filesystem::is_regular_file(*input, ec)) {
            throw UsageError{"the output " + shown(*name) + " is the input " + shown(*input) +
                             ": writing it would destroy what is read; name another file"};
        }
    }
    const FileResult opened = file_.open(*name);
    if (!opened.ok) {
        throw FileError{"cannot write " + shown(*name) + ": " + opened.error};
    }
    name_ = name;
}

void Output::write(std::string_view bytes) {
    if (!name_) {
        writeStandardOutput(bytes);
        return;
    }
    const FileResult result = file_.commit(bytes);
    if (!result.ok) {
        throw FileError{"cannot write " + shown(*name_) + ": " + result.error};
    }
}

void writeStandardOutput(std::string_view bytes) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // fwrite may only fill the buffer, so a full disk can first show in the flush; both results
    // are needed.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        throw FileError{"cannot write standard output"};
    }
}

int printHelp(std::string_view text, int exitCode, std::string_view program) {
    try {
        writeStandardOutput(text);
    } catch (const FileError& error) {
        printMessage(std::string(program) + ": " + error.message);
        return kExitUsage;
    }
    return exitCode;
}

namespace {

// Runs as a signal handler, where only a few calls are allowed: no allocation, no stdio, no
// exceptions.
extern "C" void onInterrupt(int signal) {
    if (const char* name = pendingTemporaryFile()) {
#ifdef _WIN32
        _unlink(name);
#else
        ::unlink(name);
#endif
    }
    // The default action has to be back before the signal is raised again, or this handler would
    // be entered once more. Ending by the signal itself lets the calling shell see what stopped
    // the program.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

std::filesystem::path executableDir() {
    std::error_code ec;
#ifdef __linux__
    // On Linux this link leads to the running executable, whatever the working folder is. If it
    // cannot be read, the working folder is used, and that is an empty path if it fails too.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return self.parent_path();
    }
#endif
    return std::filesystem::current_path(ec);
}

void removeTemporaryFileOnInterrupt() {
#ifdef SIGHUP
    constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
    constexpr int kSignals[] = {SIGINT, SIGTERM};
#endif
    for (const int signal : kSignals) {
        // A signal the caller ignores (a job started with nohup) stays ignored.
        if (std::signal(signal, onInterrupt) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}

std::filesystem::path programDir(std::string_view probeFile) {
    return findProgramDir(executableDir(), probeFile);
}

ProgramPlace programPlace() {
    return locateProgram(executableDir());
}

} // namespace kx::cli
