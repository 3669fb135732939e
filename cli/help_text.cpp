/*
 * Builds the help and usage text of the program from one table of commands. overallHelp prints the
 * whole table, while commandHelp and commandUsage pick the rows of one command through helpsOf and
 * lay out their usage lines with usageLines. The usage lines come from constants the commands
 * define and the input limits in the common rules from shared constants; the descriptions are
 * plain literals in the table. The table is filled once and never changed, so its rows can be
 * passed around as pointers.
 */
#include "help_text.h"

#include "asm_command.h"
#include "beep_command.h"
#include "converter_command.h"
#include "disasm_command.h"
#include "graphic_command.h"
#include "highlight_command.h"
#include "macro_command.h"
#include "renum_command.h"
#include "run_command.h"
#include "sbx_command.h"
#include "size_command.h"
#include "text/code_input.h"
#include "text/input_limits.h"
#include "wav_command.h"

#include <vector>

namespace kx::cli {
namespace {

// A row owns none of its characters: the name and the details are views and the usages are
// pointers. Whatever is put here must live as long as the table, as string literals do. A
// description put together at run time in a temporary string would leave a dangling view.
struct CommandHelp {
    // Either one word ("run") or a command word, a single blank and an action ("wav tap"). helpsOf
    // relies on that blank to find the actions of a command, and commandHelp prints the name as a
    // heading when it shows several rows.
    std::string_view name;
    // One element for each form of the command, printed in this order. An element may hold a line
    // break of its own, as kDisasmUsage does, but must not end with one, since usageLines adds it.
    // A row needs at least one usage: commandUsage takes the last character off the joined lines.
    std::vector<const char*> usages;
    // Whole lines, already indented by four blanks and each ended by a line break. The text is
    // appended as it stands, so a last line without its break would run into the usage line of the
    // next command.
    std::string_view details;
};

// The table is a local static: the first call fills it, later calls return the same object, and
// the language guarantees that two threads calling at once fill it only once.
const std::vector<CommandHelp>& commands() {
    // The order of the rows is the order of the printed help, and it also decides how the actions
    // of one command follow each other. Defaults and ranges in the descriptions are written out by
    // hand, with nothing to tie them to the code: the "0 to 65535" of disasm --start, for example,
    // repeats the bounds that runDisasm passes to readNumberOption. A change to an option has to
    // be made in both places.
    static const std::vector<CommandHelp> list = {
        {"asm",
         {kAsmUsage, kAsmIhexUsage, kAsmSbxUsage},
         "    Assemble SC61860 source (\"-\" reads standard input).\n"
         "    --format dec     decimal code list, one byte per line (default)\n"
         "    --format hex     hexadecimal code list, two digits per line\n"
         "    --format ihex    Intel HEX: records of 16 bytes from the ORG address, then\n"
         "                     the end-of-file record, for other tool chains and loaders\n"
         "    --format bin     binary image: the code bytes only\n"
         "    --format basic   BASIC loader program (DATA lines and a POKE loop)\n"
         "    --format report  symbol list and address listing\n"
         "    --format sbx     Shuttlebox machine-code image; --model decides its header\n"
         "    -o FILE          write to FILE instead of standard output\n"
         "    --lang FILE      language file for the error descriptions\n"},
        {"disasm",
         {kDisasmUsage},
         "    Disassemble a decimal code list (one byte per line), a binary file or an\n"
         "    Intel HEX file (recognised by its ':' records; every checksum is checked)\n"
         "    into source lines (mnemonic TAB operand, comments carried along).\n"
         "    --listing        address listing instead: address, opcode, mnemonic, operand\n"
         "    --start ADDR     first address of the listing, 0 to 65535; Intel HEX brings\n"
         "                     its own addresses, and --start is ignored for it\n"
         "    --code-list      FILE is a decimal code list, whatever its name\n"
         "    --binary         FILE is machine code as it stands, whatever its bytes\n"
         "    Without them a file whose name ends in .bin, or that holds a control\n"
         "    character, is binary; other text is a code list and must be one wholly:\n"
         "    each line empty or one number 0 to 255, blanks around it and a comment\n"
         "    (; # ') behind it allowed. A line that is none is refused (FILE:LINE).\n"
         "    Intel HEX: each run of bytes is disassembled from its own address; in the\n"
         "    source a gap between runs is a comment and DB lines of zeros, so the\n"
         "    source under ORG and the first address (said on standard error) assembles\n"
         "    every run back to its place. Code at address 0 is assembled under another\n"
         "    ORG (the assembler reads ORG 0 as none): the bytes are the same.\n"},
        {"sbx encode",
         {kSbxEncodeUsage, kSbxEncodeCodeUsage},
         "    BASIC text to a tokenized Shuttlebox image of the model, or machine code to\n"
         "    a machine-code image. An Intel HEX file (recognised by its ':' records) is\n"
         "    machine code loaded at its first address; gaps between its records become\n"
         "    zero bytes (a message says where).\n"
         "    --code ADDR      the file is machine code loaded at ADDR: a binary file (a\n"
         "                     name ending in .bin, or bytes no text holds) or a decimal\n"
         "                     code list (one value 0 to 255 a line, read as disasm does)\n"
         "    --model M        the model named in the image's header\n"
         "    BASIC is read as the machine reads a typed line: keywords in any case, also\n"
         "    glued to digits, \"&\", \"$\" or signs (glued to letters, as in PRINTA, they\n"
         "    stay a name: our choice); letters outside strings and REM text, unquoted\n"
         "    DATA too (our choice), are stored upper case; REM text stays as written.\n"
         "    On the 1360, 1475 and E500 a line number after GOTO, GOSUB, THEN, ELSE,\n"
         "    RESTORE, RUN, in ON lists and in LIST, LLIST, DELETE, CHAIN is stored in\n"
         "    binary (not in an expression such as GOTO 10+A). Lines are stored in rising\n"
         "    order, the last of a number wins; each repeated or out-of-order line is a\n"
         "    warning on standard error (FILE:LINE: warning: line number 30 again:\n"
         "    replaces line 3), and the image is written all the same.\n"},
        {"sbx decode",
         {kSbxDecodeUsage},
         "    Shuttlebox image to BASIC text, or machine code to a decimal code list\n"
         "    (--disassemble: source under an ORG line). A file without image header\n"
         "    needs --basic MODEL or --code ADDR (--model then picks the mnemonics).\n"},
        {"renum",
         {kRenumUsage},
         "    Renumber a BASIC program from N in steps of S (each 1 to 64770), jump\n"
         "    targets included: the line numbers the machine reads (as sbx encode finds\n"
         "    them; not in strings, REM text or expressions). A jump to no line of the\n"
         "    program is reported and left as it was. -o may name the input file itself.\n"
         "    --model M        the model whose BASIC command table finds the jumps\n"
         "    --data DIR       read that table from DIR\n"},
        {"size",
         {kSizeUsage},
         "    Program size in bytes: tokenized BASIC for .bas, .prg and .sub files,\n"
         "    machine code for everything else (--basic and --asm decide instead).\n"
         "    BASIC counts what the image holds: of a repeated line number only the last\n"
         "    line; repeated and out-of-order lines are warned about as by sbx encode.\n"},
        {"highlight",
         {kHighlightUsage},
         "    Print the colour runs the editor draws for FILE: start, end (inclusive;\n"
         "    a line break counts two), #RRGGBB and 1 for a bold keyword, per line.\n"
         "    --basic          BASIC mode instead of assembler mode: the model's BASIC\n"
         "                     commands are coloured, as in the editor\n"
         "    --html           a standalone HTML page of the source in those colours\n"},
        {"wav encode",
         {kWavEncodeUsage},
         "    A program as a cassette recording (mono PCM WAV) the pocket computer loads.\n"
         "    INPUT is machine code: a binary file, a Shuttlebox image, Intel HEX (its\n"
         "    first address loads it; gaps become zero bytes) or a decimal code list (one\n"
         "    byte per line, as asm writes it); --asm assembles a source (its ORG is the\n"
         "    address, its $PC the model unless --model says), --basic tokenizes a BASIC\n"
         "    text for the model (warning as sbx encode does about repeated and\n"
         "    out-of-order lines). --code-list and --binary say how to read INPUT;\n"
         "    without them INPUT is told apart as disasm does (a .bin name is binary).\n"
         "    --model M        1245, 1251 (old family), 1260, 1350, 1401, 1402, 1403, 1421,\n"
         "                     1450 (new), 1360, 1475 (extended) or E500\n"
         "    --address ADDR   where machine code loads (needed unless --asm, an image or\n"
         "                     Intel HEX gives it; the PC-E500 takes 24 bits)\n"
         "    --name NAME      the name on tape (7 characters, the PC-E500 8; longer is\n"
         "                     cut); default: the output's base name in capitals\n"
         "    --rate HZ        8000 to 96000 samples a second (default 48000)\n"
         "    --bits 8|16      bits per sample (default 16)\n"
         "    --lead-in S      seconds of lead-in tone, 0.5 to 60 (default 0.5)\n"
         "    --invert         turn the signal over, for interfaces that invert it\n"
         "    Connect the computer's cassette interface (or a cable to its tape pins) to\n"
         "    the sound output, type CLOAD for BASIC, or CLOAD M and the address for\n"
         "    machine code (for example CLOAD M 33000; the machine's manual has the exact\n"
         "    form), then play the file, loud but clean.\n"
         "    Exit 1: the program cannot go on tape (nothing is written then).\n"},
        {"wav decode",
         {kWavDecodeUsage},
         "    Read a cassette recording (PCM of 8 to 32 bits or float, any usual rate, the\n"
         "    first channel) and print its type, name, start address, length and family;\n"
         "    with -o write the program: machine code as bytes, BASIC as the tape's bytes.\n"
         "    --text           BASIC as text (the tables of --model; the family alone does\n"
         "                     not tell the model), machine code as a decimal code list\n"
         "    --model M        the model, for the text and to say which signal to expect\n"
         "    The report goes to standard output unless the program does. Record from\n"
         "    the interface's output while the machine saves to tape. Exit 1 when\n"
         "    the recording cannot be read: the message says where (seconds), which block\n"
         "    and why; no output is written then.\n"},
        {"wav tap",
         {kWavTapEncodeUsage, kWavTapDecodeUsage, kWavTapWavUsage},
         "    The tape-byte stream as text, to look at or to edit: one line per silence,\n"
         "    tone and run of bytes (\"bytes\" and hexadecimal lines, \"stop\" lines for\n"
         "    the stop bits). encode takes the inputs and options of wav encode; decode\n"
         "    reads the text back like wav decode; wav makes a recording of it.\n"
         "    --family F       read plain tape bytes (a .tap file) of the old, new or\n"
         "                     extended family instead of the text\n"},
        {"run",
         {kRunUsage},
         "    Run machine code in a simulated SC61860 with the memory of a PC-1360 (or a\n"
         "    PC-1350, PC-1403). A source is assembled and run from its ORG; a file whose\n"
         "    name ends in .bin is loaded as it is at --start and run from there. The CPU\n"
         "    starts as a CALL from BASIC leaves it (internal RAM, flags, DP, P and Q zero,\n"
         "    R = 5Ch) and runs to the first stop, which the first output line names: RTN\n"
         "    to the caller, the step limit, a breakpoint, a ROM routine, an opcode whose\n"
         "    behaviour is not known for certain, a write into ROM, the end of memory\n"
         "    (&FFFF), the stack running out of internal RAM. Ctrl+C pauses the run:\n"
         "    the report is printed as for any stop, then the command exits with 130.\n"
         "    --model M        1360 (default), 1350 or 1403 (also written PC-1360)\n"
         "    --start ADDR     where a binary loads and starts; for a source the entry\n"
         "                     (addresses also as &H8000)\n"
         "    --max-steps N    stop after N instructions (default 50000000)\n"
         "    --break ADDR     stop before the instruction at ADDR (again and again for\n"
         "                     more; the first instruction of the run is not stopped at)\n"
         "    --regs           a line PC=hhhh DP=hhhh P=hh Q=hh R=hh C=n Z=n\n"
         "    --ram            the 96 bytes of internal RAM, sixteen a line in hexadecimal\n"
         "    --mem ADDR:LEN   LEN bytes of memory from ADDR the same way\n"
         "    --lcd FILE.png   the 150 x 32 dot display as a picture (PC-1360, PC-1350)\n"
         "    No ROM is present: a call into it stops the run, except display on and off\n"
         "    and the keyboard poll, which answers \"no key\". Timers, interrupts and the\n"
         "    hardware's timing are not simulated, so a run here is no proof that the\n"
         "    program runs on the machine. Exit 0: the program returned to its caller;\n"
         "    1: any other stop, a source that does not assemble, code that cannot be\n"
         "    loaded where it should go.\n"},
        {"macro list",
         {kMacroListUsage},
         "    The macro library as a tree, one entry a line, two blanks deeper per level;\n"
         "    a folder (a group at the top level) has \"/\" after its name. A macro's\n"
         "    PATH for expand is the names from the top level joined by \"/\".\n"
         "    --library FILE   the library to read; default: the one the desktop program\n"
         "                     opens for its language (Kestrelix.ini beside the program\n"
         "                     in a portable copy, one with its data files beside it, whose\n"
         "                     folder is writable, else in the user's settings folder; the\n"
         "                     user's copy of the library, else the shipped one)\n"
         "    --verbose        say on standard error which library is read\n"},
        {"macro expand",
         {kMacroExpandUsage},
         "    Print the editor text \"&Einsetzen\" of the macro window leaves: the macro's\n"
         "    code as a block of lines, without --into as if inserted into an empty editor.\n"
         "    --rom 0|1        ROM version (default 1)\n"
         "    --string         the string variant of a comparison macro (default: number)\n"
         "    --read-x         wrap the code in reading operation register X (readORx.txt)\n"
         "    --read-y         the same for Y (readORy.txt; with both: readORxy.txt)\n"
         "    --restore        keep the operation registers and restore them afterwards\n"
         "    --from-memory    the data come from memory: no start lines (orXYstart.txt)\n"
         "    --registers DIR  the folder of the register code files; default: beside the\n"
         "                     library, else the program's Makros folder. A missing file\n"
         "                     leaves its part out, as the macro window does\n"
         "    --into FILE      insert into FILE's text at the start of line N (--line,\n"
         "    --line N         from 1; default 1; past the last line: at the end)\n"
         "    The output is the editor text, Windows-1252 with CR LF line ends.\n"
         "    Exit 1: PATH names no macro (no entry, or a folder).\n"},
        {"macro check",
         {kMacroCheckUsage},
         "    Assemble every code field of every macro and run it in the simulator (see\n"
         "    run) with the inputs its description's SIM lines name, to its return.\n"
         "    One line per field that failed (FAIL) or was run only up to a ROM call its\n"
         "    description names (ROM), then a count. Fields: A0, A1 the code for ROM\n"
         "    version 0 and 1 (the number variant of a comparison), B0, B1 the string\n"
         "    variant. --verbose also lists the fields that passed (OK).\n"
         "    Exit 1: a macro does not assemble, does not return, calls ROM the simulator\n"
         "    does not model or writes memory its description does not name.\n"},
        {"graphic",
         {kGraphicUsage, kGraphicTextUsage},
         "    The graphics designer's 64 bytes of a 64 x 8 drawing, one per pixel column,\n"
         "    the top pixel in the lowest bit. With FILE (a graphics file: 64 lines of a\n"
         "    decimal byte each) print them as the designer shows them: 128 hexadecimal\n"
         "    digits, or with --decimal 64 values separated by \",\". With --text write the\n"
         "    graphics file for TEXT as it would be typed into the designer (other\n"
         "    characters count as 0; a text of no byte gives an empty drawing).\n"
         "    Exit 1: a line of FILE is missing or no decimal integer (the message names it).\n"},
        {"picture",
         {kPictureUsage},
         "    The picture converter's display bytes of a PNG picture: four lines, one per\n"
         "    band of eight pixel rows, 150 column bytes each (top row of a band in the\n"
         "    lowest bit), as hexadecimal digits or with --decimal as values each followed\n"
         "    by \",\". Only the top-left 150 x 32 pixels count, and only opaque black is\n"
         "    set. Grey, RGB, palette (1 to 8 bits) and alpha pictures are read; interlaced\n"
         "    and 16-bit ones are refused (exit 1), as is a file that is no PNG.\n"},
        {"beep",
         {kBeepUsage},
         "    The BEEP statement that plays a note, as the music designer shows it:\n"
         "    NOTE is one of C Cis D Dis E F Fis G Gis A Ais H, OCTAVE 1 to 5.\n"
         "    --bpm N          tempo in beats per minute (default 110)\n"
         "    --length L       the note's length as the divisor of a whole note: 4 a\n"
         "                     quarter, 16 a sixteenth (default), 10.67 a dotted sixteenth\n"
         "    Prints \"-\" for a note the pocket computer cannot play (Ais in octave 1 to F\n"
         "    in octave 5 can be played, shorter notes last too little); a tempo or length\n"
         "    that is 0 or no number prints \"-\" and ends with exit 1. BEEP's duration is\n"
         "    1 to 65535 (two bytes): a length so small, or a tempo so slow, that the note\n"
         "    lasts longer prints \"-\" and ends with exit 1, naming the shortest length.\n"},
        {"number",
         {kNumberUsage},
         "    The decimal, hexadecimal and binary converter: TEXT is what is typed into\n"
         "    the decimal field (default), --hex the hexadecimal or --bin the binary\n"
         "    one. Like the field, the text must hold only its digits (decimal 0-9,\n"
         "    hexadecimal 0-9 and A-F in either case, binary 0 and 1): no sign, point or\n"
         "    other character. Prints decimal, hexadecimal and binary, separated by\n"
         "    tabs; a column the converter leaves empty (binary of ten decimal digits or\n"
         "    more) is empty. Only the low 32 bits of a value count.\n"
         "    Example: number --hex 1f2  prints  498<TAB>1F2<TAB>111110010\n"
         "    Exit 1: the text is no number of the field's kind, or too large.\n"},
        {"bcd",
         {kBcdUsage, kBcdBytesUsage},
         "    The pocket computer's seven-byte BCD number: NUMBER (\"1.5\", \"-0,5\",\n"
         "    \"5E-3\") as seven byte values in decimal, or with --bytes the seven values\n"
         "    as the number text the converter shows (mantissa digits 9 and 10 are not\n"
         "    shown). Digits past the tenth are dropped, not rounded.\n"
         "    Example: bcd 123  prints  0 32 18 48 0 0 0\n"
         "    Exit 1: a text that is no number (a sign, digits with one point or comma,\n"
         "    an exponent; nothing else), a number that is 0, an exponent beyond -99 to\n"
         "    99, a byte that is no number from 0 to 255.\n"},
        {"convert",
         {kConvertUsage},
         "    Convert a code file between a binary image (bytes), a decimal list and a\n"
         "    hexadecimal list (one number a line, CR LF). dec2bin reads each line whole\n"
         "    (decimal, or $, X or 0X and hexadecimal digits); dec2hex reads the number\n"
         "    at the start of each line; hexadecimal lists are read as hexadecimal, with\n"
         "    or without &, $ or 0X, up to eight digits. Every output but hex2dec keeps\n"
         "    the low byte of each number.\n"
         "    Exit 1: a line that holds no number; it is named, and OUTPUT stays as it was.\n"},
    };
    // A reference, not a copy: helpsOf hands out addresses of these rows, and they must still be
    // good after it has returned.
    return list;
}

std::string commonRules() {
    // Shifting right by 20 divides by 1048576 and drops the remainder, so a limit of three and a
    // half MB would be shown as 3. That suits the text and data limits only. The code limit is 64
    // KB, and 65536 >> 20 is 0, so it is printed in bytes, as the image limit is. The line breaks
    // are set by hand around the numbers; a limit with more digits makes its line longer but does
    // not wrap it.
    return "Numbers (ADDR, N, S): decimal, or hexadecimal as &4000, H4000, $4000 or 0x4000.\n"
           "Models (--model, --basic): 1350, 1360 (default), 1403, 1475, E500, 1260, 1401,\n"
           "1402, 1421. --data DIR reads the mnemonic lists, BASIC command tables and\n"
           "language file from DIR instead of the data folder.\n"
           "-o FILE: \"-\" is standard output; a device or FIFO is written into, a symbolic\n"
           "link is followed, a replaced file keeps its permissions and a file with several\n"
           "names (hard links) is written in place. The output may not be the input.\n"
           "Inputs are refused beyond " +
           std::to_string(kMaxTextBytes >> 20) + " MB of text, " + std::to_string(kMaxImageBytes) +
           " bytes of image or binary, " + std::to_string(kMaxCodeBytes) +
           "\nbytes of code (code-list values, Intel HEX) and " +
           std::to_string(kMaxDataFileBytes >> 20) +
           " MB for a data file.\n\"--\" ends the options; COMMAND --help shows one command.\n"
           "Text output is Windows-1252 with CR LF line ends; the reports of macro list and\n"
           "macro check are lines for the terminal.\n"
           "Exit status: 0 success, 1 the input has an error or cannot be used (reported on\n"
           "standard error), 2 wrong usage or a file that cannot be read or written.\n";
}

// The helps of a command name: "sbx", "wav" and "macro" stand for all of
// their actions.
std::vector<const CommandHelp*> helpsOf(std::string_view command) {
    // Holds addresses of rows in the table, in table order. It stays empty for a name the table
    // does not know, and both callers test for that before they build any text.
    std::vector<const CommandHelp*> found;
    for (const CommandHelp& help : commands()) {
        // For "sbx" the row "sbx encode" matches: it is longer than three characters, starts with
        // "sbx" and has a blank at index 3. The length is tested first because the index would
        // otherwise lie past the end of a name equal to the command. The blank keeps a longer word
        // that merely starts the same from matching. A new command with actions has to be added to
        // the three words here, or its bare name finds no row.
        const bool action = (command == "sbx" || command == "wav" || command == "macro") &&
                            help.name.size() > command.size() && help.name.starts_with(command) &&
                            help.name[command.size()] == ' ';
        // A full name matches its own row alone, so "wav tap" gives one row, while "wav" and
        // "macro" give three each and "sbx" two. No row carries one of these bare words as its
        // name, so the two conditions do not overlap.
        if (help.name == command || action) {
            found.push_back(&help);
        }
    }
    return found;
}

// Usage lines under one heading ("Usage: "), the others aligned below it.
std::string usageLines(const std::vector<const CommandHelp*>& helps, std::string_view heading) {
    std::string out;
    for (const CommandHelp* help : helps) {
        for (const char* usage : help->usages) {
            // An empty result marks the very first line, across all rows and not per row, so the
            // heading appears once. Under "Usage: ", seven characters long, every later usage
            // starts with seven blanks: the second form of graphic stands exactly below the first.
            out += out.empty() ? std::string(heading) : std::string(heading.size(), ' ');
            // The usage is copied unchanged. A continuation line inside it, such as the second
            // line of kDisasmUsage, therefore keeps its own four blanks and is not moved below the
            // heading.
            out += usage;
            out += '\n';
        }
    }
    // Ends with a line break whenever there was a usage to print; commandUsage counts on that, and
    // commandHelp adds only one more break to get a blank line.
    return out;
}

} // namespace

std::string overallHelp(std::string_view version) {
    // The version comes from the caller. It is turned into a std::string because the literal in
    // front of it cannot be joined to a string_view with +.
    std::string out = "kestrelix-cli " + std::string(version) +
                      " - tools for Sharp pocket computer programs\n\nUsage:\n";
    for (const CommandHelp& help : commands()) {
        // The braces make a list of one row, so that each command's usage is directly followed by
        // its details. Passing all rows at once would print every usage line first. The heading is
        // just two blanks here, which makes the first usage and the ones after it start in the
        // same column.
        out += usageLines({&help}, "  ");
        out += help.details;
    }
    // The general forms are no commands and have no row in the table, so they are added by hand
    // after the last one, with a blank line before the common rules.
    out += "  kestrelix-cli --help | --version | COMMAND --help\n\n";
    return out + commonRules();
}

std::string commandHelp(std::string_view command) {
    const std::vector<const CommandHelp*> helps = helpsOf(command);
    // An unknown name gives an empty string, without even the common rules, so a caller can tell
    // it from a help that was found.
    if (helps.empty()) {
        return {};
    }
    // The usages of all the rows come first as one block, then a blank line, then the
    // descriptions. For "sbx" this shows the forms of encode and decode together before either is
    // explained.
    std::string out = usageLines(helps, "Usage: ") + "\n";
    for (const CommandHelp* help : helps) {
        // A heading is needed only where several descriptions follow each other. "wav" gets "  wav
        // encode:", "  wav decode:" and "  wav tap:" above the respective text; "wav tap" asked
        // for by itself gets none, since the usage line already names it.
        if (helps.size() > 1) {
            out += "  " + std::string(help->name) + ":\n";
        }
        out += help->details;
    }
    // The details end their own last line, so this one break makes the blank line that sets the
    // common rules apart.
    return out + "\n" + commonRules();
}

std::string commandUsage(std::string_view command) {
    const std::vector<const CommandHelp*> helps = helpsOf(command);
    // Unlike commandHelp, an unknown name still gives a line to print, one that points to the
    // overall help. It has no line break at its end, which matches what the normal path returns.
    if (helps.empty()) {
        return "usage: kestrelix-cli --help";
    }
    std::string out = usageLines(helps, "usage: ");
    // Exactly one character goes, the break that usageLines put after the last usage; breaks
    // between usages and inside them stay. Calling pop_back on an empty string is undefined, which
    // is why the test for no rows must come first and why each row must bring a usage.
    out.pop_back(); // the message printer ends the line
    return out;
}

} // namespace kx::cli
