// kestrelix-cli macro: the library tree, the text a macro's insertion
// leaves in the editor, the check of every macro in the simulator, and which
// library the command reads when none is named.

#include "cli_runner.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

namespace fs = std::filesystem;

// The search takes letter case into account, and an empty part is found in any text. A caller
// whose expected text may be empty has to test for that first, as the language cases further down
// do.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each argument a blank after it. The result only labels a failing case in the trace, so
// arguments that hold blanks themselves are not quoted.
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += arg + " ";
    }
    return text;
}

// A library with every kind of line: groups, folders (one empty), macros of
// kind "0" and "1", a macro with entries below it, a Windows-1252 name, a
// name ending in "|" and multi-line code.
const std::string kLibrary =
    "PC-1360\r\n"
    "\tAnzeige\r\n"
    "\t\tL\xF6schen|Clears it.\\NTwo lines.|Nothing.|0|a0-1\\Na0-2|a1-1\\Na1-2|||\r\n"
    "\t\tLeer\r\n"
    "\tVergleich|Compares.|C set when equal.|1|n0|n1|s0|s1|\r\n"
    "\tMit Unterpunkt|Parent.||0|p0|p1|||\r\n"
    "\t\tKind\r\n"
    "\tOperand|Waits for an operand.||0|LIA |LIA |||\r\n"
    "\tLeer1|Only version 0.||0|v0||||\r\n"
    "Gruppe|\r\n";

// The fixture writes nothing of its own accord: a test gets the library or the register files on
// disk only by calling the helper for them. Everything lands in the test's own folder, so tests
// can overwrite or add files freely.
class MacroCli : public kxtest::CliTest {
protected:
    // Writes the library at each call and returns its path for --library. It sits in a subfolder
    // of its own, so that a test can put register files beside it under lib/ without mixing them
    // with its other files.
    std::string library() const { return file("lib/Deutschmakros.mak", kLibrary); }

    // The register code files: three read lines each, ten start lines (so
    // reading one register uses the first two of them).
    std::string registers() const {
        // The prefixes x, y, xy and s make each line of an expected text show which file it came
        // from. The file for both registers holds four lines, so a wrong choice of file also shows
        // in the count.
        file("regs/readORx.txt", "x1\r\nx2\r\nx3\r\n");
        file("regs/readORy.txt", "y1\r\ny2\r\ny3\r\n");
        file("regs/readORxy.txt", "xy1\r\nxy2\r\nxy3\r\nxy4\r\n");
        // The number of lines matters: reading one register leaves out the last 8, so 10 lines
        // give 10 - 8 = 2, that is s1 and s2, while reading both registers uses s1 to s10.
        // Changing the count changes the expected texts of the tests that use this folder.
        std::string start;
        for (int k = 1; k <= 10; ++k) {
            start += "s" + std::to_string(k) + "\r\n";
        }
        // What is returned is the folder and not a file, because --registers takes a folder and
        // the command picks the files in it by name.
        file("regs/orXYstart.txt", start);
        return path("regs");
    }
};

// What makes an entry a macro is its fields, not its place in the tree: \"Mit Unterpunkt\" has an
// entry below it and still gets no slash, while \"Kind\" and \"Leer\" have no fields and are
// marked as folders. The group \"Gruppe|\" keeps its bar as part of the name. The Windows-1252
// byte F6 comes out as the UTF-8 pair C3 B6.
TEST_F(MacroCli, ListShowsTheTreeIndentedWithFoldersMarked) {
    const CliRun run = runCli({"macro", "list", "--library", library()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "PC-1360/\n"
                       "  Anzeige/\n"
                       "    L\xC3\xB6schen\n"
                       "    Leer/\n"
                       "  Vergleich\n"
                       "  Mit Unterpunkt\n"
                       "    Kind/\n"
                       "  Operand\n"
                       "  Leer1\n"
                       "Gruppe|/\n");
    EXPECT_EQ(run.err, "");
}

// The escape byte must come out as the four visible characters \\x1b. Printed raw, ESC [2J would
// clear the terminal of whoever lists the library.
TEST_F(MacroCli, ListEscapesControlCharactersOfNames) {
    const std::string lib = file("ctl.mak", "Gr\x1b[2Jppe\r\n\tM|d||0|NOP|NOP|||\r\n");
    const CliRun run = runCli({"macro", "list", "--library", lib});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Gr\\x1b[2Jppe/\n  M\n");
}

// Runs one macro of each kind through the options and compares the whole output byte for byte, so
// line ends and the order of the inserted parts are checked along with the code.
TEST_F(MacroCli, ExpandGivesTheEditorTextOfEveryOptionCombination) {
    const std::string lib = library();
    const std::string regs = registers();
    const std::string empty = path("none");
    fs::create_directories(empty);
    // The name is given in the library's own Windows-1252 bytes. The hex escape ends at the s,
    // which is no hex digit, so the literal needs no split after it.
    const std::string kind0 = "PC-1360/Anzeige/L\xF6schen";
    const std::string kind1 = "PC-1360/Vergleich";
    // The library writes a line break inside a code field as \\N, and the editor text has CR LF
    // there. The final break is left off here, so each expected text adds its own.
    const std::string code = "a1-1\r\na1-2";
    // The options go between the fixed arguments and the macro's path; the name only labels a
    // failure.
    struct Case {
        std::string name;
        std::vector<std::string> options;
        std::string path;
        std::string out;
    };
    // The last four fields of a macro line are number version 0, number version 1, string version
    // 0 and string version 1, so kind 1 with --string --rom 0 takes s0. Reading puts the start
    // lines first, then the register's file, then MVWD, then the code. With --restore the word is
    // EXWD instead, and the code is followed by lines one and three of the same file and a second
    // EXWD: x1, x2, x3, EXWD, code, x1, x3, EXWD.
    const std::vector<Case> cases = {
        {"defaults: version 1", {}, kind0, "a1-1\r\na1-2\r\n"},
        {"version 0", {"--rom", "0"}, kind0, "a0-1\r\na0-2\r\n"},
        {"version 1 named", {"--rom=1"}, kind0, "a1-1\r\na1-2\r\n"},
        {"kind 0 ignores the string choice", {"--rom", "0", "--string"}, kind0, "a0-1\r\na0-2\r\n"},
        {"kind 1, number, version 1", {}, kind1, "n1\r\n"},
        {"kind 1, number, version 0", {"--rom", "0"}, kind1, "n0\r\n"},
        {"kind 1, string, version 1", {"--string"}, kind1, "s1\r\n"},
        {"kind 1, string, version 0", {"--string", "--rom", "0"}, kind1, "s0\r\n"},
        {"X only: its file and all start lines but the last 8",
         {"--read-x"},
         kind0,
         "s1\r\ns2\r\nx1\r\nx2\r\nx3\r\nMVWD\r\n" + code + "\r\n"},
        {"Y only", {"--read-y"}, kind0, "s1\r\ns2\r\ny1\r\ny2\r\ny3\r\nMVWD\r\n" + code + "\r\n"},
        {"X and Y: their file and every start line",
         {"--read-x", "--read-y"},
         kind0,
         "s1\r\ns2\r\ns3\r\ns4\r\ns5\r\ns6\r\ns7\r\ns8\r\ns9\r\ns10\r\n"
         "xy1\r\nxy2\r\nxy3\r\nxy4\r\nMVWD\r\n" +
             code + "\r\n"},
        {"restore: EXWD, and the first and third lines after the code",
         {"--read-x", "--restore"},
         kind0,
         "s1\r\ns2\r\nx1\r\nx2\r\nx3\r\nEXWD\r\n" + code + "\r\nx1\r\nx3\r\nEXWD\r\n"},
        {"data from memory: no start lines",
         {"--read-y", "--from-memory"},
         kind0,
         "y1\r\ny2\r\ny3\r\nMVWD\r\n" + code + "\r\n"},
        {"restore without reading changes nothing", {"--restore"}, kind0, code + "\r\n"},
        {"the string variant wrapped",
         {"--read-x", "--string", "--rom", "0"},
         kind1,
         "s1\r\ns2\r\nx1\r\nx2\r\nx3\r\nMVWD\r\ns0\r\n"},
        {"a trailing blank becomes a TAB", {}, "PC-1360/Operand", "LIA\t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The register folder is named even for cases that read no register, so that no result can
        // depend on files found elsewhere.
        std::vector<std::string> args = {"macro", "expand", "--library", lib, "--registers", regs};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.path);
        const CliRun run = runCli(args);
        // EXPECT and not ASSERT, so that one failing case does not hide the results of those after
        // it.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(MacroCli, MissingRegisterFilesLeaveTheirPartOutWithoutAWord) {
    const std::string lib = library();
    const std::string kind0 = "PC-1360/Anzeige/L\xF6schen";
    // The folder has to exist although it stays empty: a --registers folder that is not there is
    // refused with exit code 2, which is a different outcome from a folder without the files.
    const std::string none = path("none");
    fs::create_directories(none);
    // Only the start file: the reading is left out, the start lines are not.
    file("only-start/orXYstart.txt", "s1\r\ns2\r\ns3\r\ns4\r\ns5\r\ns6\r\ns7\r\ns8\r\ns9\r\n");
    // Only a read file, shorter than the restore part needs.
    file("short/readORx.txt", "x1\r\n");
    struct Case {
        std::string name;
        std::string folder;
        std::vector<std::string> options;
        std::string out;
    };
    // The start file has nine lines here, so 9 - 8 = 1 leaves s1 alone, and without a read file
    // there is no MVWD either. The one-line read file gives x1 and EXWD before the code; after it
    // the first line is there but the third is not, which leaves x1 and EXWD again.
    const std::vector<Case> cases = {
        {"no files", none, {"--read-x", "--read-y", "--restore"}, "a1-1\r\na1-2\r\n"},
        {"only the start file", path("only-start"), {"--read-x"}, "s1\r\na1-1\r\na1-2\r\n"},
        {"a one-line read file",
         path("short"),
         {"--read-x", "--restore"},
         "x1\r\nEXWD\r\na1-1\r\na1-2\r\nx1\r\nEXWD\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"macro", "expand",      "--library",
                                         lib,     "--registers", c.folder};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(kind0);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        // Leaving a part out is not reported, so even a warning on the error stream fails the
        // test.
        EXPECT_EQ(run.err, "");
    }
}

// No --registers is given, so the folder of the library named with --library supplies the files.
// The own prefix proves that readORy.txt came from there.
TEST_F(MacroCli, RegisterFilesBesideTheNamedLibraryAreUsed) {
    const std::string lib = library();
    file("lib/readORy.txt", "own1\r\nown2\r\nown3\r\n");
    // Data from memory: no start lines, whose file the program's own folder holds.
    const CliRun run = runCli({"macro", "expand", "--library", lib, "--read-y", "--restore",
                               "--from-memory", "PC-1360/Vergleich"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "own1\r\nown2\r\nown3\r\nEXWD\r\nn1\r\nown1\r\nown3\r\nEXWD\r\n");
}

// With --into the command prints the whole text as it would stand after the insertion and leaves
// the file itself alone. Lines count from 1, and the code goes in front of the line named.
TEST_F(MacroCli, ExpandIntoAFileInsertsAtTheStartOfTheLine) {
    const std::string lib = library();
    const std::string regs = registers();
    const std::string kind1 = "PC-1360/Vergleich";
    // Line ends as a file may have them; the editor holds CR LF.
    const std::string lf = file("lf.asm", "L1\nL2\nL3");
    const std::string crlf = file("crlf.asm", "L1\r\nL2\r\nL3\r\n");
    const std::string blank = file("empty.asm", "");
    struct Case {
        std::string name;
        std::string into;
        std::vector<std::string> options;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"line 1", lf, {"--line", "1"}, "n1\r\nL1\r\nL2\r\nL3"},
        {"no --line: the start", lf, {}, "n1\r\nL1\r\nL2\r\nL3"},
        {"line 2", lf, {"--line", "2"}, "L1\r\nn1\r\nL2\r\nL3"},
        {"the last line", lf, {"--line", "3"}, "L1\r\nL2\r\nn1\r\nL3"},
        {"past the last line: at the end, on a line of its own",
         lf,
         {"--line", "9"},
         "L1\r\nL2\r\nL3\r\nn1\r\n"},
        {"the empty line after a final break", crlf, {"--line", "4"}, "L1\r\nL2\r\nL3\r\nn1\r\n"},
        {"far past the end of a text ending in a break",
         crlf,
         {"--line", "1000000"},
         "L1\r\nL2\r\nL3\r\nn1\r\n"},
        {"an empty file", blank, {"--line", "5"}, "n1\r\n"},
        {"start lines go in front of the whole text",
         crlf,
         {"--line", "2", "--read-x"},
         "s1\r\ns2\r\nL1\r\nx1\r\nx2\r\nx3\r\nMVWD\r\nn1\r\nL2\r\nL3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"macro",       "expand", "--library", lib,
                                         "--registers", regs,     "--into",    c.into};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(kind1);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(slurp(lf), "L1\nL2\nL3") << "the file inserted into is not changed";
}

// Both spellings have to reach the same macro. The command line brings whatever bytes the caller
// typed, so the name cannot be compared with the library's bytes in one encoding only.
TEST_F(MacroCli, ThePathIsFoundInEitherSpelling) {
    const std::string lib = library();
    // Typed at a terminal (UTF-8) or as the library holds it (Windows-1252).
    for (const std::string& spelled : {std::string("PC-1360/Anzeige/L\xC3\xB6schen"),
                                       std::string("PC-1360/Anzeige/L\xF6schen")}) {
        SCOPED_TRACE(spelled);
        const CliRun run = runCli({"macro", "expand", "--library", lib, spelled});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "a1-1\r\na1-2\r\n");
    }
}

// A path that is well formed but leads to no macro ends with exit code 1, whereas a faulty command
// line ends with 2. Scripts can tell the two apart by that.
TEST_F(MacroCli, APathThatNamesNoMacroIsRefused) {
    const std::string lib = library();
    struct Case {
        std::string path;
        std::string says;
    };
    // A path starts at the group and is matched exactly: \"anzeige\" differs in letter case,
    // \"Anzeige\" lacks its group, and a slash at the end asks for an entry with an empty name.
    // \"Kind\" lies below a macro but has no fields, so it counts as a folder.
    const std::vector<Case> cases = {
        {"PC-1360/Anzeige/Clear", "names no entry"},
        {"PC-1360/anzeige", "names no entry"},
        {"Anzeige", "names no entry"},
        {"PC-1360/Anzeige", "is a folder, not a macro"},
        {"PC-1360/Anzeige/Leer", "is a folder, not a macro"},
        {"PC-1360/Mit Unterpunkt/Kind", "is a folder, not a macro"},
        {"PC-1360", "is a group, not a macro"},
        {"Gruppe|", "is a group, not a macro"},
        {"PC-1360/Vergleich/", "names no entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CliRun run = runCli({"macro", "expand", "--library", lib, c.path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(has(run.err, c.says)) << run.err;
        // The message has to repeat the path as it was given, so that the caller sees which one
        // failed.
        EXPECT_TRUE(has(run.err, c.path)) << run.err;
    }
}

// These are warnings and not errors: the text is still printed and the exit code stays 0.
TEST_F(MacroCli, ExpandWarnsWhereTheWindowWouldInsertNothingOrIgnoreAChoice) {
    const std::string lib = library();
    // The macro is of kind 0, which has no string variant, so the option changes nothing and the
    // normal code comes out.
    const CliRun ignored =
        runCli({"macro", "expand", "--library", lib, "--string", "PC-1360/Operand"});
    EXPECT_EQ(ignored.exitCode, 0) << ignored.err;
    EXPECT_EQ(ignored.out, "LIA\t\r\n");
    EXPECT_TRUE(has(ignored.err, "--string is ignored")) << ignored.err;

    // Only the version 0 field of this macro is filled and version 1 is the default, so the code
    // is empty and a lone line break remains.
    const CliRun empty = runCli({"macro", "expand", "--library", lib, "PC-1360/Leer1"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "\r\n");
    EXPECT_TRUE(has(empty.err, "no code for ROM version 1")) << empty.err;

    // The same macro with the version that does have code gives no warning, which shows that the
    // warning depends on the chosen field and not on the macro.
    const CliRun version0 =
        runCli({"macro", "expand", "--library", lib, "--rom", "0", "PC-1360/Leer1"});
    EXPECT_EQ(version0.out, "v0\r\n");
    EXPECT_EQ(version0.err, "");
}

// A library of macros that each show one outcome of the check.
const std::string kPassing =
    "PC-1360\r\n"
    "\tFill|Fills the first display bytes.\\NSIM: A=&FF W=&2800-&2804|Nothing.|0|"
    "LIDP &2800\\NLII 4\\NFILD|LIDP &2800\\NLII 4\\NFILD|||\r\n"
    "\tTo X|Calls ROM.\\NSIM: ROM=&088A||0|CALL &088A|CALL &088A|||\r\n"
    "\tCompare|Compares.||1|LIA 1|LIA 1|LIA 2|LIA 2|\r\n";

// Fill writes five bytes, &2800 to &2804, exactly the range on its SIM line. To X passes only
// because its SIM line names the ROM address it calls. Compare is of kind 1, so all four of its
// code fields are checked: A0 and A1 for numbers, B0 and B1 for strings.
TEST_F(MacroCli, CheckPassesALibraryOfWorkingMacros) {
    const std::string lib = file("good.mak", kPassing);
    const CliRun run = runCli({"macro", "check", "--library", lib});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // What was run only up to a ROM call is shown; what passed is counted.
    EXPECT_EQ(run.out, "ROM  PC-1360/To X [A0, A1]: passed up to a ROM call its description names "
                       "(the routine itself is not run): call into ROM at &088A (X <- unsigned "
                       "16-bit value at 18h/19h), which is not present; called from &8031\n"
                       "3 macros checked: 2 passed, 1 passed up to a ROM call, 0 failed\n");

    // With --verbose the passed fields get lines of their own on standard output, while the name
    // of the library goes to the error stream. Fields with the same code share one line, hence
    // [B0, B1] apart from the A fields.
    const CliRun verbose = runCli({"macro", "check", "--verbose", "--library", lib});
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_TRUE(has(verbose.out, "OK   PC-1360/Fill [A0, A1]: passed: returned to the caller"))
        << verbose.out;
    EXPECT_TRUE(has(verbose.out, "OK   PC-1360/Compare [B0, B1]: passed")) << verbose.out;
    EXPECT_TRUE(has(verbose.err, "macro library " + lib)) << verbose.err;
}

// The libraries that ship: every macro in them assembles, runs to its return
// (or up to the ROM call it names) and writes only what it says.
TEST_F(MacroCli, CheckPassesBothShippedLibraries) {
    // Both languages are run because each library holds its own copy of the code; an edit to one
    // says nothing about the other.
    for (const char* name : {"Deutschmakros.mak", "Englishmakros.mak"}) {
        SCOPED_TRACE(name);
        const std::string lib = (fs::path(KX_DATA_DIR) / "Makros" / name).string();
        const CliRun run = runCli({"macro", "check", "--library", lib});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The blank in front of the 0 matters: without it, a count such as \"10 failed\" would
        // match as well.
        EXPECT_TRUE(has(run.out, " 0 failed")) << run.out;
        // The search minds letter case, so the word \"failed\" in the closing count does not
        // match; only the mark of a report line does.
        EXPECT_FALSE(has(run.out, "FAIL")) << run.out;
    }
}

// Each case adds one failing macro to the passing library, so the totals are the same throughout:
// 3 + 1 = 4 macros, of which 2 pass, 1 stops at a named ROM call and 1 fails.
TEST_F(MacroCli, CheckNamesEveryMacroThatFailsAndWhy) {
    struct Case {
        std::string name;
        std::string macroLine;
        std::string line; // the report line of the failing field
    };
    // The undeclared write fills &2800 to &2804 but declares only up to &2802, so the report names
    // the rest, &2803-&2804. The assembler case breaks one version alone, so only [A1] is listed.
    // An unreadable SIM line concerns the whole macro, and its report has no field in brackets.
    // The ROM case compares only the start of its line.
    const std::vector<Case> cases = {
        {"endless loop", "\tLoop|Loops.||0|$JR\\NHERE: JRM HERE|$JR\\NHERE: JRM HERE|||",
         "FAIL PC-1360/Loop [A0, A1]: does not return: step limit reached at &8031 after 10000000 "
         "steps\n"},
        {"undeclared write",
         "\tWrites|Fills.\\NSIM: A=&FF W=&2800-&2802||0|LIDP &2800\\NLII 4\\NFILD|"
         "LIDP &2800\\NLII 4\\NFILD|||",
         "FAIL PC-1360/Writes [A0, A1]: writes memory its description does not name: writes "
         "&2803-&2804, which its description does not name\n"},
        {"assembler error in one version", "\tBad|Bad.||0|LIA 5|LIA 5\\NLIA 300|||",
         "FAIL PC-1360/Bad [A1]: does not assemble: error 11 in code line 2: LIA 300\n"},
        {"ROM call not named", "\tRom|Calls.||0|CALL &088A|CALL &088A|||",
         "FAIL PC-1360/Rom [A0, A1]: calls ROM the simulator does not model: call into ROM at "
         "&088A"},
        {"an unreadable SIM line", "\tSim|SIM: A=300||0|RTN|RTN|||",
         "FAIL PC-1360/Sim: cannot be checked: cannot read \"A=300\" in the SIM line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lib = file("bad.mak", kPassing + c.macroLine + "\r\n");
        const CliRun run = runCli({"macro", "check", "--library", lib});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(has(run.out, c.line)) << run.out;
        // The closing count proves that the check went on to the other macros and that their
        // results were not disturbed by the bad one.
        EXPECT_TRUE(
            has(run.out, "4 macros checked: 2 passed, 1 passed up to a ROM call, 1 failed\n"))
            << run.out;
        // A failed macro is a result of the check, not a fault in running it, so it is reported on
        // standard output and shows in the exit code alone.
        EXPECT_EQ(run.err, "");
    }
}

// A macro whose code fields are all empty is neither passed nor failed. It stays out of the total,
// which remains 3, gets its own count at the end, and leaves the exit code at 0.
TEST_F(MacroCli, CheckListsAMacroWithoutCode) {
    const std::string lib = file("nocode.mak", kPassing + "\tNothing|Empty.||0||||\r\n");
    const CliRun run = runCli({"macro", "check", "--library", lib});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(has(run.out, "NONE PC-1360/Nothing: holds no code; nothing to check\n")) << run.out;
    EXPECT_TRUE(has(run.out, "3 macros checked: 2 passed, 1 passed up to a ROM call, 0 failed; 1 "
                             "without code\n"))
        << run.out;
}

// Deep is indented by two tabs directly below a group, where one is the most that fits, so it is
// taken as a child of the group and listed with one step of indent. The line of tabs alone is
// dropped. The warnings count lines from 1, and reading goes on to the next group.
TEST_F(MacroCli, NotesOfTheReaderAreWarningsAndTheCommandGoesOn) {
    const std::string lib =
        file("odd.mak", "PC-1360\r\n\t\tDeep|d||0|NOP|NOP|||\r\n\t\t\r\nNext\r\n");
    const CliRun run = runCli({"macro", "list", "--library", lib});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "PC-1360/\n  Deep\nNext/\n");
    EXPECT_TRUE(has(run.err, "warning: " + lib + " line 2 is more than one level deeper"))
        << run.err;
    EXPECT_TRUE(has(run.err, "warning: " + lib + " line 3 holds no name")) << run.err;
}

// Covers input that cannot be used: a bad library, bad register files, a bad text to insert into
// and faulty options. Each must end with a message that names the cause and with nothing on
// standard output.
TEST_F(MacroCli, HostileInputIsRefusedWithAClearMessage) {
    const std::string lib = library();
    // The length is passed because a string built from the literal alone would end at the zero
    // byte, at offset 18, and the library would then be plain text.
    const std::string nul = file("nul.mak", std::string("PC-1360\r\n\tA|d||0|N\0P|NOP|||\r\n", 28));
    const std::string huge = path("huge.mak");
    { std::ofstream(huge, std::ios::binary) << "PC-1360\r\n"; }
    // One byte more than 8 MiB: 8 << 20 is 8388608, and the file becomes 8388609 bytes long. The
    // added bytes are zeros, yet the message expected is about the size and not about the content.
    // The stream above sits in a block of its own so that it is closed before the resize.
    fs::resize_file(huge, (std::size_t{8} << 20) + 1);
    fs::create_directories(dir_ / "folder.mak");
    // The zero byte is what keeps this from being read as text.
    const std::string binaryInto = file("image.sbx", kxtest::bytes({0xFF, 0x00, 0x12}));
    file("badregs/readORx.txt", std::string("x1\0\r\n", 5));
    // Makes a folder that bears the name of a register file. Unlike a missing file, which is left
    // out silently, this has to be reported.
    fs::create_directories(dir_ / "dirregs/readORx.txt");
    const std::string kind0 = "PC-1360/Anzeige/L\xF6schen";
    // Each part of says must occur somewhere in the message, in any order; mostly these are the
    // file or option at fault and the reason.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> says;
    };
    // Exit code 2 stands for a command line, library or register file that cannot be used. Exit
    // code 1 appears here only where the --into file can be read but its content is refused; one
    // that is missing gives 2. --rom takes the exact text 0 or 1, so 01 is refused although its
    // value is 1. The -3 after --line is taken as its value and not as an option.
    const std::vector<Case> cases = {
        {{"macro", "list", "--library", nul}, 2, {nul, "not text"}},
        {{"macro", "check", "--library", nul}, 2, {nul, "not text"}},
        {{"macro", "list", "--library", huge}, 2, {huge, "larger than"}},
        {{"macro", "list", "--library", path("folder.mak")}, 2, {"folder.mak", "is a folder"}},
        {{"macro", "list", "--library", path("missing.mak")}, 2, {"missing.mak", "does not exist"}},
        {{"macro", "list", "--library", ""}, 2, {"--library needs a file name"}},
        {{"macro", "expand", "--library", lib, "--line", "0", "--into", lib, kind0},
         2,
         {"--line 0 is out of range"}},
        {{"macro", "expand", "--library", lib, "--line", "-3", "--into", lib, kind0},
         2,
         {"--line -3 is out of range"}},
        {{"macro", "expand", "--library", lib, "--line", "x", "--into", lib, kind0},
         2,
         {"--line needs a number"}},
        {{"macro", "expand", "--library", lib, "--line", "2", kind0},
         2,
         {"--line goes with --into"}},
        {{"macro", "expand", "--library", lib, "--rom", "2", kind0}, 2, {"--rom", "'2'"}},
        {{"macro", "expand", "--library", lib, "--rom", "01", kind0}, 2, {"--rom", "'01'"}},
        {{"macro", "expand", "--library", lib, "--rom", "0", "--rom", "1", kind0},
         2,
         {"--rom is given more than once"}},
        {{"macro", "expand", "--library", lib}, 2, {"no macro given"}},
        {{"macro", "expand", "--library", lib, kind0, kind0}, 2, {"more than one macro"}},
        {{"macro", "expand", "--library", lib, "--registers", path("nowhere"), kind0},
         2,
         {"nowhere", "does not exist"}},
        {{"macro", "expand", "--library", lib, "--registers", lib, kind0}, 2, {"is not a folder"}},
        {{"macro", "expand", "--library", lib, "--registers", path("badregs"), "--read-x", kind0},
         2,
         {"readORx.txt", "not text"}},
        {{"macro", "expand", "--library", lib, "--registers", path("dirregs"), "--read-x", kind0},
         2,
         {"readORx.txt", "is a folder"}},
        {{"macro", "expand", "--library", lib, "--into", binaryInto, kind0}, 1, {"is not text"}},
        {{"macro", "expand", "--library", lib, "--into", huge, kind0}, 1, {"larger than"}},
        {{"macro", "expand", "--library", lib, "--into", path("gone.asm"), kind0},
         2,
         {"cannot read", "gone.asm"}},
        {{"macro", "list", "--library", lib, "extra"}, 2, {"macro list takes no operand"}},
        {{"macro", "check", "--library", lib, "--fast"}, 2, {"unknown option --fast"}},
        {{"macro"}, 2, {"say list, expand or check"}},
        {{"macro", "show"}, 2, {"unknown macro action 'show'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Output of any kind would be taken for a result by a caller that redirects it to a file,
        // so a refusal has to leave it empty.
        EXPECT_EQ(run.out, "");
        for (const std::string& part : c.says) {
            EXPECT_TRUE(has(run.err, part)) << run.err;
        }
    }
}

// Asking for help succeeds and prints to standard output. A wrong option prints the usage too, but
// on the error stream, with exit code 2 and a small u.
TEST_F(MacroCli, EachActionHasItsHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string shows;
        std::string notShown;
    };
    // The text that must not appear belongs to another action or, in the last case, to another
    // command, so printing the whole help for every request would fail. The outer braces are for
    // std::array and the inner ones for the array within it.
    const std::array<Case, 4> cases = {{
        {{"macro", "list", "--help"}, "Usage: kestrelix-cli macro list", "macro expand ["},
        {{"macro", "expand", "-h"}, "Usage: kestrelix-cli macro expand", "macro check ["},
        {{"macro", "check", "--help"}, "Usage: kestrelix-cli macro check", "macro list ["},
        {{"macro", "--help"}, "kestrelix-cli macro expand [", "run [--model"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(has(run.out, c.shows)) << run.out;
        EXPECT_FALSE(has(run.out, c.notShown)) << run.out;
    }
    const CliRun overall = runCli({"--help"});
    EXPECT_TRUE(has(overall.out, "kestrelix-cli macro check")) << overall.out;
    const CliRun wrong = runCli({"macro", "expand", "--bogus", "X"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(has(wrong.err, "usage: kestrelix-cli macro expand")) << wrong.err;
}

// ---- the library read when none is named ------------------------------------

// Runs a copy of the tool placed in a folder of its own, with the per-user
// folders pointed into the test's folder, and its output caught in files.
class DefaultLibrary : public kxtest::CliTest {
protected:
    // The base class goes first because dir_ is used right after it.
    void SetUp() override {
        CliTest::SetUp();
        bin_ = dir_ / "bin";
        fs::create_directories(bin_);
        // The tool is copied so that the program's own folder is one the tests may fill, empty and
        // write-protect, without touching the folder it was built in.
        fs::copy_file(KX_CLI_PATH, bin_ / "kestrelix-cli");
        // The language files mark the folder as the program's data folder.
        file("bin/Deutsch.lng", "");
        file("bin/English.lng", "");
        // Each library holds a single group named after its language, so the output of list,
        // Deutsch/ or English/, tells which file was read.
        file("bin/Makros/Deutschmakros.mak", "Deutsch\r\n");
        file("bin/Makros/Englishmakros.mak", "English\r\n");
    }
    // Gives the owner back the rights that a test may have taken from bin_. This must come before
    // the base class's TearDown, since entries of a folder without write permission cannot be
    // deleted. The error code overload keeps a failure here from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(bin_, fs::perms::owner_all, fs::perm_options::add, ec);
        CliTest::TearDown();
    }

    // Starts the copied tool with a changed environment, waits for it and returns its exit code
    // and both outputs. Tests of this fixture call it instead of runCli, because the program's
    // folder and the user's folders decide the result.
    CliRun run(const std::vector<std::string>& args) {
        // All three are set so that neither the settings nor the libraries of the person running
        // the tests can be found.
        std::map<std::string, std::string> env = {
            {"HOME", (dir_ / "home").string()},
            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"XDG_DATA_HOME", (dir_ / "data").string()},
        };
        std::vector<std::string> entries;
        // Takes over the environment of the test program except for the names set above. Dropping
        // the inherited entries leaves one value for each name; with two, which one the tool saw
        // would depend on how it looks them up. An entry without = is compared whole.
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.contains(entry.substr(0, entry.find('=')))) {
                entries.push_back(entry);
            }
        }
        for (const auto& [name, value] : env) {
            entries.push_back(name + "=" + value);
        }
        // The pointers lead into the strings of entries, so this list is filled only after the
        // last entry is in place: a later push_back could move the strings and leave the pointers
        // dangling. The same holds for argv and argvStrings below. Both lists end in a null
        // pointer, as posix_spawn expects.
        std::vector<char*> envp;
        for (std::string& entry : entries) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const std::string program = (bin_ / "kestrelix-cli").string();
        std::vector<std::string> argvStrings = {program};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argvStrings) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const std::string out = (dir_ / "stdout").string();
        const std::string err = (dir_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is empty, so the tool cannot wait for a terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Both outputs go to files and not to pipes. A pipe that nobody reads can fill up and
        // block the tool, while with files it is enough to wait for the end and read afterwards.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        CliRun result;
        // posix_spawn returns the error number itself, with 0 for success, so errno is not
        // consulted. The actions are released before the result is looked at, which covers both
        // ways out.
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A tool ended by a signal gets 128 plus its number, as shells report it: signal 11 gives
        // 139. A crash thus cannot be mistaken for the codes 0, 1 and 2 expected here.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = slurp(out);
        result.err = slurp(err);
        // The two files lie in the test's folder and have to go again, or they would show up when
        // a test compares tree() before and after a run.
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    // Every path below the test's folder, to see that nothing was written.
    std::set<std::string> tree() const {
        // A set, because the directory iterator promises no order and two listings must compare
        // equal. Only paths are recorded, so a change to a file's content would not be noticed.
        std::set<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            paths.insert(entry.path().string());
        }
        return paths;
    }

    // The program's folder: the copied tool, the language files, and Makros with the two
    // libraries.
    fs::path bin_;
};

// As long as the program's folder can be written, its own settings and libraries count and those
// in the user's folders are ignored, even when they exist.
TEST_F(DefaultLibrary, TheSettingsBesideAWritableProgramPickTheLanguage) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> files; // relative to the test's folder
        std::string out;
        std::string warning;
    };
    // Sprache names a language file, and English.lng leads to Englishmakros.mak. Without the
    // setting, or with a file that is gone, the German library is read, and only the latter gives
    // a warning. In the case with other letter case, the section name differs as well as the file
    // name.
    const std::vector<Case> cases = {
        {"no settings file: German", {}, "Deutsch/\n", ""},
        {"a language in the settings",
         {{"bin/Kestrelix.ini", "[Kestrelix]\r\nSprache=English.lng\r\n"}},
         "English/\n",
         ""},
        {"the settings file's name in other letter case",
         {{"bin/KESTRELIX.INI", "[kestrelix]\r\nSprache=English.lng\r\n"}},
         "English/\n",
         ""},
        {"no language in the settings",
         {{"bin/Kestrelix.ini", "[Kestrelix]\r\nModell=1403\r\n"}},
         "Deutsch/\n",
         ""},
        {"a language file that is gone",
         {{"bin/Kestrelix.ini", "[Kestrelix]\r\nSprache=Klingon.lng\r\n"}},
         "Deutsch/\n",
         "Klingon.lng"},
        {"a writable program folder ignores the user's settings",
         {{"config/Kestrelix/Kestrelix.ini", "[Kestrelix]\r\nSprache=English.lng\r\n"}},
         "Deutsch/\n",
         ""},
        {"a writable program folder keeps its own library",
         {{"bin/Kestrelix.ini", "[Kestrelix]\r\nSprache=English.lng\r\n"},
          {"data/Kestrelix/Makros/Englishmakros.mak", "User\r\n"}},
         "English/\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, content] : c.files) {
            file(name, content);
        }
        // Taken after the case's files are written, so that any difference comes from the run
        // alone.
        const std::set<std::string> before = tree();
        const CliRun listed = run({"macro", "list"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(listed.out, c.out);
        // Needs a branch of its own, because a search for an empty text would succeed whatever the
        // tool had printed.
        if (c.warning.empty()) {
            EXPECT_EQ(listed.err, "");
        } else {
            EXPECT_TRUE(has(listed.err, c.warning)) << listed.err;
        }
        EXPECT_EQ(tree(), before) << "nothing is created or removed";
        // The cases share one folder, so the settings of one have to be gone before the next
        // starts. Only the files are removed; folders made for them stay behind empty.
        for (const auto& [name, content] : c.files) {
            fs::remove(dir_ / name);
        }
    }
}

TEST_F(DefaultLibrary, VerboseAndErrorsNameTheFileRead) {
    file("bin/Kestrelix.ini", "[Kestrelix]\r\nSprache=English.lng\r\n");
    const CliRun verbose = run({"macro", "list", "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_TRUE(has(verbose.err, (bin_ / "Makros/Englishmakros.mak").string())) << verbose.err;
    EXPECT_TRUE(has(verbose.err, "English.lng")) << verbose.err;

    // With the library of the chosen language gone, the command fails and names that file. It does
    // not fall back to the German one, which is still there.
    fs::remove(bin_ / "Makros/Englishmakros.mak");
    const CliRun missing = run({"macro", "list"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(has(missing.err, (bin_ / "Makros/Englishmakros.mak").string())) << missing.err;
    EXPECT_FALSE(fs::exists(bin_ / "Makros/Englishmakros.mak")) << "no library is made";

    // Ten characters with a zero byte in the middle; the length is passed to get past that byte.
    // The error has to name the file although the command line did not.
    file("bin/Makros/Englishmakros.mak", std::string("Eng\0lish\r\n", 10));
    const CliRun broken = run({"macro", "check"});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(has(broken.err, (bin_ / "Makros/Englishmakros.mak").string())) << broken.err;
}

// No library and no register folder are named, so both come from Makros beside the program. There
// is no start file in it, which is why the expected text begins with p1.
TEST_F(DefaultLibrary, TheRegisterFilesOfTheProgramAreUsed) {
    file("bin/Makros/Deutschmakros.mak", "PC-1360\r\n\tM|d||0|c0|c1|||\r\n");
    file("bin/Makros/readORx.txt", "p1\r\np2\r\np3\r\n");
    const CliRun expanded = run({"macro", "expand", "--read-x", "PC-1360/M"});
    EXPECT_EQ(expanded.exitCode, 0) << expanded.err;
    EXPECT_EQ(expanded.out, "p1\r\np2\r\np3\r\nMVWD\r\nc1\r\n");
}

// Goes through the fallback step by step: first the settings come from the user's folder, then the
// library, then the register files, each as soon as the user has one.
TEST_F(DefaultLibrary, AProgramFolderThatCannotBeWrittenSendsTheRuleToTheUserFolders) {
    // Permission bits do not hold back the superuser, so the folder would still count as writable
    // and the test would check the wrong rule.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write into every folder";
    }
    // The two settings files disagree on purpose: Deutsch/ in the output would mean that the
    // program's own file had been read.
    file("bin/Kestrelix.ini", "[Kestrelix]\r\nSprache=Deutsch.lng\r\n");
    file("config/Kestrelix/Kestrelix.ini", "[Kestrelix]\r\nSprache=English.lng\r\n");
    file("bin/Makros/readORx.txt", "p1\r\np2\r\np3\r\n");
    // Must come after the last file written below bin. Only the write bits go; the folder can
    // still be entered, so the tool in it can be started and its libraries read.
    fs::permissions(bin_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::set<std::string> before = tree();

    // No copy of the user's yet: the shipped library of the user's language.
    const CliRun shipped = run({"macro", "list"});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.err;
    EXPECT_EQ(shipped.out, "English/\n");
    EXPECT_EQ(tree(), before) << "the user's folders are not made";

    // From here on the user has an English library, which takes the place of the shipped one. Its
    // group is PC-1360, so the listing shows which of the two was read.
    file("data/Kestrelix/Makros/Englishmakros.mak", "PC-1360\r\n\tM|d||0|c0|c1|||\r\n");
    const CliRun own = run({"macro", "list"});
    EXPECT_EQ(own.out, "PC-1360/\n  M\n");

    // The user's register file wins over the program's.
    const CliRun programs = run({"macro", "expand", "--read-x", "PC-1360/M"});
    // The user's folder holds a library but no register file yet, so the search goes on to the
    // program's folder: the p lines are expected.
    EXPECT_EQ(programs.out, "p1\r\np2\r\np3\r\nMVWD\r\nc1\r\n");
    file("data/Kestrelix/Makros/readORx.txt", "u1\r\nu2\r\nu3\r\n");
    const CliRun users = run({"macro", "expand", "--read-x", "PC-1360/M"});
    EXPECT_EQ(users.out, "u1\r\nu2\r\nu3\r\nMVWD\r\nc1\r\n");
}

} // namespace
