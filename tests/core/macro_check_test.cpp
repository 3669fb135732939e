/*
 * Runs small macro records through checkMacro and compares the outcome and detail of each finding
 * with what the SIM line and the code should give. The records are built in memory by one helper,
 * and a table holds the cases that give a single finding. Two further tests cover records whose
 * code fields differ and findings collected from a whole library text. The group name passed in,
 * or read from the tree, decides which pocket computer the code runs on.
 */
#include "macros/macro_check.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace kx {
namespace {

using Outcome = MacroCheckFinding::Outcome;

// An empty code1 repeats code in the second field, and two equal fields give one finding. A
// different code1 gives one finding per field. codeB stays empty here, so a test that needs it
// sets it afterwards.
MacroRecord macro(std::string description, std::string code, std::string code1 = {}) {
    MacroRecord record;
    record.description = std::move(description);
    record.kind = "0";
    record.codeA = {code, code1.empty() ? code : code1};
    return record;
}

TEST(MacroCheck, OutcomesFollowWhatTheRunDoesAgainstTheDescription) {
    struct Case {
        const char* name;
        MacroRecord record;
        const char* group;
        Outcome outcome;
        const char* detailPiece;
    };
    // The first two cases share their code: with LII 4, FILD writes five bytes, &2800 to &2804.
    // Naming all five passes, while naming only &2800-&2802 leaves &2803-&2804 to be reported as
    // written outside.
    const std::array cases{
        Case{"fill of the first display bytes, named",
             macro("Fills.\r\nSIM: A=&FF W=&2800-&2804", "LIDP &2800\r\nLII 4\r\nFILD"), "PC-1360",
             Outcome::Passed, "returned to the caller"},
        Case{"the same fill, writes not named",
             macro("Fills.\r\nSIM: A=&FF W=&2800-&2802", "LIDP &2800\r\nLII 4\r\nFILD"), "PC-1360",
             Outcome::WroteOutside, "&2803-&2804"},
        Case{"inputs from the SIM line reach the code",
             macro("SIM: (&8100)=7 X=&80FF W=&8101", "IXL\r\nIY\r\nINCA\r\nLIDP &8101\r\nSTD"),
             "PC-1360", Outcome::Passed, ""},
        Case{"a modelled ROM routine runs", macro("Display on.", "CALL &13C8"), "PC-1360",
             Outcome::Passed, ""},
        Case{"an unmodelled ROM call not named", macro("To X.", "CALL &088A"), "PC-1360",
             Outcome::UnmodelledRom, "&088A"},
        Case{"an unmodelled ROM call named", macro("To X.\r\nSIM: ROM=&088A", "CALL &088A"),
             "PC-1360", Outcome::PassedUpToRom, "&088A"},
        Case{"endless loop", macro("Loops.", "$JR\r\nHERE: JRM HERE"), "PC-1360",
             Outcome::NotReturned, "step limit"},
        Case{"assembler error names the code line", macro("Bad.", "LIA 5\r\nLIA 300"), "PC-1360",
             Outcome::NotAssembled, "code line 2: LIA 300"},
        Case{"the group picks the model", macro("Off.", "CALL &04B4"), "PC-1403", Outcome::Passed,
             ""},
        Case{"MODEL= overrides the group", macro("SIM: MODEL=1360", "CALL &04B4"), "PC-1403",
             Outcome::UnmodelledRom, "&04B4"},
        Case{"an unreadable SIM word", macro("SIM: A=300", "RTN"), "PC-1360", Outcome::BadCheckLine,
             "A=300"},
        Case{"input outside RAM", macro("SIM: (&1000)=1", "RTN"), "PC-1360", Outcome::BadCheckLine,
             "&1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto findings = checkMacro(c.record, c.group);
        // The checks below index element 0, so a wrong count has to end the test here.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].outcome, c.outcome) << findings[0].detail;
        // An empty detailPiece is found at position 0 of any text, so those cases check the
        // outcome alone.
        EXPECT_NE(findings[0].detail.find(c.detailPiece), std::string::npos) << findings[0].detail;
    }
}

TEST(MacroCheck, EachDifferentCodeFieldIsRunAndNamed) {
    MacroRecord record = macro("Two versions.", "LIA 1", "LIDP &1000\r\nSTD");
    record.kind = "1";
    // The second B field is empty and gives no finding, so three are expected instead of four.
    record.codeB = {"RTN", ""};
    const auto findings = checkMacro(record, "PC-1360");
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].field, "A0");
    EXPECT_EQ(findings[0].outcome, Outcome::Passed);
    EXPECT_EQ(findings[1].field, "A1");
    EXPECT_EQ(findings[1].outcome, Outcome::NotReturned); // a write into the CPU ROM
    EXPECT_EQ(findings[2].field, "B0");
    EXPECT_TRUE(findings[1].failed());

    // Both fields hold the same text here, so they share one finding that names them together.
    const auto same = checkMacro(macro("Same.", "LIA 1"), "PC-1360");
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].field, "A0, A1");
}

TEST(MacroCheck, LibraryFindingsCarryTheEntryPath) {
    // &04B4 is unmodelled on the PC-1360 in the table above, so its pass here shows that the top
    // entry of the tree is used as the group.
    const LibraryReadResult read = readMacroLibrary(
        "PC-1360\r\n\tAnzeige\r\n\t\tEin|Schaltet ein.||0|CALL &13C8|CALL &13C8|||\r\n"
        "PC-1403\r\n\tAus|Aus.||0|CALL &04B4|CALL &04B4|||\r\n");
    const auto findings = checkMacroLibrary(read.library);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].path, "PC-1360/Anzeige/Ein");
    EXPECT_EQ(findings[1].path, "PC-1403/Aus");
    EXPECT_FALSE(findings[0].finding.failed());
    EXPECT_FALSE(findings[1].finding.failed());
}

} // namespace
} // namespace kx
