// kestrelix-link: the serial link of Kestrelix for scripts: send a program
// to the pocket computer, receive one from it, print the OPEN statement and
// list the ports. The same engines as the IDE's transfer commands.
//
// A program of its own beside kestrelix-cli: the serial port needs Qt, and
// kestrelix-cli starts once per file in build scripts without it.

#include "cli_support.h"
#include "link_help.h"
#include "link_options.h"
#include "link_receive.h"
#include "link_send.h"
#include "serial/port_names.h"
#include "text/terminal_text.h"
#include "transfer/link_rules.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kx::cli;

bool asksForHelp(const std::vector<std::string>& args) {
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end,
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

void noOperands(Arguments& arguments, std::string_view command) {
    const std::vector<std::string> operands = arguments.operands();
    if (!operands.empty()) {
        throw UsageError{std::string(command) + " takes no operand, not '" +
                         shown(operands.front()) + "'"};
    }
}

int runOpenText(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const LinkOptions options = takeLinkOptions(arguments);
    noOperands(arguments, "open-text");
    writeStandardOutput(kx::openText(resolveLink(options)) + "\n");
    return kExitOk;
}

// A field of a port line: what the system or a USB device reports, shown
// safely and without the tab that separates the fields.
std::string portField(const QString& text) {
    std::string field = text.toStdString();
    std::replace(field.begin(), field.end(), '\t', ' ');
    return kx::terminalText(field, kx::kEchoedNameLimit);
}

int runPorts(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    noOperands(arguments, "ports");
    std::string out;
    for (const kx::ListedPort& port : kx::listedPorts()) {
        out += portField(port.device) + "\t" + portField(port.text) + "\n";
    }
    writeStandardOutput(out);
    return kExitOk;
}

int run(const std::string& command, std::vector<std::string> args) {
    if (command == "send") {
        return runSend(std::move(args));
    }
    if (command == "receive") {
        return runReceive(std::move(args));
    }
    if (command == "open-text") {
        return runOpenText(std::move(args));
    }
    if (command == "ports") {
        return runPorts(std::move(args));
    }
    printMessage("kestrelix-link: unknown command '" + shown(command) +
                 "'; see kestrelix-link --help");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return printHelp(linkOverallHelp(KX_VERSION), kExitUsage, "kestrelix-link");
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        return printHelp(linkOverallHelp(KX_VERSION), kExitOk, "kestrelix-link");
    }
    if (command == "--version") {
        return printHelp(std::string("kestrelix-link ") + KX_VERSION + "\n", kExitOk,
                         "kestrelix-link");
    }
    if (asksForHelp(args)) {
        const std::string help = linkCommandHelp(command);
        if (!help.empty()) {
            return printHelp(help, kExitOk, "kestrelix-link");
        }
    }
    // The settings file is found as the IDE finds it, under the IDE's name.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrelix"));
    QCoreApplication app(argc, argv);
    try {
        return run(command, std::move(args));
    } catch (const UsageError& error) {
        printMessage("kestrelix-link: " + error.message + "\n" + linkCommandUsage(command));
        return kExitUsage;
    } catch (const FileError& error) {
        printMessage("kestrelix-link: " + error.message);
        return kExitFailed;
    } catch (const InputError& error) {
        printMessage("kestrelix-link: " + error.message);
        return kExitFailed;
    }
}
