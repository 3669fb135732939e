// kestrelix-cli: the assembler and the other engines of Kestrelix for
// scripts and builds. Same engines, same bytes as the desktop program.

#include "asm_command.h"
#include "highlight_command.h"
#include "cli_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void printHelp() {
    std::printf(
        "kestrelix-cli %s - tools for Sharp pocket computer programs\n"
        "\n"
        "Usage:\n"
        "  %s\n"
        "      Assemble SC61860 source (\"-\" reads standard input).\n"
        "      --format dec     decimal code list, one byte per line (default)\n"
        "      --format hex     hexadecimal code list, two digits per line\n"
        "      --format bin     binary image: the code bytes only\n"
        "      --format basic   BASIC loader program (DATA lines and a POKE loop)\n"
        "      --format report  symbol list and address listing\n"
        "      -o FILE          write to FILE instead of standard output\n"
        "      --lang FILE      language file for the error descriptions\n"
        "  %s\n"
        "      Print the colour runs the editor draws for FILE: start, end (inclusive;\n"
        "      a line break counts two), #RRGGBB and 1 for a bold keyword, per line.\n"
        "      --basic          BASIC mode instead of assembler mode\n"
        "      --model M        the pocket computer whose lists apply (default 1360)\n"
        "      --data DIR       read the lists from DIR instead of the data folder\n"
        "      --html           a standalone HTML page of the source in those colours\n"
        "  kestrelix-cli --help | --version\n"
        "\n"
        "Text output is Windows-1252 with CR LF line ends.\n"
        "Exit status: 0 success, 1 the source has an error (reported on standard error),\n"
        "2 wrong usage or a file that cannot be read or written.\n",
        KX_VERSION, kx::cli::kAsmUsage, kx::cli::kHighlightUsage);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printHelp();
        return kx::cli::kExitUsage;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        printHelp();
        return kx::cli::kExitOk;
    }
    if (command == "--version") {
        std::printf("kestrelix-cli %s\n", KX_VERSION);
        return kx::cli::kExitOk;
    }
    const char* usage = "kestrelix-cli --help";
    try {
        if (command == "asm") {
            usage = kx::cli::kAsmUsage;
            return kx::cli::runAsm(std::move(args));
        }
        if (command == "highlight") {
            usage = kx::cli::kHighlightUsage;
            return kx::cli::runHighlight(std::move(args));
        }
        std::fprintf(stderr, "kestrelix-cli: unknown command '%s'; see kestrelix-cli --help\n",
                     command.c_str());
        return kx::cli::kExitUsage;
    } catch (const kx::cli::UsageError& error) {
        std::fprintf(stderr, "kestrelix-cli: %s\nusage: %s\n", error.message.c_str(), usage);
        return kx::cli::kExitUsage;
    } catch (const kx::cli::FileError& error) {
        std::fprintf(stderr, "kestrelix-cli: %s\n", error.message.c_str());
        return kx::cli::kExitUsage;
    }
}
