// kestrelix-cli: the assembler and the other engines of Kestrelix for
// scripts and builds. Same engines, same bytes as the desktop program.

#include "asm_command.h"
#include "cli_support.h"
#include "disasm_command.h"
#include "highlight_command.h"
#include "renum_command.h"
#include "sbx_command.h"
#include "size_command.h"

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
        "      Assemble into a Shuttlebox machine-code image; the model decides its header.\n"
        "  %s\n"
        "      Disassemble a decimal code list (one byte per line) or a binary file\n"
        "      into source lines (mnemonic TAB operand, comments carried along).\n"
        "      --listing        address listing instead: address, opcode, mnemonic, operand\n"
        "      --start ADDR     first address of the listing (16384, &4000 or H4000)\n"
        "  %s\n"
        "      BASIC text to a tokenized Shuttlebox image of the model.\n"
        "  %s\n"
        "      Shuttlebox image to BASIC text, or machine code to a decimal code list\n"
        "      (--disassemble: source under an ORG line). A file without image header\n"
        "      needs --basic MODEL or --code ADDR (--model then picks the mnemonics).\n"
        "  %s\n"
        "      Renumber a BASIC program from N in steps of S, jump targets included;\n"
        "      a jump to no line of the program is reported and left as it was.\n"
        "  %s\n"
        "      Program size in bytes: tokenized BASIC for .bas, .prg and .sub files,\n"
        "      machine code for everything else (--basic and --asm decide instead).\n"
        "  %s\n"
        "      Print the colour runs the editor draws for FILE: start, end (inclusive;\n"
        "      a line break counts two), #RRGGBB and 1 for a bold keyword, per line.\n"
        "      --basic          BASIC mode instead of assembler mode\n"
        "      --html           a standalone HTML page of the source in those colours\n"
        "  kestrelix-cli --help | --version\n"
        "\n"
        "Models (--model, --basic): 1350, 1360 (default), 1403, 1475, E500, 1260, 1401,\n"
        "1402, 1421. --data DIR reads the mnemonic lists, BASIC command tables and\n"
        "language file from DIR instead of the data folder.\n"
        "Text output is Windows-1252 with CR LF line ends.\n"
        "Exit status: 0 success, 1 the input has an error (reported on standard error),\n"
        "2 wrong usage or a file that cannot be read or written.\n",
        KX_VERSION, kx::cli::kAsmUsage, kx::cli::kAsmSbxUsage, kx::cli::kDisasmUsage,
        kx::cli::kSbxEncodeUsage, kx::cli::kSbxDecodeUsage, kx::cli::kRenumUsage,
        kx::cli::kSizeUsage, kx::cli::kHighlightUsage);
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
    std::string usage = "kestrelix-cli --help";
    try {
        if (command == "asm") {
            usage = std::string(kx::cli::kAsmUsage) + "\n       " + kx::cli::kAsmSbxUsage;
            return kx::cli::runAsm(std::move(args));
        }
        if (command == "disasm") {
            usage = kx::cli::kDisasmUsage;
            return kx::cli::runDisasm(std::move(args));
        }
        if (command == "sbx") {
            usage = kx::cli::kSbxUsage;
            if (!args.empty() && args.front() == "encode") {
                usage = kx::cli::kSbxEncodeUsage;
            } else if (!args.empty() && args.front() == "decode") {
                usage = kx::cli::kSbxDecodeUsage;
            }
            return kx::cli::runSbx(std::move(args));
        }
        if (command == "renum") {
            usage = kx::cli::kRenumUsage;
            return kx::cli::runRenum(std::move(args));
        }
        if (command == "size") {
            usage = kx::cli::kSizeUsage;
            return kx::cli::runSize(std::move(args));
        }
        if (command == "highlight") {
            usage = kx::cli::kHighlightUsage;
            return kx::cli::runHighlight(std::move(args));
        }
        std::fprintf(stderr, "kestrelix-cli: unknown command '%s'; see kestrelix-cli --help\n",
                     command.c_str());
        return kx::cli::kExitUsage;
    } catch (const kx::cli::UsageError& error) {
        std::fprintf(stderr, "kestrelix-cli: %s\nusage: %s\n", error.message.c_str(),
                     usage.c_str());
        return kx::cli::kExitUsage;
    } catch (const kx::cli::FileError& error) {
        std::fprintf(stderr, "kestrelix-cli: %s\n", error.message.c_str());
        return kx::cli::kExitUsage;
    }
}
