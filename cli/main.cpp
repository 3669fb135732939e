// kestrelix-cli: the assembler and the other engines of Kestrelix for
// scripts and builds. Same engines, same bytes as the desktop program.

#include "asm_command.h"
#include "beep_command.h"
#include "cli_support.h"
#include "converter_command.h"
#include "disasm_command.h"
#include "graphic_command.h"
#include "help_text.h"
#include "highlight_command.h"
#include "macro_command.h"
#include "renum_command.h"
#include "run_command.h"
#include "sbx_command.h"
#include "size_command.h"
#include "wav_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kx::cli;

// "--help" or "-h" among the options (not after "--").
bool asksForHelp(const std::vector<std::string>& args) {
    // Without "--" the search returns the end and all arguments are looked at. With it, a later
    // "-h" is left for the command, so a file of that name can still be given.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end,
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

// The name the help and the usage lines go by: "sbx encode" for the action.
std::string helpName(const std::string& command, const std::vector<std::string>& args) {
    // Only known actions are joined to the command: "macro list" stays whole, while "macro foo"
    // gives just "macro", so the usage shown is that of the command. The arguments must still hold
    // the action at their front, which is why main calls this before run.
    if (command == "sbx" && !args.empty() &&
        (args.front() == "encode" || args.front() == "decode")) {
        return command + " " + args.front();
    }
    if (command == "wav" && !args.empty() &&
        (args.front() == "encode" || args.front() == "decode" || args.front() == "tap")) {
        return command + " " + args.front();
    }
    if (command == "macro" && !args.empty() &&
        (args.front() == "list" || args.front() == "expand" || args.front() == "check")) {
        return command + " " + args.front();
    }
    return command;
}

// Hands the arguments, without the command word, to the matching command and returns its exit
// code. Errors thrown there pass through to main; an unknown word is reported here directly, as
// there is no usage text to go with it.
int run(const std::string& command, std::vector<std::string> args) {
    if (command == "asm") {
        return runAsm(std::move(args));
    }
    if (command == "disasm") {
        return runDisasm(std::move(args));
    }
    if (command == "sbx") {
        return runSbx(std::move(args));
    }
    if (command == "renum") {
        return runRenum(std::move(args));
    }
    if (command == "size") {
        return runSize(std::move(args));
    }
    if (command == "highlight") {
        return runHighlight(std::move(args));
    }
    if (command == "wav") {
        return runWav(std::move(args));
    }
    if (command == "run") {
        return runRun(std::move(args));
    }
    if (command == "macro") {
        return runMacro(std::move(args));
    }
    if (command == "graphic") {
        return runGraphic(std::move(args));
    }
    if (command == "picture") {
        return runPicture(std::move(args));
    }
    if (command == "beep") {
        return runBeep(std::move(args));
    }
    if (command == "number") {
        return runNumber(std::move(args));
    }
    if (command == "bcd") {
        return runBcd(std::move(args));
    }
    if (command == "convert") {
        return runConvert(std::move(args));
    }
    printMessage("kestrelix-cli: unknown command '" + shown(command) +
                 "'; see kestrelix-cli --help");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A call without arguments prints the same help as --help but returns the usage code, so a
    // script can tell the two apart.
    if (args.empty()) {
        return printHelp(overallHelp(KX_VERSION), kExitUsage, "kestrelix-cli");
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        return printHelp(overallHelp(KX_VERSION), kExitOk, "kestrelix-cli");
    }
    if (command == "--version") {
        return printHelp(std::string("kestrelix-cli ") + KX_VERSION + "\n", kExitOk,
                         "kestrelix-cli");
    }
    // Worked out before `args` is moved into run, because the UsageError handler below still needs
    // it.
    const std::string name = helpName(command, args);
    if (asksForHelp(args)) {
        const std::string help = commandHelp(name);
        // If there is no help for this name, control falls through to run, which reports an
        // unknown command instead of printing nothing.
        if (!help.empty()) {
            return printHelp(help, kExitOk, "kestrelix-cli");
        }
    }
    // Has to precede run, since the commands do their writing in there.
    removeTemporaryFileOnInterrupt();
    try {
        return run(command, std::move(args));
    } catch (const UsageError& error) {
        printMessage("kestrelix-cli: " + error.message + "\n" + commandUsage(name));
        return kExitUsage;
    } catch (const FileError& error) {
        printMessage("kestrelix-cli: " + error.message);
        return kExitUsage;
    } catch (const InputError& error) {
        printMessage("kestrelix-cli: " + error.message);
        return kExitFailed;
    }
}
