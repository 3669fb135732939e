// kestrelix-cli beep: the music designer's statement for a note on the
// command line.

#include "cli_runner.h"

#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

// The search is case-sensitive and takes `part` anywhere in the text. An empty `part` matches
// every text, so a table row with an empty message would check nothing.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Output is compared whole, including the CR LF ending, because runCli hands back the raw bytes of
// the pipe.
TEST(BeepCli, PrintsTheStatementForANote) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // A higher pitch has a smaller second number (A 2 gives 123, A 3 gives 50), and a larger
    // --length gives a shorter note (4 gives 241, 10.67 gives 91). Ais 1 and F 5 are the ends of
    // the playable range: A 1 and Fis 5, one semitone further out, give the dash.
    const std::vector<Case> cases = {
        {{"beep", "A", "2"}, "BEEP 1,123,61\r\n"},
        {{"beep", "A", "2", "--length", "4"}, "BEEP 1,123,241\r\n"},
        {{"beep", "--length=4", "A", "3"}, "BEEP 1,50,481\r\n"},
        {{"beep", "C", "3", "--bpm", "120", "--length", "4"}, "BEEP 1,100,263\r\n"},
        {{"beep", "A", "2", "--length", "10.67"}, "BEEP 1,123,91\r\n"},
        {{"beep", "Ais", "1"}, "BEEP 1,252,32\r\n"},
        {{"beep", "F", "5"}, "BEEP 1,0,382\r\n"},
        // The longest note BEEP takes at the slowest tempo of the designer.
        {{"beep", "A", "2", "--bpm", "50", "--length", "0.0323"}, "BEEP 1,123,65492\r\n"},
        {{"beep", "cis", "3", "--bpm", "110", "--length", "16"}, "BEEP 1,93,76\r\n"},
        // The note cannot be played: the designer's dash, and no error.
        {{"beep", "A", "1"}, "-\r\n"},
        {{"beep", "Fis", "5"}, "-\r\n"},
        {{"beep", "A", "2", "--length", "1e9"}, "-\r\n"},
    };
    for (const Case& c : cases) {
        // The EXPECT checks let the loop go on after a failure, so the trace is what tells which
        // row failed.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

// Unlike a note that cannot be played, a bad option value exits with 1 and explains itself on
// standard error, yet standard output still carries the dash.
TEST(BeepCli, AnUnusableTempoOrLengthPrintsADashAndFails) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The suggested length is rounded up, so that following it works. A 2 at tempo 1 and length 1
    // would last about 105770; divided by 65535 that is 1.614, and 1.61 would still be too long,
    // hence 1.62.
    const std::vector<Case> cases = {
        {{"beep", "A", "2", "--bpm", "0"}, "tempo must be a whole number"},
        {{"beep", "A", "2", "--bpm", ""}, "tempo must be a whole number"},
        {{"beep", "A", "2", "--bpm", "fast"}, "not 'fast'"},
        {{"beep", "A", "2", "--length", "0"}, "length must be a number above 0"},
        {{"beep", "A", "2", "--length="}, "length must be a number above 0"},
        {{"beep", "A", "2", "--length", "quarter"}, "not 'quarter'"},
        // Longer than BEEP's two-byte duration: the options and the range are named.
        {{"beep", "C", "3", "--length", "0.0001"},
         "--length 0.0001 at --bpm 110 makes the note longer than BEEP plays: its duration "
         "is 1 to 65535, so this note needs a --length of at least 0.02"},
        {{"beep", "A", "2", "--bpm", "1", "--length", "1"}, "--length of at least 1.62"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "-\r\n");
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
    }
}

// Usage errors exit with 2 and leave standard output empty, so a script can tell them from a bad
// tempo or length.
TEST(BeepCli, WrongUsageIsRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // B is refused because the note above Ais is called H here. A repeated option is an error too;
    // neither value wins.
    const std::vector<Case> cases = {
        {{"beep"}, "a note and an octave are needed"},
        {{"beep", "A"}, "a note and an octave are needed"},
        {{"beep", "A", "2", "3"}, "only a note and an octave"},
        {{"beep", "B", "2"}, "unknown note 'B'; the notes are C Cis D Dis E F Fis G Gis A Ais H"},
        {{"beep", "A", "0"}, "the octave is 1 to 5, not '0'"},
        {{"beep", "A", "6"}, "the octave is 1 to 5, not '6'"},
        {{"beep", "A", "22"}, "not '22'"},
        {{"beep", "A", "2", "--tempo", "90"}, "--tempo"},
        {{"beep", "A", "2", "--bpm", "90", "--bpm", "100"}, "--bpm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
        EXPECT_TRUE(has(run.err, "usage: kestrelix-cli beep")) << run.err;
    }
}

// Requested help goes to standard output with a capital "Usage:", while the refusals above print a
// lowercase "usage:" on standard error.
TEST(BeepCli, HelpNamesTheNotesAndTheDefaults) {
    const CliRun run = runCli({"beep", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(has(run.out, "Usage: kestrelix-cli beep [--bpm N] [--length L] NOTE OCTAVE"));
    EXPECT_TRUE(has(run.out, "C Cis D Dis E F Fis G Gis A Ais H"));
    EXPECT_TRUE(has(run.out, "default 110"));
    const CliRun overall = runCli({"--help"});
    EXPECT_TRUE(has(overall.out, "kestrelix-cli beep"));
}

} // namespace
