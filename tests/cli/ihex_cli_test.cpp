// Intel HEX through the commands: asm writes it, disasm and sbx encode read
// it by its content, and a bad record stops them with the file and the line.

#include "cli_runner.h"

#include <array>
#include <string>
#include <vector>

namespace {

using kxtest::bytes;
using kxtest::CliRun;
using kxtest::runCli;

// A program whose 3-byte jump lies across the first record boundary (bytes
// 14 to 16) and whose data table fills more than a record.
const std::string kProgram = "; fill a block, then return\r\n"
                             "ORG 16384\r\n"
                             "START: INCA\r\n"
                             "LIDP 30000\r\n"
                             "LII 15\r\n"
                             "LIA 0\r\n"
                             "FILD\r\n"
                             "LIB 4\r\n"
                             "CALL SUB\r\n"
                             "JP START\r\n"
                             "SUB: INCA\r\n"
                             "LIDL 5\r\n"
                             "RTN\r\n"
                             "TAB: DB 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\r\n";

// Takes machine code through Intel HEX and back and compares the results with the same code
// carried by other formats. Most expected values come from the program itself: asm writes one
// source as a decimal list, binary or image, and the Intel HEX path must lead to the same output.
// The formats differ in that Intel HEX carries its own addresses, so a decimal list needs --start
// or --code to match it. kForeign adds what asm output here does not have, a segment record and a
// gap between runs, and the remaining tests cover refused records, the top of memory and the help
// texts.
std::string fixture(const std::string& name) {
    return std::string(KX_DATA_DIR) + "/../tests/core/fixtures/asm/" + name;
}

class IntelHexCli : public kxtest::CliTest {
protected:
    // The command's standard output; it must succeed.
    std::string ok(const std::vector<std::string>& args) const {
        // A failed command is recorded but does not stop the test, since ASSERT works only in
        // functions that return void. Tests that need standard error, or must stop at a failure,
        // call runCli themselves.
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }
};

TEST_F(IntelHexCli, DisassemblyMatchesTheDecimalList) {
    struct Case {
        const char* name;
        std::string source; // a path
        const char* start;  // the source's ORG
    };
    // The array takes its type and length from its elements, which is why each one is written out
    // as Case.
    const std::array cases = {
        Case{"own program", file("fill.asm", kProgram), "16384"},
        Case{"fixture with relative jumps", fixture("relative_loop_and_forward.asm"), "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dec = file("code.dec", ok({"asm", "--format", "dec", c.source}));
        const std::string hex = file("code.hex", ok({"asm", "--format", "ihex", c.source}));

        const CliRun plain = runCli({"disasm", hex});
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        // The source text is the same for both inputs because the load address is not part of it.
        // It is reported on standard error, as the next check shows.
        EXPECT_EQ(plain.out, ok({"disasm", dec}));
        EXPECT_NE(plain.err.find(std::string("ORG ") + c.start), std::string::npos) << plain.err;

        // A listing does depend on the address. The decimal list has none, so --start must supply
        // the value that the Intel HEX file brings along.
        EXPECT_EQ(ok({"disasm", "--listing", hex}),
                  ok({"disasm", "--listing", "--start", c.start, dec}));
    }
}

TEST_F(IntelHexCli, AsmWritesRecordsFromTheOrgAddress) {
    const std::string source = file("fill.asm", kProgram);
    const std::string hex = ok({"asm", "--format", "ihex", source});
    // 38 bytes: two full records and one of six, each line ending like the
    // other text outputs.
    const std::string code = ok({"asm", "--format", "hex", source});
    // The hexadecimal output is joined into one run of digits so that it can be cut at record
    // borders, wherever its own lines end.
    std::string digits;
    for (const char ch : code) {
        if (ch != '\r' && ch != '\n') {
            digits += ch;
        }
    }
    ASSERT_EQ(digits.size(), 76u);
    // Each record starts with its byte count, address and type: 10 is 16 bytes, 4000 is address
    // 16384, and 00 marks data. The address grows by 16 bytes, to 4010 and 4020. Two digits make a
    // byte, so a full record takes 32 digits and the last six bytes take 12.
    const std::string lines[] = {":10400000" + digits.substr(0, 32),
                                 ":10401000" + digits.substr(32, 32),
                                 ":06402000" + digits.substr(64, 12), ":00000001FF"};
    std::size_t at = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_EQ(hex.compare(at, line.size(), line), 0) << hex;
        at += line.size();
        // The text of the end record already includes its checksum FF, so only the data records
        // have two more digits to step over.
        if (line != lines[3]) {
            at += 2; // the checksum, worked out in the core's tests
        }
        ASSERT_EQ(hex.compare(at, 2, "\r\n"), 0) << hex;
        at += 2;
    }
    // Nothing may follow the end record.
    EXPECT_EQ(at, hex.size());
}

TEST_F(IntelHexCli, AsmRefusesCodePastTheTopOfMemory) {
    // Eight bytes from 65530 would reach 65537. The first six fit, up to 65535, yet the whole
    // output is refused and no file is left behind.
    const std::string source = file("top.asm", "ORG 65530\r\nDB 1 2 3 4 5 6 7 8\r\n");
    const std::string out = path("top.hex");
    const CliRun run = runCli({"asm", "--format", "ihex", "-o", out, source});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find("past address 65535"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A file of another tool: lower-case digits, CR LF, an extended segment
// address of 0400h (16384), a gap of eleven bytes between two runs.
const std::string kForeign = ":020000020400f8\r\n"
                             ":050000000205100040a4\r\n"
                             ":020010000207e5\r\n"
                             ":00000001ff\r\n";

TEST_F(IntelHexCli, DisassemblesEachRunOfAForeignFileFromItsAddress) {
    const std::string hex = file("foreign.hex", kForeign);
    // The two runs of kForeign as plain lists: five bytes from 16384 to 16388, and two bytes at
    // 16384 + 16 = 16400.
    const std::string first = file("first.dec", "2\r\n5\r\n16\r\n0\r\n64\r\n");
    const std::string second = file("second.dec", "2\r\n7\r\n");

    // A listing shows an address for its code, so the gap needs no filler and the output is simply
    // the two listings one after the other.
    EXPECT_EQ(ok({"disasm", "--listing", hex}),
              ok({"disasm", "--listing", "--start", "16384", first}) +
                  ok({"disasm", "--listing", "--start", "16400", second}));

    const CliRun plain = runCli({"disasm", hex});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // Source text has no addresses, so the gap must be filled. Without the eleven zeros the second
    // run would move down from 16400 to 16389 when the text is assembled again.
    EXPECT_EQ(plain.out, ok({"disasm", first}) +
                             "; 11 bytes from 16389 to 16399 are not in the file: DB 0 in "
                             "their place\r\n"
                             "DB\t0 0 0 0 0 0 0 0 0 0 0\r\n" +
                             ok({"disasm", second}));

    // Under the ORG it names, the source puts each run back where it was.
    const std::string again = file("again.asm", "ORG 16384\r\n" + plain.out);
    const std::string hexAgain = ok({"asm", "--format", "ihex", again});
    // After this round the gap is ordinary data. The new file is one run of 18 bytes, so the
    // listing now includes the eleven zeros.
    EXPECT_EQ(ok({"disasm", "--listing", file("again.hex", hexAgain)}),
              ok({"disasm", "--listing", "--start", "16384",
                  file("all.dec", "2\r\n5\r\n16\r\n0\r\n64\r\n"
                                  "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
                                  "2\r\n7\r\n")}));
}

TEST_F(IntelHexCli, StartOptionGivesWayToTheFileAddresses) {
    const std::string hex = file("foreign.hex", kForeign);
    // The file says 16384, so a start of 0 contradicts it. The command still succeeds, and the
    // note goes to standard error so that the listing stays unchanged.
    const CliRun run = runCli({"disasm", "--listing", "--start", "0", hex});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ok({"disasm", "--listing", hex}));
    EXPECT_NE(run.err.find("--start is ignored"), std::string::npos) << run.err;
}

TEST_F(IntelHexCli, BadRecordIsRefusedWithFileAndLine) {
    // Line 3 claims checksum E4; its bytes need E5.
    const std::string hex = file("bad.hex", ":020000020400F8\n\n:020010000207E4\n:00000001FF\n");
    // The count promises five data bytes, but only four bytes follow the record type. The last of
    // them is taken as the checksum, which leaves the three that the message reports.
    const std::string cut = file("cut.hex", ":020000020400F8\n:0500000002051000\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string out = path("never.out");
    const std::array cases = {
        Case{{"disasm", hex}, hex + ": line 3: checksum is E4, the record's bytes need E5"},
        Case{{"disasm", "--listing", "-o", out, cut},
             cut + ": line 2: the record is cut short: its count says 5 data bytes, it holds 3"},
        Case{{"sbx", "encode", "-o", out, hex},
             hex + ": line 3: checksum is E4, the record's bytes need E5"},
        Case{{"sbx", "encode", "--code", "100", "-o", out, cut},
             cut + ": line 2: the record is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        // A result of 0 from rfind with position 0 means that the text starts with the message, so
        // nothing may be printed before it.
        EXPECT_EQ(run.err.rfind("kestrelix-cli: " + c.message, 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty());
        // The cases share one output path, and none of them may create it.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// sbx encode makes the machine-code image asm --format sbx makes, from the
// Intel HEX (its address in the file) or from a code list or binary at --code.
TEST_F(IntelHexCli, SbxEncodeOfCodeFilesMatchesTheAssembledImage) {
    const std::string source = file("fill.asm", kProgram);
    const std::string image = path("asm.sbx");
    ok({"asm", "--format", "sbx", "--model", "1350", "-o", image, source});
    const std::string expected = slurp(image);
    // An empty expected image would make the comparisons below pass without proving anything.
    ASSERT_FALSE(expected.empty());

    const std::string hex = file("fill.hex", ok({"asm", "--format", "ihex", source}));
    const std::string dec = file("fill.dec", ok({"asm", "--format", "dec", source}));
    // The binary is taken from standard output, so its bytes have to come through the command and
    // the runner unchanged.
    const std::string bin = file("fill.bin", ok({"asm", "--format", "bin", source}));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // &4000 is hexadecimal for 16384. A --code that agrees with the address in the file must bring
    // no note, which is why standard error has to be empty for all four cases.
    const std::array cases = {
        Case{"Intel HEX", {hex}},
        Case{"Intel HEX, --code the same", {"--code", "&4000", hex}},
        Case{"decimal list", {"--code", "16384", dec}},
        Case{"binary", {"--code", "16384", bin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string made = path("made.sbx");
        std::vector<std::string> args = {"sbx", "encode", "--model", "1350", "-o", made};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = runCli(args);
        // All cases write made.sbx. Stopping here keeps a failed run from being compared with the
        // image that the case before it left.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_EQ(slurp(made), expected);
    }
}

// A recording of an Intel HEX file is the recording of the same code from
// the assembler: same bytes, same load address.
TEST_F(IntelHexCli, WavEncodeOfIntelHexMatchesTheAssembledRecording) {
    const std::string source = file("fill.asm", kProgram);
    const std::string hex = file("fill.hex", ok({"asm", "--format", "ihex", source}));
    const std::string expected = path("asm.wav");
    // --asm makes wav encode assemble the source itself. The Intel HEX file below is passed
    // without it and must lead to the same recording.
    ok({"wav", "encode", "--model", "1350", "--name", "FILL", "--asm", "-o", expected, source});
    const std::string made = path("hex.wav");
    ok({"wav", "encode", "--model", "1350", "--name", "FILL", "-o", made, hex});
    EXPECT_EQ(slurp(made), slurp(expected));

    // --address moves it, as it moves any machine code.
    const std::string moved = path("moved.wav");
    // Here the option wins over the address in the file, 20000 instead of 16384. This differs from
    // --start of disasm and --code of sbx encode, which give way to the file.
    ok({"wav", "encode", "--model", "1350", "--name", "FILL", "--address", "20000", "-o", moved,
        hex});
    EXPECT_NE(ok({"wav", "decode", moved}).find("start address: 20000"), std::string::npos);
}

TEST_F(IntelHexCli, SbxOfAForeignFileDecodesBack) {
    const std::string hex = file("foreign.hex", kForeign);
    const std::string image = path("foreign.sbx");
    // --code 100 contradicts the file, so the file's 16384 is used and the command says so, but
    // still succeeds.
    const CliRun run = runCli({"sbx", "encode", "--code", "100", "-o", image, hex});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("loads at 16384; --code is ignored"), std::string::npos) << run.err;
    // 5 bytes, a gap of 11 and 2 bytes make 18, from 16384 to 16401. An image is one unbroken
    // block, so the gap is stored as zeros and the user is told how many bytes were made up.
    EXPECT_NE(run.err.find("11 of the 18 bytes from 16384 to 16401 are not in it"),
              std::string::npos)
        << run.err;

    std::string list = "2\r\n5\r\n16\r\n0\r\n64\r\n";
    for (int i = 0; i < 11; ++i) {
        list += "0\r\n";
    }
    list += "2\r\n7\r\n";
    EXPECT_EQ(ok({"sbx", "decode", image}), list);
    const std::string source = ok({"sbx", "decode", "--disassemble", image});
    // The image keeps its load address, so the disassembled source must open with the ORG line. It
    // was not given again on the command line.
    EXPECT_EQ(source.rfind("ORG\t16384\r\n", 0), 0u) << source;
}

TEST_F(IntelHexCli, SbxCodeListIsReadStrictly) {
    const std::string list = file("odd.dec", "1\r\n2\r\n\r\n256\r\n");
    const CliRun run = runCli({"sbx", "encode", "--code", "16384", "-o", path("x.sbx"), list});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(list + ":4: '256' is no byte value"), std::string::npos) << run.err;
}

} // namespace

namespace {

// A plain TEST is enough, because asking for help needs no files from the fixture. Help that was
// asked for ends with 0 and goes to standard output. The texts are compared literally, so a change
// of wording in the help has to be made here too.
TEST(IntelHexHelp, EachCommandThatReadsOrWritesItSaysSo) {
    struct Case {
        std::vector<std::string> args;
        const char* text;
    };
    const std::array cases = {
        Case{{"asm", "--help"}, "kestrelix-cli asm --format ihex [-o FILE]"},
        Case{{"disasm", "--help"}, "Intel HEX file (recognised by its ':' records"},
        Case{{"sbx", "encode", "--help"}, "kestrelix-cli sbx encode [--code ADDR]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find(c.text), std::string::npos) << run.out;
    }
}

} // namespace
