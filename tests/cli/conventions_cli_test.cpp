// The conventions every command shares: help per command, "--", repeated
// options, number options, data folders, one binary probe, and outside text
// shown safely on a terminal.

#include "cli_runner.h"

#include <array>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <map>
#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

// Adds nothing to the base fixture and serves to group the tests. The unnamed namespace further
// down is the same one as this within the translation unit, so its test can use the fixture too.
class ConventionsCli : public kxtest::CliTest {};

// True when the text holds a control character a terminal would act on.
bool hasRawControl(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for below
        // 0x20. The cast keeps UTF-8 text from being taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        // Line feed and tab are allowed because messages may contain them. A carriage return
        // counts as raw, since it could let later text overwrite the start of the line.
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

TEST_F(ConventionsCli, EachCommandHasItsOwnHelp) {
    const std::string source = file("prog.asm", "ORG 100\r\nRTN\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string shows;
        std::string notShown;
    };
    // Each case pairs text the help must show with text from another command's help that must be
    // absent. The second case puts --help behind a complete asm call: help still wins and nothing
    // is assembled. Plain "sbx --help" has to cover the subcommands, so it is checked for the
    // decode usage.
    const std::array<Case, 9> cases = {{
        {{"asm", "--help"}, "Usage: kestrelix-cli asm [--format", "disasm"},
        {{"asm", "-o", "x", source, "--help"}, "--format report", "sbx decode"},
        {{"disasm", "-h"}, "Usage: kestrelix-cli disasm [--listing", "sbx encode"},
        {{"sbx", "encode", "--help"}, "Usage: kestrelix-cli sbx encode", "sbx decode ["},
        {{"sbx", "decode", "--help"}, "Usage: kestrelix-cli sbx decode", "sbx encode ["},
        {{"sbx", "--help"}, "kestrelix-cli sbx decode [", "renum --start"},
        {{"renum", "--help"}, "Usage: kestrelix-cli renum --start N", "highlight ["},
        {{"size", "--help"}, "Usage: kestrelix-cli size [", "renum --start"},
        {{"highlight", "--help"}, "Usage: kestrelix-cli highlight [", "size ["},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(c.notShown), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    // The name x was given without a folder, so it would appear in the working directory of the
    // test and not in dir_.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(ConventionsCli, DoubleDashEndsTheOptions) {
    file("-o.asm", "ORG 100\r\nRTN\r\n");
    // The tool has to run inside dir_ so that the file can be named by its bare name. A full path
    // would not begin with a dash and so would not test the "--" rule.
    const CliRun run = runCli({"asm", "--", "-o.asm"}, {}, dir_.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "55\r\n");
    // After "--" even an option's name is a file name.
    const CliRun named = runCli({"asm", "--", "--help"}, {}, dir_.string());
    // Exit code 2 with a read error shows that --help was taken as a file name; taken as an option
    // it would have ended with 0.
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_NE(named.err.find("cannot read --help"), std::string::npos) << named.err;
}

TEST_F(ConventionsCli, ARepeatedOptionIsReportedAsRepeated) {
    const std::string source = file("prog.asm", "ORG 100\r\nRTN\r\n");
    const std::string list = file("p.ml", "55\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // Spelling makes no difference: -o and --output count as one option, as do --format with a
    // separate value and with an equals sign. Other options in between, as in the renum case, do
    // not hide the repeat, and giving a different value the second time does not excuse it.
    const std::array<Case, 5> cases = {{
        {{"asm", "-o", path("a"), "-o", path("b"), source},
         "--output (-o) is given more than once"},
        {{"asm", "--output", path("a"), "-o", path("b"), source},
         "--output (-o) is given more than once"},
        {{"asm", "--format", "hex", "--format=bin", source}, "--format is given more than once"},
        {{"disasm", "--listing", "--listing", list}, "--listing is given more than once"},
        {{"renum", "--start", "1", "--step", "1", "--start", "2", source},
         "--start is given more than once"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // The second occurrence must not be mistaken for an option the command does not know.
        EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << run.err;
    }
}

TEST_F(ConventionsCli, NumberOptionsShareOneReader) {
    const std::string list = file("p.ml", "55\r\n");
    // One byte, 0x37 or 55, which is RTN. It is the same code that p.ml holds as decimal text, so
    // both commands below disassemble the same instruction.
    const std::string code = file("code.bin", std::string("\x37", 1));
    struct Case {
        std::string text;
        int exitCode;
        std::string result; // the address, or what the message says
    };
    // The prefixes &, H, h, $ and 0x mark hexadecimal, so 4000 after any of them is 4 * 4096 =
    // 16384. Values must lie in 0 to 65535, and 0x10000 is the first beyond. The 20-digit number
    // exceeds 64 bits and must be reported as out of range, not wrapped into it. Malformed text
    // gets a different message: a bare prefix, two prefixes together, trailing letters or nothing
    // at all.
    const std::array<Case, 16> cases = {{
        {"16384", 0, "16384"},
        {"&4000", 0, "16384"},
        {"H4000", 0, "16384"},
        {"h4000", 0, "16384"},
        {"$4000", 0, "16384"},
        {"0x4000", 0, "16384"},
        {"0XfFfF", 0, "65535"},
        {"0", 0, "0"},
        {"-1", 2, "-1 is out of range: it takes 0 to 65535"},
        {"65536", 2, "65536 is out of range: it takes 0 to 65535"},
        {"0x10000", 2, "0x10000 is out of range"},
        {"99999999999999999999", 2, "99999999999999999999 is out of range"},
        {"4000x", 2, "not '4000x'"},
        {"0x", 2, "not '0x'"},
        {"&H4000", 2, "not '&H4000'"},
        {"", 2, "not ''"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text goes through two different commands, --start of disasm and --code of sbx
        // decode, which must accept and refuse the same values.
        const CliRun listing = runCli({"disasm", "--listing", "--start", c.text, list});
        EXPECT_EQ(listing.exitCode, c.exitCode) << listing.err;
        const CliRun decoded = runCli({"sbx", "decode", "--code", c.text, "--disassemble", code});
        EXPECT_EQ(decoded.exitCode, c.exitCode) << decoded.err;
        if (c.exitCode == 0) {
            // On success the result is the address in decimal, whatever notation was given: &4000
            // is listed as 16384 and appears the same way behind ORG.
            EXPECT_EQ(listing.out, c.result + "\t55\tRTN\r\n");
            EXPECT_EQ(decoded.out, "ORG\t" + c.result + "\r\nRTN\r\n");
        } else {
            // The message must name the option concerned as well as the value, so a caller with
            // several number options can tell which one is wrong.
            EXPECT_NE(listing.err.find("--start"), std::string::npos) << listing.err;
            EXPECT_NE(listing.err.find(c.result), std::string::npos) << listing.err;
            EXPECT_NE(decoded.err.find("--code"), std::string::npos) << decoded.err;
            EXPECT_NE(decoded.err.find(c.result), std::string::npos) << decoded.err;
        }
    }
    // Line numbers read the same way, within the range renum allows.
    const std::string program = file("p.bas", "10 GOTO 10\r\n");
    EXPECT_EQ(runCli({"renum", "--start", "&10", "--step", "0x10", program}).out,
              "16 GOTO 16\r\n\r\n");
    // One above the largest start that renum accepts, which is lower than the 65535 allowed for
    // addresses.
    const CliRun beyond = runCli({"renum", "--start", "64771", "--step", "1", program});
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_NE(beyond.err.find("--start 64771 is out of range: it takes 1 to 64770"),
              std::string::npos)
        << beyond.err;
}

TEST_F(ConventionsCli, ADataFileThatIsAFolderIsNamedAsOne) {
    const std::string data = (dir_ / "data").string();
    // create_directories makes folders that carry the names of data files, so the path exists but
    // cannot be read as a file.
    std::filesystem::create_directories(dir_ / "data" / "Befehle1360.txt");
    std::filesystem::create_directories(dir_ / "data" / "Mnemonic.txt");
    std::filesystem::create_directories(dir_ / "data" / "Deutsch.lng");
    const std::string bas = file("p.bas", "10 PRINT A\r\n");
    const std::string list = file("p.ml", "55\r\n");
    const std::string source = file("p.asm", "ORG 100\r\nRTN\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string file;
    };
    // Each command is paired with the data file it needs by default. In the last case --lang
    // itself points to a folder, so the message must name that path.
    const std::array<Case, 6> cases = {{
        {{"sbx", "encode", "--data", data, "-o", path("p.sbx"), bas}, "Befehle1360.txt"},
        {{"size", "--data", data, bas}, "Befehle1360.txt"},
        {{"highlight", "--basic", "--data", data, bas}, "Befehle1360.txt"},
        {{"disasm", "--data", data, list}, "Mnemonic.txt"},
        {{"asm", "--data", data, source}, "Deutsch.lng"},
        {{"asm", "--lang", data, source}, data},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("folder"), std::string::npos) << run.err;
        // Calling the path missing would be misleading, since something with that name is there.
        EXPECT_EQ(run.err.find("does not exist"), std::string::npos) << run.err;
    }
}

TEST_F(ConventionsCli, EveryCommandTakesTheDataOption) {
    const std::string data = (dir_ / "data").string();
    std::filesystem::create_directories(data);
    // Deutsch.lng is not copied on purpose of the check: asm must succeed without it when there is
    // no error to describe.
    for (const char* name : {"Befehle1360.txt", "Mnemonic.txt"}) {
        std::filesystem::copy_file(std::filesystem::path(KX_CLI_PATH).parent_path() / name,
                                   std::filesystem::path(data) / name);
    }
    const std::string bas = file("p.bas", "10 GOTO 10\r\n");
    const std::string list = file("p.ml", "55\r\n");
    const std::string source = file("p.asm", "ORG 100\r\nRTN\r\n");
    const std::string image = path("p.sbx");
    // The order matters: sbx encode writes the image that sbx decode reads in the next run. The
    // renum run is given the option like the others and must accept it.
    const std::array<std::vector<std::string>, 8> runs = {{
        {"asm", "--data", data, source},
        {"disasm", "--data", data, list},
        {"sbx", "encode", "--data", data, "-o", image, bas},
        {"sbx", "decode", "--data", data, image},
        {"renum", "--data", data, "--start", "1", "--step", "1", bas},
        {"size", "--data", data, bas},
        {"highlight", "--data", data, source},
        {"highlight", "--basic", "--data", data, bas},
    }};
    for (const auto& args : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

TEST_F(ConventionsCli, OutsideTextReachesTheTerminalEscaped) {
    // Terminal sequences: the first sets the window title and ends with BEL, the second clears the
    // screen. Printed raw, they would act on the terminal of whoever reads the message.
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
    const std::string source = file("bad.asm", "ORG 100\r\nLIA 300 ; " + hostile + "\r\n");
    std::string language;
    for (int n = 1; n <= 236; ++n) {
        language += (n == 236 ? "Too big " + hostile : "Line " + std::to_string(n)) + "\r\n";
    }
    const std::string lng = file("hostile.lng", language);
    const std::string bas = file("p.bas", "10 PRINT A\r\n");
    // No file of this name is created. The failed read makes the tool quote the name in its
    // message.
    const std::string hostileName = path("x" + hostile + ".asm");
    struct Case {
        std::vector<std::string> args;
        std::string shows;
    };
    // Covers the ways outside text gets into a message: a source line, a language file, a file
    // name, an option name, option values and a command name. In the expected text the backslash
    // is doubled, so \x1b is looked for as four visible characters.
    const std::array<Case, 8> cases = {{
        {{"asm", source}, "LIA 300 ; \\x1b]0;owned\\x07\\x1b[2J"},
        {{"asm", "--lang", lng, source}, "Too big \\x1b]0;owned"},
        {{"asm", hostileName}, "x\\x1b]0;owned\\x07"},
        {{"asm", "--bogus" + hostile, source}, "unknown option --bogus\\x1b"},
        {{"asm", "--format", hostile, source}, "unknown format '\\x1b]0;"},
        {{"size", "--model", hostile, bas}, "unknown model '\\x1b]0;"},
        {{"frob" + hostile}, "unknown command 'frob\\x1b]0;"},
        {{"disasm", "--listing", "--start", hostile, bas}, "not '\\x1b]0;owned"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(hasRawControl(run.err)) << run.err;
        EXPECT_NE(run.err.find(c.shows), std::string::npos) << run.err;
    }

    // A long line is shown cut, with a mark; the output file keeps every byte.
    const std::string longLine = "LIA 300 ; " + std::string(5000, 'x');
    const CliRun cut = runCli({"asm", file("long.asm", "ORG 100\r\n" + longLine + "\r\n")});
    EXPECT_EQ(cut.exitCode, 1);
    // The source line has over 5000 characters, so staying below 600 shows that the message was
    // cut, not merely escaped.
    EXPECT_LT(cut.err.size(), 600u) << cut.err;
    EXPECT_NE(cut.err.find("more characters]"), std::string::npos) << cut.err;
    // Escaping belongs to messages only. The same control characters inside a BASIC string must
    // survive encoding and decoding unchanged, or a program would be damaged by passing through
    // the tool.
    const std::string text = "10 PRINT \"" + hostile + "\"\r\n";
    const std::string image = path("h.sbx");
    ASSERT_EQ(runCli({"sbx", "encode", "-o", image, file("h.bas", text)}).exitCode, 0);
    EXPECT_EQ(runCli({"sbx", "decode", image}).out, text);
}

// One probe tells text from an image for every command that reads text: an
// image given to renum must not come back as text without its header.
TEST_F(ConventionsCli, EveryTextCommandRefusesBinaryInputAlike) {
    const std::string text = file("p.bas", "10 PRINT A\r\n");
    const std::string image = path("game.sbx");
    ASSERT_EQ(runCli({"sbx", "encode", "-o", image, text}).exitCode, 0);
    // Kept for comparison at the end: the renum run names its input as its output too, so
    // accepting the image would overwrite it.
    const std::string imageBytes = slurp(image);
    // FF FE among the first bytes: what an image has, and no text written
    // in Windows-1252 starts with.
    const std::string marked = file("marked.bas", "10 \xff\xfe A\r\n");
    for (const std::string& input : {image, marked}) {
        const std::array<std::vector<std::string>, 7> runs = {{
            {"renum", "--start", "10", "--step", "10", "-o", input, input},
            {"size", input},
            {"size", "--asm", input},
            {"sbx", "encode", "-o", path("again.sbx"), input},
            {"asm", input},
            {"highlight", input},
            {"highlight", "--basic", input},
        }};
        for (const auto& args : runs) {
            SCOPED_TRACE(testing::PrintToString(args));
            const CliRun run = runCli(args);
            // Input of the wrong kind gives 1, unlike the unreadable files and wrong options
            // above, which give 2.
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(input + " is not text"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    EXPECT_EQ(slurp(image), imageBytes);
    EXPECT_FALSE(std::filesystem::exists(path("again.sbx")));
}

TEST_F(ConventionsCli, HighlightColoursTheModelsBasicCommands) {
    const std::string bas = file("p.bas", "10 PRINT A:GOTO 10\r\n");
    // PRINT (3 to 7) and GOTO (11 to 14) from the PC-1360's table, drawn as
    // the editor draws keywords: black and bold.
    const CliRun run = runCli({"highlight", "--basic", bas});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3\t7\t#000000\t1\n11\t14\t#000000\t1\n");

    // The model's own table decides: one that knows only SHOW.
    std::string table;
    // Builds a full table of 256 lines, each a three-digit code and a word. Codes are padded with
    // zeros, so 7 becomes 007; none is longer than three digits, so the padding length cannot go
    // below zero. Code 200 gets SHOW and the rest get "~".
    for (int code = 0; code < 256; ++code) {
        const std::string number = std::to_string(code);
        table += std::string(3 - number.size(), '0') + number + " " + (code == 200 ? "SHOW" : "~") +
                 "\r\n";
    }
    file("tables/Befehle1350.txt", table);
    const std::string show = file("s.bas", "10 SHOW A:PRINT A\r\n");
    const CliRun own = runCli(
        {"highlight", "--basic", "--model", "1350", "--data", (dir_ / "tables").string(), show});
    EXPECT_EQ(own.exitCode, 0) << own.err;
    // SHOW at 3 to 6 is coloured, while PRINT stays plain because this table does not list it.
    EXPECT_EQ(own.out, "3\t6\t#000000\t1\n");
}

TEST_F(ConventionsCli, HighlightBasicColoursTheWordsTheMachineReadsAsKeywords) {
    // The number behind each line is the offset at which it starts, counting CR and LF. Adding the
    // column gives the expected positions: SQR is at column 5 of the line starting at 34, hence 39
    // to 41, and WAIT at column 10, hence 44 to 47.
    const std::string bas = file("k.bas",
                                 "10 gosub 50800\r\n"             // 0
                                 "20 for O=8 to 22\r\n"           // 16
                                 "30 X=SQR2:WAIT150\r\n"          // 34
                                 "40 REM WAIT FOR A KEY\r\n"      // 53
                                 "50 PRINT \"GOTO\":PRINTA\r\n"); // 76
    const CliRun run = runCli({"highlight", "--basic", bas});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Lower case and glued to digits, black and bold; nothing in the REM
    // text, nothing in the string (red), and not PRINTA, which is a name.
    EXPECT_EQ(run.out, "3\t7\t#000000\t1\n"
                       "19\t21\t#000000\t1\n27\t28\t#000000\t1\n"
                       "39\t41\t#000000\t1\n44\t47\t#000000\t1\n"
                       "56\t58\t#000000\t1\n"
                       "79\t83\t#000000\t1\n85\t90\t#FF0000\t0\n");

    const CliRun html = runCli({"highlight", "--basic", "--html", bas});
    EXPECT_EQ(html.exitCode, 0) << html.err;
    EXPECT_NE(html.out.find("<span style=\"color:#000000;font-weight:bold\">gosub</span> 50800"),
              std::string::npos)
        << html.out;
    // The span closes right after REM, so the words WAIT and FOR in the remark stay unmarked. The
    // line end is a plain LF here as well.
    EXPECT_NE(html.out.find("REM</span> WAIT FOR A KEY\n"), std::string::npos) << html.out;
}

} // namespace

namespace {

// Runs kestrelix-cli with standard output on a file that takes nothing.
struct FullRun {
    // Stays -1 if the process cannot be started, and is also -1 if a signal ends it, so neither
    // can pass for a real exit code.
    int exitCode = -1;
    std::string err;
};
// Starts the tool directly with posix_spawn because standard output must be /dev/full, a Linux
// device on which each write fails as on a full disk. Standard error goes to errFile, which is
// read back once the process has ended.
FullRun runIntoFullDisk(const std::vector<std::string>& args, const std::string& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Owns the argument texts, with the program path first as argv[0]. It must be complete before
    // the pointers below are taken, since a vector that grows moves its strings and would leave
    // those pointers dangling.
    std::vector<std::string> strings = {KX_CLI_PATH};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    FullRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, KX_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << KX_CLI_PATH;
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting first ensures that the tool has finished writing its messages before errFile is
    // read.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

// A help text that could not be written is no success: a script that
// saves it must hear of the full disk.
TEST_F(ConventionsCli, HelpThatCannotBeWrittenIsAnError) {
    // The last entry is an empty argument list, where the tool prints its usage. That case ends
    // with 2 in any event, so there the message is what shows that the failed write was noticed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"asm", "--help"}, {"--version"}, {}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const FullRun run = runIntoFullDisk(args, path("err.txt"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
    }
}

} // namespace
