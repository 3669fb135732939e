#include "cli_runner.h"
#include "text/cp1252.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

class Cli : public kxtest::CliTest {};

// Line `n` of the German language file beside the tool, as UTF-8.
std::string shippedGermanLine(int n) {
    std::ifstream in(std::filesystem::path(KX_CLI_PATH).parent_path() / "Deutsch.lng", std::ios::binary);
    std::string line;
    // The loop has no body because getline overwrites line on each pass, which leaves line n in it
    // after n passes. If the file cannot be opened, line stays empty; the ASSERT_FALSE in
    // AssemblerErrorsGoToStandardError catches that before an empty description is compared.
    for (int i = 1; i <= n && std::getline(in, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return kx::cp1252ToUtf8(line);
}

// Assembles to five bytes: LIA 5 gives 2 5 at 16384, RTN gives 55 at 16386, and the DB line gives
// 1 2 at 16387 and 16388.
const std::string kProgram = "ORG 16384\r\nSTART: LIA 5\r\nRTN\r\nTAB: DB 1 2\r\n";

TEST_F(Cli, HelpAndVersion) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("asm [--format dec|hex|bin|basic|report]"), std::string::npos);
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // version number open.
    EXPECT_EQ(version.out.rfind("kestrelix-cli ", 0), 0u);
}

TEST_F(Cli, EachFormat) {
    const std::string source = file("prog.asm", kProgram);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The same five bytes in each notation, so 55 shows up as 37 in hex. Without --format the
    // result equals dec. The cases also vary how the option is given: as two arguments, with an
    // equals sign, and behind the source file. The BASIC loop ends at 16384 + 5 - 1 = 16388.
    const std::vector<Case> cases = {
        {{"asm", source}, "2\r\n5\r\n55\r\n1\r\n2\r\n"},
        {{"asm", "--format", "dec", source}, "2\r\n5\r\n55\r\n1\r\n2\r\n"},
        {{"asm", "--format=hex", source}, "02\r\n05\r\n37\r\n01\r\n02\r\n"},
        {{"asm", "--format", "bin", source}, std::string("\x02\x05\x37\x01\x02", 5)},
        {{"asm", source, "--format", "basic"},
         "10 FOR X=16384 TO 16388: READ Y: POKE X,Y: NEXT X: END\r\n20 DATA 2,5,55,1,2\r\n"},
        {{"asm", "--format", "report", source},
         "START EQU 16384\r\nTAB   EQU 16387\r\n\r\n> 16384: 2 5 \tSTART: LIA 5\r\n"
         "C 16386: 55  \tRTN\r\nD 16387: 1 2 \tTAB: DB 1 2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(Cli, ReadsStandardInputAndWritesAFile) {
    const std::string out = (dir_ / "prog.bin").string();
    // The source mixes LF, a lone CR and a last line without an end, all in lower case. It must
    // still give the three bytes of LIA 5 and RTN.
    const CliRun run = runCli({"asm", "--format", "bin", "-o", out, "-"}, "org 100\nlia 5\rrtn");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(slurp(out), std::string("\x02\x05\x37", 3));
}

TEST_F(Cli, AssemblerErrorsGoToStandardError) {
    const std::string out = file("old.txt", "old content");
    const CliRun run = runCli({"asm", "-o", out, "-"}, "ORG 100\r\n\tlia  300 ; big\r\n");
    EXPECT_EQ(run.exitCode, 1);
    // The German language file beside the tool describes the error.
    ASSERT_FALSE(shippedGermanLine(236).empty());
    // The message quotes the line with its blanks tidied: the tab becomes one space, which follows
    // the space after the colon, and the two spaces before 300 become one.
    EXPECT_EQ(run.err, "Error 11 in line 1:  lia 300 ; big - " + shippedGermanLine(236) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(slurp(out), "old content") << "a failed run must not touch the output";

    const CliRun empty = runCli({"asm", "-"}, "; nothing\r\n");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "No code to generate - " + shippedGermanLine(231) + "\n");

    // Source text reaches the terminal as UTF-8.
    const CliRun umlaut = runCli({"asm", "-"}, "ORG 100\r\nLIA 300 ; gr\xf6\xdf" "er\r\n");
    // F6 and DF are the Windows-1252 bytes of the two letters. The input literal is split before
    // "er" because the e would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(umlaut.err.rfind("Error 11 in line 1: LIA 300 ; gr\u00f6\u00dfer - ", 0), 0u) << umlaut.err;
}

TEST_F(Cli, LanguageFileAddsTheDescription) {
    std::string language;
    for (int n = 1; n <= 236; ++n) {
        language += n >= 225 ? "Description of error " + std::to_string(n - 225) : "Line " + std::to_string(n);
        language += "\r\n";
    }
    const std::string lng = file("Test.lng", language);
    const CliRun run = runCli({"asm", "--lang", lng, "-"}, "ORG 100\r\nLIA 300\r\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error 11 in line 1: LIA 300 - Description of error 11\n");

    const CliRun noCode = runCli({"asm", "--lang", lng, "-"}, "");
    EXPECT_EQ(noCode.err, "No code to generate - Description of error 6\n");

    // A language file that is too short costs only the description: the assembler error is still
    // reported. The line end right after LIA 300 in the last check shows that nothing was
    // appended.
    const std::string broken = file("Broken.lng", "only one line\r\n");
    const CliRun incomplete = runCli({"asm", "--lang", broken, "-"}, "ORG 100\r\nLIA 300\r\n");
    EXPECT_EQ(incomplete.exitCode, 1);
    EXPECT_NE(incomplete.err.find("Broken.lng is incomplete"), std::string::npos);
    EXPECT_NE(incomplete.err.find("Error 11 in line 1: LIA 300\n"), std::string::npos);
}

TEST_F(Cli, CapacityErrorsNameTheLimit) {
    std::string source = "ORG 100\r\n";
    for (int i = 0; i < 8194; ++i) {
        source += "S" + std::to_string(i) + ": RTN\r\n";
    }
    const CliRun run = runCli({"asm", "-"}, source);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Error 12 in line 8194: S8193: RTN - Too many symbols", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("8193"), std::string::npos);
}

TEST_F(Cli, UsageAndFileProblemsExitWithTwo) {
    const std::string source = file("prog.asm", kProgram);
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {{}, "Usage"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"asm"}, "no source file"},
        {{"asm", source, source}, "more than one source file"},
        {{"asm", "--format", "octal", source}, "unknown format 'octal'"},
        {{"asm", "--bogus", source}, "unknown option --bogus"},
        {{"asm", source, "-o"}, "-o needs a value"},
        {{"asm", (dir_ / "missing.asm").string()}, "cannot read " + (dir_ / "missing.asm").string()},
        {{"asm", dir_.string()}, "cannot read " + dir_.string()},
        {{"asm", "-o", (dir_ / "no" / "such" / "out.txt").string(), source},
         "cannot write " + (dir_ / "no" / "such" / "out.txt").string()},
        {{"asm", "--format", "bin", "-o", (dir_ / "no" / "out.bin").string(), source},
         "cannot write " + (dir_ / "no" / "out.bin").string()},
        {{"asm", "--lang", (dir_ / "none.lng").string(), source}, "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        // Both streams are searched together, so a case does not fix which of them carries the
        // text.
        EXPECT_NE((run.out + run.err).find(c.mentions), std::string::npos) << run.out << run.err;
    }
}

TEST_F(Cli, HighlightPrintsTheDrawnRuns) {
    // Expected rows hold first and last offset, both inclusive, then colour and a bold flag.
    // Offsets run through the whole file and count CR and LF: the first line takes 0 to 16, X is
    // at 17, and LP at 20 to 21.
    const std::string source = file("h.asm", "ORG 100 ; start\r\nX: LP 5\r\n\tDS \"Hi\"\r\n");
    const CliRun runs = runCli({"highlight", source});
    EXPECT_EQ(runs.exitCode, 0) << runs.err;
    // Directives blue and bold, the comment green, LP a bold keyword, the
    // string red; the tab before DS is never drawn.
    EXPECT_EQ(runs.out, "0\t2\t#0000FF\t1\n8\t14\t#008000\t0\n20\t21\t#000000\t1\n"
                        "27\t28\t#0000FF\t1\n30\t33\t#FF0000\t0\n");

    // BASIC mode keeps strings and drops the assembler's colours.
    const CliRun basic = runCli({"highlight", "--basic", source});
    EXPECT_EQ(basic.out, "30\t33\t#FF0000\t0\n");

    const CliRun html = runCli({"highlight", "--html", source});
    EXPECT_EQ(html.exitCode, 0);
    EXPECT_NE(html.out.find("<span style=\"color:#008000\">; start</span>"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("<span style=\"color:#FF0000\">&quot;Hi&quot;</span>"), std::string::npos);
    // The source has CRLF line ends, but the HTML must not carry the CR over.
    EXPECT_EQ(html.out.find('\r'), std::string::npos);

    EXPECT_EQ(runCli({"highlight"}).exitCode, 2);
}

TEST_F(Cli, HighlightColoursTheMnemonicsOfTheModelsList) {
    const std::string source = file("m.asm", "RTN\r\n");
    EXPECT_EQ(runCli({"highlight", source}).out, "0\t2\t#000000\t1\n");
    // The PC-E500 has its own list: RTN is no mnemonic of its processor, RETF is.
    EXPECT_EQ(runCli({"highlight", "--model", "E500", source}).out, "");
    EXPECT_EQ(runCli({"highlight", "--model", "E500", file("e.asm", "RETF\r\n")}).out, "0\t3\t#000000\t1\n");
    // Without a list mnemonics stay plain, and the tool says why.
    const CliRun run = runCli({"highlight", "--data", dir_.string(), source});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no mnemonic list"), std::string::npos) << run.err;
}

TEST_F(Cli, SurvivesHostileInput) {
    std::string binary;
    for (int i = 0; i < 200000; ++i) {
        // 7919 is odd, so each run of 256 steps yields every byte value once, NUL and control
        // characters included. The largest product, 199999 * 7919, still fits a 32-bit int.
        binary.push_back(static_cast<char>((i * 7919) % 256));
    }
    const CliRun garbage = runCli({"asm", "-"}, binary);
    // Whether such input assembles is left open; the run must end with one of the two ordinary
    // results of asm.
    EXPECT_TRUE(garbage.exitCode == 0 || garbage.exitCode == 1) << garbage.exitCode;

    // Nesting this deep has to come back as an ordinary error, not end the process by exhausting
    // the stack.
    const std::string nested = "ORG 100\r\nLIA " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\r\n";
    const CliRun deep = runCli({"asm", "-"}, nested);
    EXPECT_EQ(deep.exitCode, 1);
    EXPECT_EQ(deep.err.rfind("Error 7 in line 1:", 0), 0u);

    const std::string longLine = "ORG 100\r\nDB " + std::string(1000000, '1') + "\r\n";
    const CliRun huge = runCli({"asm", "-"}, longLine);
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_EQ(huge.err.rfind("Error 2 in line 1:", 0), 0u);
}

} // namespace
