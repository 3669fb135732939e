// kestrelix-cli run: programs assembled or loaded, run in the simulated
// machine, and what the command prints and writes about the stop.

#include "../support/png_reader.h"
#include "cli_runner.h"

#include <array>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kxtest::bytes;
using kxtest::CliRun;
using kxtest::runCli;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

const std::string kZeroLine = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";

class RunCli : public kxtest::CliTest {};

// Each wrong use is refused before anything runs: exit 2, nothing on
// standard output, and the message names what is wrong.
TEST_F(RunCli, WrongUsageIsRefusedNamingTheProblem) {
    const std::string source = file("ok.asm", "ORG &8031\nRTN\n");
    const std::string binary = file("ok.bin", bytes({0x37}));
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> parts; // each must be in the message
    };
    const std::vector<Case> cases = {
        {{"run"}, {"no source or binary file given"}},
        {{"run", source, binary}, {"more than one file given"}},
        {{"run", binary}, {"needs --start"}},
        {{"run", "--model", "E500", source}, {"1360, 1350 and 1403", "'E500'"}},
        {{"run", "--model", "1475", source}, {"1360, 1350 and 1403", "'1475'"}},
        {{"run", "--model", "PC-1401", source}, {"'PC-1401'"}},
        {{"run", "--start", "65536", source}, {"--start 65536 is out of range"}},
        {{"run", "--start", "-1", binary}, {"--start -1 is out of range"}},
        {{"run", "--start", "&H10000", binary}, {"--start &H10000 is out of range"}},
        {{"run", "--start", "&H80G0", binary}, {"--start needs a number", "'&H80G0'"}},
        {{"run", "--start", "start", binary}, {"--start needs a number", "'start'"}},
        {{"run", "--max-steps", "0", source}, {"--max-steps 0 is out of range"}},
        {{"run", "--max-steps", "many", source}, {"--max-steps needs a number", "'many'"}},
        {{"run", "--max-steps", "-5", source}, {"--max-steps -5 is out of range"}},
        {{"run", "--break", "70000", source}, {"--break 70000 is out of range"}},
        {{"run", "--break=x", source}, {"--break needs a number", "'x'"}},
        {{"run", source, "--break"}, {"option --break needs a value"}},
        {{"run", "--mem", "&8000", source}, {"--mem needs ADDR:LEN", "'&8000'"}},
        {{"run", "--mem", "&FFF0:17", source}, {"--mem &FFF0:17 runs past &FFFF", "16 bytes"}},
        {{"run", "--mem", "0:65537", source}, {"--mem length 65537 is out of range"}},
        {{"run", "--mem", "1:65536", source}, {"--mem 1:65536 runs past &FFFF"}},
        {{"run", "--mem", "0:0", source}, {"--mem length 0 is out of range"}},
        {{"run", "--mem", "65536:1", source}, {"--mem address 65536 is out of range"}},
        {{"run", "--mem", ":4", source}, {"--mem address needs a number"}},
        {{"run", "--regs", "--regs", source}, {"--regs is given more than once"}},
        {{"run", "--start", "1", "--start", "2", source}, {"--start is given more than once"}},
        {{"run", "--model", "1403", "--lcd", path("d.png"), source},
         {"display of the PC-1403 cannot be drawn"}},
        {{"run", "--lcd", "-", source}, {"--lcd needs a file name"}},
        {{"run", "--lcd", source, source}, {"is the input"}},
        {{"run", "--trace", source}, {"unknown option --trace"}},
        {{"run", "--start", "&8000", dir_.string() + "/folder.bin"}, {"cannot read", "folder"}},
        {{"run", path("missing.asm")}, {"cannot read", "missing.asm"}},
        {{"run", "--lcd", path("no/such/dir/out.png"), source}, {"cannot write", "out.png"}},
    };
    std::filesystem::create_directories(dir_ / "folder.bin");
    for (const Case& c : cases) {
        std::string shownArgs;
        for (const std::string& arg : c.args) {
            shownArgs += arg + " ";
        }
        SCOPED_TRACE(shownArgs);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
        for (const std::string& part : c.parts) {
            EXPECT_TRUE(has(run.err, part)) << run.err;
        }
    }
    EXPECT_EQ(slurp(source), "ORG &8031\nRTN\n");
}

// The registers, the internal RAM and a memory range after a program that
// returns: every value below is worked out from the instructions by hand.
TEST_F(RunCli, ReturningSourcePrintsRegistersRamAndMemory) {
    const std::string source = file("regs.asm", "ORG &8031\n"
                                                "LIA &A5\n"    // 8031
                                                "LIB &3C\n"    // 8033
                                                "LII 7\n"      // 8035
                                                "LIDP &8100\n" // 8037
                                                "STD\n"        // 803A: (8100) <- A5
                                                "LIDP &810F\n" // 803B
                                                "EXAB\n"       // 803E: A = 3C, B = A5
                                                "STD\n"        // 803F: (810F) <- 3C
                                                "LIQ &30\n"    // 8040
                                                "LIP &5B\n"    // 8042
                                                "SC\n"         // 8044: C = 1, Z = 1
                                                "RTN\n");      // 8045
    const CliRun run = runCli({"run", "--regs", "--ram", "--mem", "&8100:17", source});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string expected = "returned to the caller after 12 steps (RTN at &8045)\n"
                           "PC=8045 DP=810F P=5B Q=30 R=5C C=1 Z=1\n"
                           "07 00 3C A5 00 00 00 00 00 00 00 00 00 00 00 00\n";
    for (int line = 0; line < 5; ++line) {
        expected += kZeroLine;
    }
    expected += "A5 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3C\n00\n";
    EXPECT_EQ(run.out, expected);

    // Without the options only the stop is printed; the options keep their order.
    const CliRun plain = runCli({"run", source});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "returned to the caller after 12 steps (RTN at &8045)\n");
    const CliRun memOnly = runCli({"run", "--mem", "0x8100:2", "--regs", source});
    EXPECT_EQ(memOnly.out, "returned to the caller after 12 steps (RTN at &8045)\n"
                           "PC=8045 DP=810F P=5B Q=30 R=5C C=1 Z=1\n"
                           "A5 00\n");
}

// A source runs from its ORG unless --start names another entry.
TEST_F(RunCli, StartChoosesTheEntryOfASource) {
    const std::string source = file("two.asm", "ORG &8031\nLIA 1\nRTN\nLIA 2\nRTN\n");
    struct Case {
        std::vector<std::string> options;
        std::string first;
        std::string accumulator; // internal RAM 02h
    };
    const std::array<Case, 3> cases = {{
        {{}, "returned to the caller after 2 steps (RTN at &8033)", "01"},
        {{"--start", "&8034"}, "returned to the caller after 2 steps (RTN at &8036)", "02"},
        {{"--start", "&H8033"}, "returned to the caller after 1 step (RTN at &8033)", "00"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<std::string> args = {"run", "--ram"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(source);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(firstLine(run.out), c.first);
        const std::string ramStart = "00 00 " + c.accumulator + " 00 00 00 00 00";
        EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, ramStart.size()), ramStart);
    }
}

// A binary is loaded as it is at --start; its name decides, in any case.
TEST_F(RunCli, BinaryLoadsAtStart) {
    // LIA &42, LIDP &8050, STD, RTN
    const std::string code = bytes({0x02, 0x42, 0x10, 0x80, 0x50, 0x52, 0x37});
    struct Case {
        std::string name;
        std::vector<std::string> options;
        int exitCode;
        std::string out;
    };
    const std::array<Case, 3> cases = {{
        {"code.bin",
         {"--start", "&8040", "--mem", "&8040:8"},
         0,
         "returned to the caller after 4 steps (RTN at &8046)\n02 42 10 80 50 52 37 00\n"},
        {"CODE.BIN",
         {"--start", "0x9000", "--mem", "&8050:1"},
         0,
         "returned to the caller after 4 steps (RTN at &9006)\n42\n"},
        // The PC-1350 has its BASIC ROM at &8000: the store there stops the run.
        {"code.Bin",
         {"--model", "PC-1350", "--start", "24832"},
         1,
         "write into ROM at &8050 (instruction at &6105)\n"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file(c.name, code));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// Source on standard input.
TEST_F(RunCli, SourceFromStandardInput) {
    const CliRun run = runCli({"run", "--ram", "-"}, "ORG &8031\nLIB 9\nRTN\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(firstLine(run.out), "returned to the caller after 2 steps (RTN at &8033)");
    EXPECT_TRUE(has(run.out, "\n00 00 00 09 00")) << run.out;
}

// A breakpoint stops before its instruction, except at the very start.
TEST_F(RunCli, BreakpointStopsBeforeItsInstruction) {
    // 8031 LIA 1, 8033 LIA 2, 8035 LIA 3, 8037 RTN
    const std::string source = file("b.asm", "ORG &8031\nLIA 1\nLIA 2\nLIA 3\nRTN\n");
    struct Case {
        std::vector<std::string> breaks;
        int exitCode;
        std::string first;
        std::string registers;
    };
    const std::array<Case, 5> cases = {{
        {{"--break", "&8033"},
         1,
         "breakpoint at &8033 after 1 step",
         "PC=8033 DP=0000 P=00 Q=00 R=5C C=0 Z=0"},
        {{"--break", "&8035", "--break", "&8033"},
         1,
         "breakpoint at &8033 after 1 step",
         "PC=8033 DP=0000 P=00 Q=00 R=5C C=0 Z=0"},
        {{"--break=32821"},
         1,
         "breakpoint at &8035 after 2 steps",
         "PC=8035 DP=0000 P=00 Q=00 R=5C C=0 Z=0"},
        {{"--break", "&8037"},
         1,
         "breakpoint at &8037 after 3 steps",
         "PC=8037 DP=0000 P=00 Q=00 R=5C C=0 Z=0"},
        {{"--break", "&8031"},
         0,
         "returned to the caller after 4 steps (RTN at &8037)",
         "PC=8037 DP=0000 P=00 Q=00 R=5C C=0 Z=0"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<std::string> args = {"run", "--regs"};
        args.insert(args.end(), c.breaks.begin(), c.breaks.end());
        args.push_back(source);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.first + "\n" + c.registers + "\n");
    }
}

TEST_F(RunCli, EndlessLoopMeetsTheStepLimit) {
    const std::string source = file("loop.asm", "ORG &8031\nSPIN: JP SPIN\n");
    const CliRun limited = runCli({"run", "--max-steps", "1000", source});
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_EQ(limited.out, "step limit reached at &8031 after 1000 steps\n");
    const CliRun hex = runCli({"run", "--max-steps", "&10", source});
    EXPECT_EQ(hex.out, "step limit reached at &8031 after 16 steps\n");
    // Without the option the limit is fifty million instructions.
    const CliRun byDefault = runCli({"run", source});
    EXPECT_EQ(byDefault.exitCode, 1);
    EXPECT_EQ(byDefault.out, "step limit reached at &8031 after 50000000 steps\n");
}

// Routines of the absent ROM stop the run and are named; the modelled ones
// return as the machine's would.
TEST_F(RunCli, RomCallsNameTheRoutine) {
    struct Case {
        std::string model;
        std::string source;
        int exitCode;
        std::string first;
    };
    const std::array<Case, 4> cases = {{
        {"1360", "ORG &8031\nLIA 1\nCALL &088A\nRTN\n", 1,
         "call into ROM at &088A (X <- unsigned 16-bit value at 18h/19h), which is not present; "
         "called from &8033"},
        {"1360", "ORG &8031\nCALL &13C4\nRTN\n", 0,
         "returned to the caller after 3 steps (RTN at &8034)"},
        {"1350", "ORG &6100\nJP &DBA8\n", 1,
         "call into ROM at &DBA8 (CLS (J = 1)), which is not present; called from &6100"},
        {"1403", "ORG &E031\nCALL &1234\nRTN\n", 1,
         "call into ROM at &1234, which is not present; called from &E031"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const CliRun run = runCli({"run", "--model", c.model, file("rom.asm", c.source)});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.first + "\n");
    }
}

// Code that cannot go where it is meant to: exit 1 naming the address and
// the area, and no run.
TEST_F(RunCli, CodeOutsideRamIsNotLoaded) {
    struct Case {
        std::string model;
        std::string name;
        std::string content;
        std::string start; // for a binary
        std::string message;
    };
    const std::string rtn = bytes({0x37});
    const std::array<Case, 7> cases = {{
        {"1360", "rom.asm", "ORG &0100\nRTN\n", "",
         "&0100 is in the CPU ROM (&0000-&1FFF), not RAM"},
        {"1360", "bank.bin", rtn, "&4000", "&4000 is in the bank ROM (&4000-&7FFF)"},
        {"1360", "gap.bin", rtn, "&2000", "&2000 is in no memory the PC-1360 has"},
        {"1360", "latch.bin", rtn, "&3400", "&3400 is the ROM bank select register"},
        {"1350", "basic.bin", rtn, "&8000", "&8000 is in the BASIC ROM (&8000-&FFFF)"},
        {"1360", "end.bin", bytes({0x02, 0x01, 0x37}), "&FFFE",
         "the 3 bytes from &FFFE run past &FFFF"},
        // Display RAM takes bytes up to &33FF; the first byte that does not fit is named.
        {"1360", "across.bin", std::string(0x20, '\x37'), "&33F0",
         "&3400 is the ROM bank select register"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run", "--model", c.model};
        if (!c.start.empty()) {
            args.insert(args.end(), {"--start", c.start});
        }
        args.push_back(file(c.name, c.content));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
        EXPECT_TRUE(has(run.err, "nothing was run")) << run.err;
    }
}

TEST_F(RunCli, CodeRunningIntoDisplayRamIsLoadedAndStops) {
    // Display RAM takes bytes but holds no program.
    const CliRun run = runCli({"run", "--start", "&2FFF", file("d.bin", bytes({0x37, 0x37}))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(firstLine(run.out), "execution reached &2FFF (display RAM)")) << run.out;
}

// The display as a picture: dots where the program set display bytes, on
// the PC-1360 and the PC-1350, blank once the program switched it off.
TEST_F(RunCli, LcdPictureShowsTheDisplayBytes) {
    struct Case {
        std::string model;
        std::string source;
        bool off;
    };
    const auto program = [](const std::string& org, const std::string& base,
                            const std::string& bottomRight, bool switchOff) {
        return "ORG " + org + "\nLIDP " + base + "\nLIA &FF\nSTD\nLIDP " + bottomRight +
               "\nLIA &80\nSTD\nLIDP " + base.substr(0, 3) + "40\nLIA &01\nSTD\n" +
               (switchOff ? "CALL &13C4\n" : "") + "RTN\n";
    };
    const std::array<Case, 3> cases = {{
        {"1360", program("&8031", "&2800", "&307B", false), false},
        {"1350", program("&6100", "&7000", "&787B", false), false},
        {"1360", program("&8031", "&2800", "&307B", true), true},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + (c.off ? " off" : " on"));
        const std::string png = path("lcd" + c.model + (c.off ? "off" : "") + ".png");
        const CliRun run =
            runCli({"run", "--model", c.model, "--lcd", png, file("lcd.asm", c.source)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const kxtest::PngPicture picture = kxtest::readPng(slurp(png));
        ASSERT_EQ(picture.error, "");
        ASSERT_EQ(picture.width, 150u);
        ASSERT_EQ(picture.height, 32u);
        const std::uint8_t dark = c.off ? 0xC8 : 0x00;
        for (std::uint32_t y = 0; y < 8; ++y) {
            EXPECT_EQ(picture.at(0, y), dark) << "dot 0," << y; // the first byte, all eight
        }
        EXPECT_EQ(picture.at(0, 8), dark);    // line 2, bit 0
        EXPECT_EQ(picture.at(149, 31), dark); // the last byte's bit 7
        EXPECT_EQ(picture.at(1, 0), 0xC8);    // the next column stays light
        EXPECT_EQ(picture.at(0, 9), 0xC8);    // bit 1 of line 2 is clear
        EXPECT_EQ(picture.at(149, 30), 0xC8); // bit 6 of the last byte is clear
        EXPECT_EQ(picture.at(75, 16), 0xC8);  // nothing set in the middle
        std::size_t darkDots = 0;
        for (const std::uint8_t grey : picture.grey) {
            darkDots += grey == 0 ? 1 : 0;
        }
        EXPECT_EQ(darkDots, c.off ? 0u : 10u);
    }
}

// A picture is written whole even when the run does not return, and a
// failed run of the picture's command leaves an old file as it was.
TEST_F(RunCli, LcdPictureOfAStoppedRunAndAnOldFileKept) {
    const std::string png = file("keep.png", "old bytes");
    const CliRun failed = runCli({"run", "--lcd", png, file("bad.asm", "ORG &8031\nFOO\n")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(slurp(png), "old bytes");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) {
        ++files;
    }
    EXPECT_EQ(files, 2u); // the picture and the source, no temporary file

    const CliRun stopped =
        runCli({"run", "--lcd", png, "--max-steps", "5", file("loop.asm", "ORG &8031\nL: JP L\n")});
    EXPECT_EQ(stopped.exitCode, 1);
    const kxtest::PngPicture picture = kxtest::readPng(slurp(png));
    EXPECT_EQ(picture.error, "");
    EXPECT_EQ(picture.width, 150u);
}

// Inputs that are not what they should be, each with a clear message.
TEST_F(RunCli, HostileInputsAreRefusedClearly) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::string> options;
        int exitCode;
        std::string message;
    };
    const std::array<Case, 6> cases = {{
        {"empty.bin", "", {"--start", "&8031"}, 1, "empty.bin is empty"},
        {"empty.asm", "", {}, 1, "No code to generate"},
        {"huge.bin",
         std::string(70000, '\0'),
         {"--start", "&8031"},
         1,
         "huge.bin is larger than 65536 bytes"},
        // The whole address space fits the size limit, but not from &8000.
        {"full.bin",
         std::string(65536, '\x37'),
         {"--start", "&8000"},
         1,
         "the 65536 bytes from &8000 run past &FFFF"},
        {"image.dat", bytes({0x02, 0x00, 0x37}), {}, 1, "image.dat is not text"},
        {"broken.asm", "ORG &8031\nLIA 1\nFOO\n", {}, 1, "Error 1 in line 2: FOO"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file(c.name, c.content));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
    }
    // The source that does not assemble is named as well.
    const CliRun broken = runCli({"run", file("broken.asm", "ORG &8031\nLIA 1\nFOO\n")});
    EXPECT_TRUE(has(broken.err, "broken.asm does not assemble")) << broken.err;
}

// A file name that looks like an option runs after "--"; text from the
// arguments reaches the terminal escaped.
TEST_F(RunCli, DoubleDashAndEscapedArguments) {
    file("-odd.asm", "ORG &8031\nRTN\n");
    const CliRun odd = runCli({"run", "--", "-odd.asm"}, {}, dir_.string());
    EXPECT_EQ(odd.exitCode, 0) << odd.err;
    EXPECT_EQ(odd.out, "returned to the caller after 1 step (RTN at &8031)\n");

    const std::string hostile = "\x1b]0;owned\x07";
    const std::string source = file("ok.asm", "ORG &8031\nRTN\n");
    const std::array<std::vector<std::string>, 3> cases = {{
        {"run", "--model", hostile, source},
        {"run", "--mem", hostile, source},
        {"run", "--break", hostile, source},
    }};
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[1]);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_TRUE(has(run.err, "\\x1b]0;owned")) << run.err;
    }
}

TEST_F(RunCli, HelpDescribesTheCommand) {
    const CliRun help = runCli({"run", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(has(help.out, "kestrelix-cli run [--model M]")) << help.out;
    EXPECT_TRUE(has(help.out, "no proof")) << help.out;
    const CliRun overall = runCli({"--help"});
    EXPECT_TRUE(has(overall.out, "kestrelix-cli run [--model M]")) << overall.out;
}

} // namespace

namespace {

// CPU time a process has used, in clock ticks (Linux).
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0;
    // utime is the 14th field; the text after ") " begins with the 3rd.
    for (int i = 3; i <= 14 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        }
    }
    return utime;
}

// Ctrl+C in a long run still reports where the program was and the
// registers asked for, then ends as an interrupted program (130).
TEST_F(RunCli, InterruptedRunReportsWhereItStopped) {
    const std::string source = file("forever.asm", "ORG &8031\nJP &8031\n");
    const std::string out = path("report.txt");
    const std::string picture = path("lcd.png");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> strings = {KX_CLI_PATH, "run", "--regs", "--max-steps",
                                        "1000000000000", "--lcd", picture, source};
    std::vector<char*> argv;
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KX_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Interrupt once the program is well into its run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cpuTicks(pid) < 20 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const std::string report = slurp(out);
    EXPECT_TRUE(has(firstLine(report), "paused at &803")) << report;
    EXPECT_TRUE(has(report, "PC=803")) << report;
    EXPECT_FALSE(std::filesystem::exists(picture));
}

} // namespace
