/*
 * Builds the help and usage texts of kestrelix-link from one table of commands. The three public
 * functions read that table, two of them through find, and add the link options and the common
 * rules where they apply. A command added to the table therefore shows up in the overall help, its
 * own help and its usage line together.
 */
#include "link_help.h"

#include "link_receive.h"
#include "link_send.h"
#include "text/input_limits.h"

#include <array>

namespace kx::cli {

const char* const kOpenTextUsage = "kestrelix-link open-text [LINK OPTIONS]";
const char* const kPortsUsage = "kestrelix-link ports";

namespace {

// One row of the table. The usage must not be null, because the help functions make a std::string
// of it. The details carry their own indentation and end with a line end, so callers append them
// as they are. linkOptions tells whether the command's own help also lists the link options.
struct CommandHelp {
    std::string_view name;
    const char* usage;
    std::string_view details;
    bool linkOptions;
};

// The list is built at the first call, not at program start, so the usage strings defined in other
// sources are read only when a help text is wanted. The size is part of the type: a fifth row
// needs it raised, and a size larger than the rows given would leave an empty row with a null
// usage.
const std::array<CommandHelp, 4>& commands() {
    static const std::array<CommandHelp, 4> list = {{
        {"send", kSendUsage,
         "    Send FILE to the pocket computer as the IDE's \"send file\" does: a name\n"
         "    ending in .ML is a decimal code list, of which only digits, \"&\" and line\n"
         "    ends are sent. \"-\" sends standard input as the IDE sends the editor text.\n"
         "    Line ends become the one of --line-end; the end code follows when it is\n"
         "    appended and the last byte is not the end code already.\n"
         "    --stall-timeout SECONDS\n"
         "                     give up when the pocket computer is not ready to take a\n"
         "                     byte for that long (default 10)\n",
         true},
        {"receive", kReceiveUsage,
         "    Receive what the pocket computer sends into FILE (created, or emptied),\n"
         "    or standard output without -o or with -o -. Line ends by --line-end:\n"
         "    C drops LF, L drops CR, F writes CR as CR LF and drops LF, I keeps every\n"
         "    byte. Runs until Ctrl+C (SIGINT) or SIGTERM, which end it cleanly with\n"
         "    every byte received in the file. Each batch is written as it arrives.\n"
         "    --idle SECONDS   end when no byte came for that long; the clock starts\n"
         "                     with the command, so a script never waits for a pocket\n"
         "                     computer that sends nothing\n",
         true},
        {"open-text", kOpenTextUsage,
         "    Print the OPEN statement the pocket computer needs for these settings,\n"
         "    such as OPEN \"1200,N,8,1,A,C,&1A\".\n",
         true},
        {"ports", kPortsUsage,
         "    List the serial ports the system reports, one a line: the device, a tab\n"
         "    and its description (a USB adapter's name). Nothing when there is none.\n",
         false},
    }};
    return list;
}

// The values in brackets are plain text with no tie to the settings code, so a changed default has
// to be changed here as well.
std::string linkOptionsText() {
    return "Link options (one not given takes its value from the IDE's settings file\n"
           "Kestrelix.ini: beside the program in a portable copy, one with its data files\n"
           "beside it, whose folder is writable, else in the user's configuration folder;\n"
           "without that file, the value in brackets):\n"
           "  --port DEV          a device such as /dev/ttyUSB0, or a number 1 to 4 for\n"
           "                      /dev/ttyS0 to /dev/ttyS3 (COM1 to COM4 on Windows) (1)\n"
           "  --baud N            bits per second: a whole number 50 to 115200; the pocket\n"
           "                      computers use 300, 600, 1200, 2400, 4800 or 9600 (1200)\n"
           "  --data-bits 7|8     (8)\n"
           "  --parity N|E|O      none, even or odd (N)\n"
           "  --stop-bits 1|2     (1)\n"
           "  --line-end C|L|F|I  the pocket computer's line end: CR, LF, CR LF, or I for\n"
           "                      line-end bytes passed unchanged (C)\n"
           "  --end-code CODE     program end code, a byte &00 to &FF: & and one or two\n"
           "                      hexadecimal digits in upper case, or a number 0 to 99\n"
           "                      whose digits are read as hexadecimal (&1A)\n"
           "  --append-end-code, --no-append-end-code\n"
           "                      send the end code after the text, or not (not)\n"
           "  --cts, --no-cts     hardware flow control: send only while the pocket\n"
           "                      computer signals CTS (on); without it every line end\n"
           "                      is followed by half a second's pause\n";
}

std::string commonRules() {
    // The shift by 20 turns bytes into whole units of 1,048,576 and rounds down: a limit of
    // 16,777,216 bytes would show as 16.
    return "Sources are refused beyond " + std::to_string(kMaxTextBytes >> 20) +
           " MB. \"--\" ends the options; COMMAND --help shows\n"
           "one command. Messages go to standard error and name the device or file.\n"
           "When standard error is a terminal, a send shows its percentage and a\n"
           "reception its count.\n"
           "Exit status: 0 done (every byte sent; a reception ended by Ctrl+C, SIGTERM or\n"
           "its idle time), 1 the port or a file failed or the pocket computer stayed\n"
           "unready (reported on standard error), 2 wrong usage.\n";
}

// Matches the exact name, case included: "send" is found, "Send" is not. The pointer leads into
// the static list and stays valid until the program ends; an unknown name gives null, which both
// callers test.
const CommandHelp* find(std::string_view command) {
    for (const CommandHelp& help : commands()) {
        if (help.name == command) {
            return &help;
        }
    }
    return nullptr;
}

} // namespace

// Lists the commands in table order and prints the link options once after them, whatever the
// linkOptions flag of each row says.
std::string linkOverallHelp(std::string_view version) {
    std::string out = "kestrelix-link " + std::string(version) +
                      " - the serial link to a Sharp pocket computer\n\nUsage:\n";
    for (const CommandHelp& help : commands()) {
        out += "  " + std::string(help.usage) + "\n";
        out += help.details;
    }
    out += "  kestrelix-link --help | --version | COMMAND --help\n\n";
    return out + linkOptionsText() + "\n" + commonRules();
}

std::string linkCommandHelp(std::string_view command) {
    const CommandHelp* help = find(command);
    if (!help) {
        // Help for a known command is never empty, so a caller can tell an unknown name by the
        // empty string.
        return {};
    }
    std::string out = "Usage: " + std::string(help->usage) + "\n\n" + std::string(help->details);
    // For "ports" this part is left out, and the common rules follow the details after a blank
    // line.
    if (help->linkOptions) {
        out += "\n" + linkOptionsText();
    }
    return out + "\n" + commonRules();
}

// Unlike linkCommandHelp, this gives a line for an unknown name too, pointing to the general help.
// The line has no line end of its own.
std::string linkCommandUsage(std::string_view command) {
    const CommandHelp* help = find(command);
    return help ? "usage: " + std::string(help->usage) : "usage: kestrelix-link --help";
}

} // namespace kx::cli
