// kestrelix-link without a transfer: help, usage errors, the OPEN text, the
// port list, and the settings that come from the IDE's settings file.

#include "link_runner.h"

#include <array>

namespace {

using kxtest::LinkCliTest;

// Runs kestrelix-link commands in a fixture that adds nothing to LinkCliTest, then checks the exit
// code, standard output and standard error of each. The helpers run, file, path, settingsFile and
// slurp are inherited, as is pty_, a pseudo-terminal standing in for the serial port. Tests that
// name a port send to pty_.device() and read back with pty_.readAvailable() what went over the
// line, which must be nothing after a refusal. Tests of the settings use open-text, because its
// one printed line shows the values in force without opening a port.
class LinkCli : public LinkCliTest {};

// True if the text holds a byte a terminal could act on: 0x00 to 0x1F except newline and tab, or
// 0x7F. A carriage return counts as raw too.
bool hasRawControl(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be -61 and pass for a control character
        // below 0x20; as unsigned it is 195, so UTF-8 text is not reported.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

TEST_F(LinkCli, HelpUsageAndVersion) {
    // A call without arguments is a usage error by its exit code, yet its help goes to standard
    // output, unlike the refusals in UsageErrors, which leave that empty.
    const auto alone = run({});
    EXPECT_EQ(alone->exitCode(), 2);
    EXPECT_NE(alone->out().find("kestrelix-link send [LINK OPTIONS]"), std::string::npos);
    EXPECT_NE(alone->out().find("kestrelix-link receive [LINK OPTIONS]"), std::string::npos);

    const auto help = run({"--help"});
    EXPECT_EQ(help->exitCode(), 0);
    EXPECT_NE(help->out().find("--stall-timeout SECONDS"), std::string::npos);
    EXPECT_NE(help->out().find("Exit status"), std::string::npos);

    const auto version = run({"--version"});
    EXPECT_EQ(version->exitCode(), 0);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // version after the name is left open.
    EXPECT_EQ(version->out().rfind("kestrelix-link ", 0), 0u);

    struct Case {
        std::vector<std::string> args;
        std::string shows;
        // An option of a different command, which shows that each help text is limited to its own
        // command.
        std::string notShown;
    };
    // The second row puts -h last, after a port and a file that the test does not create: help
    // still wins, with exit 0 and nothing on standard error.
    const std::array<Case, 5> cases = {{
        {{"send", "--help"}, "Usage: kestrelix-link send [", "--idle"},
        {{"send", "--port", "/dev/x", "prog.txt", "-h"}, "--stall-timeout", "--idle"},
        {{"receive", "--help"}, "Usage: kestrelix-link receive [", "--stall-timeout"},
        {{"open-text", "--help"}, "Usage: kestrelix-link open-text", "--idle"},
        {{"ports", "--help"}, "Usage: kestrelix-link ports", "--line-end"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto shown = run(c.args);
        EXPECT_EQ(shown->exitCode(), 0) << shown->err();
        EXPECT_NE(shown->out().find(c.shows), std::string::npos) << shown->out();
        EXPECT_EQ(shown->out().find(c.notShown), std::string::npos) << shown->out();
        EXPECT_EQ(shown->err(), "");
    }
    // The idle clock's start is a promise to scripts.
    EXPECT_NE(run({"receive", "--help"})->out().find("the clock starts"), std::string::npos);
}

TEST_F(LinkCli, OpenTextFromTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::array<Case, 7> cases = {{
        {{}, "OPEN \"1200,N,8,1,A,C,&1A\"\n"},
        {{"--line-end", "I"}, "OPEN \"1200,N,8,1,A,,&1A\"\n"},
        {{"--line-end", "L", "--end-code", "&0D"}, "OPEN \"1200,N,8,1,A,L,&0D\"\n"},
        {{"--baud", "9600", "--parity", "E", "--data-bits", "7", "--stop-bits", "2", "--line-end",
          "F"},
         "OPEN \"9600,E,7,2,A,F,&1A\"\n"},
        {{"--parity=o", "--line-end=c"}, "OPEN \"1200,O,8,1,A,C,&1A\"\n"},
        {{"--baud", "4800", "--end-code", "26"}, "OPEN \"4800,N,8,1,A,C,26\"\n"},
        // The port does not show in the statement and is not opened.
        {{"--port", "/dev/kestrelix-no-such-port", "--no-cts"}, "OPEN \"1200,N,8,1,A,C,&1A\"\n"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"open-text"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto shown = run(args);
        EXPECT_EQ(shown->exitCode(), 0) << shown->err();
        EXPECT_EQ(shown->out(), c.expected);
        EXPECT_EQ(shown->err(), "");
    }
}

TEST_F(LinkCli, SettingsComeFromTheIdeSettingsFile) {
    // Each value that open-text prints differs from the default (4800 for 1200, 7 for 8, E for N,
    // 2 for 1, L for C, &1B for &1A), so a key that was not read would show in the next
    // comparison.
    settingsFile("[Kestrelix]\r\nComport=2\r\nBaudrate=4800\r\nDatenbits=7\r\nParity=E\r\n"
                 "Stoppbits=2\r\nCrtyp=L\r\nEndcode=&1B\r\nAutoendcode=1\r\nCTS=0\r\n");
    const auto fromFile = run({"open-text"});
    EXPECT_EQ(fromFile->exitCode(), 0) << fromFile->err();
    EXPECT_EQ(fromFile->out(), "OPEN \"4800,E,7,2,A,L,&1B\"\n");

    // Options replace single fields, not the whole set: rate and line end change, while E, 7, 2
    // and &1B still come from the file.
    const auto overridden = run({"open-text", "--baud", "300", "--line-end", "F"});
    EXPECT_EQ(overridden->out(), "OPEN \"300,E,7,2,A,F,&1B\"\n");

    // The end code is appended as the file says, and --no-append-end-code
    // takes it back. A pseudo-terminal knows only eight data bits without
    // parity.
    const std::string text = file("prog.txt", "10 END");
    const auto appended =
        run({"send", "--port", pty_.device(), "--data-bits", "8", "--parity", "N", text});
    EXPECT_EQ(appended->exitCode(), 0) << appended->err();
    // The end code &1B arrives as the single byte 0x1B after the six bytes of the text. This read
    // also empties the line, so the comparison after the second send sees that transfer alone.
    EXPECT_EQ(pty_.readAvailable(), "10 END\x1b");
    const auto plain = run({"send", "--port", pty_.device(), "--data-bits", "8", "--parity", "N",
                            "--no-append-end-code", text});
    EXPECT_EQ(plain->exitCode(), 0) << plain->err();
    EXPECT_EQ(pty_.readAvailable(), "10 END");
}

TEST_F(LinkCli, RatesAndEndCodesTheLinkCannotUseAreRefusedWithTheirRange) {
    struct Case {
        std::vector<std::string> args;
        std::string message; // empty: taken
    };
    // The common start of the refusals, searched for as a substring; two rows add the rest of the
    // sentence to check that the rejected value is quoted back.
    const std::string baudRange =
        "--baud takes a whole number of bits per second from 50 to 115200";
    const std::string endCodeRange = "--end-code takes a byte &00 to &FF";
    // Both limits are inclusive: 50 and 115200 are taken, 49 and 115201 are not. 2147483648 is one
    // more than a signed 32-bit integer holds, and "1200 " shows that the whole argument must be a
    // number. &100 is 256, one past the largest byte.
    const std::array<Case, 13> cases = {{
        {{"--baud", "50"}, ""},
        {{"--baud", "2400"}, ""},
        {{"--baud", "115200"}, ""},
        {{"--baud", "49"}, baudRange + ", such as 1200 or 9600, not '49'"},
        {{"--baud", "5"}, baudRange},
        {{"--baud", "115201"}, baudRange},
        {{"--baud", "2147483648"}, baudRange},
        {{"--baud", "abc-5"}, baudRange + ", such as 1200 or 9600, not 'abc-5'"},
        {{"--baud", "1200 "}, baudRange},
        {{"--end-code", "&FF"}, ""},
        {{"--end-code", "ZZ"}, endCodeRange},
        {{"--end-code", "&ZZ"}, endCodeRange},
        {{"--end-code", "&100"}, endCodeRange},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"open-text"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto shown = run(args);
        if (c.message.empty()) {
            EXPECT_EQ(shown->exitCode(), 0) << shown->err();
            // args[1] is the value given, so an accepted rate or end code must reappear in the
            // statement as typed.
            EXPECT_NE(shown->out().find(c.args[1]), std::string::npos) << shown->out();
            continue;
        }
        EXPECT_EQ(shown->exitCode(), 2);
        EXPECT_EQ(shown->out(), "");
        EXPECT_NE(shown->err().find(c.message), std::string::npos) << shown->err();
    }
    // The help must state the same limits as the refusals, so a changed range has to be changed in
    // both.
    const auto help = run({"--help"});
    EXPECT_NE(help->out().find("a whole number 50 to 115200"), std::string::npos);
    EXPECT_NE(help->out().find("a byte &00 to &FF"), std::string::npos);
}

TEST_F(LinkCli, UsageErrors) {
    const std::string text = file("prog.txt", "10 END\r\n");
    const std::string port = pty_.device();
    // The text file and port are usable, so each refusal is due to the arguments. Some rows fail
    // on form alone: &1a in lower case, "1." without decimals, a bare 5 as port. Others combine
    // valid parts: --cts with --no-cts, --baud given twice, or the port itself as the output file.
    const std::array<std::vector<std::string>, 22> cases = {{
        {"send", "--port", port, "--bogus", text},
        {"send", "--port", port, "--baud", "12a", text},
        {"send", "--port", port, "--baud", "0", text},
        {"send", "--port", port, "--data-bits", "9", text},
        {"send", "--port", port, "--parity", "X", text},
        {"send", "--port", port, "--stop-bits", "3", text},
        {"send", "--port", port, "--line-end", "Q", text},
        {"send", "--port", port, "--end-code", "&1a", text},
        {"send", "--port", port, "--end-code", "255", text},
        {"send", "--port", port},
        {"send", "--port", port, text, text},
        {"send", "--port", "5", text},
        {"send", "--port", "", text},
        {"send", "--port", port, "--stall-timeout", "0", text},
        {"send", "--port", port, "--stall-timeout", "ten", text},
        {"send", "--port", port, "--cts", "--no-cts", text},
        {"send", "--port", port, "--baud", "1200", "--baud", "9600", text},
        {"receive", "--port", port, "--line-end", "E", "--idle", "1"},
        {"receive", "--port", port, "--idle", "1.", "-o", path("out.txt")},
        {"receive", "--port", port, "--idle", "1", path("out.txt")},
        {"receive", "--port", port, "--idle", "1", "-o", port},
        {"open-text", "extra"},
    }};
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto refused = run(args);
        EXPECT_EQ(refused->exitCode(), 2) << refused->err();
        EXPECT_EQ(refused->err().rfind("kestrelix-link: ", 0), 0u) << refused->err();
        // The usage line must be that of the command called, which is the first argument of each
        // row.
        EXPECT_NE(refused->err().find("usage: kestrelix-link " + args.front()), std::string::npos)
            << refused->err();
        EXPECT_EQ(refused->out(), "");
    }
    // Nothing went over the line and nothing was created.
    EXPECT_EQ(pty_.readAvailable(), "");
    // Two receive rows name this file, so it would exist if output were created before the
    // arguments had been checked.
    EXPECT_FALSE(std::filesystem::exists(path("out.txt")));

    // Kept out of the table because its loop expects a usage line for the command named, and
    // transmit is not a command.
    const auto unknown = run({"transmit", text});
    EXPECT_EQ(unknown->exitCode(), 2);
    EXPECT_NE(unknown->err().find("unknown command 'transmit'"), std::string::npos);
}

TEST_F(LinkCli, MissingPortDeviceIsNamed) {
    const std::string text = file("prog.txt", "10 END\r\n");
    const auto send = run({"send", "--port", "/dev/kestrelix-no-such-port", text});
    // A well-formed call that fails on the device gives 1; 2 is kept for wrong usage, so scripts
    // can tell them apart.
    EXPECT_EQ(send->exitCode(), 1);
    EXPECT_EQ(send->err(), "kestrelix-link: cannot open /dev/kestrelix-no-such-port: no such "
                           "device (is the cable plugged in?)\n");

    // A reception that cannot start leaves an old file as it was.
    const std::string old = file("old.txt", "old content");
    const auto receive =
        run({"receive", "--port", "/dev/kestrelix-no-such-port", "--idle", "1", "-o", old});
    EXPECT_EQ(receive->exitCode(), 1);
    EXPECT_NE(receive->err().find("/dev/kestrelix-no-such-port"), std::string::npos);
    // Holds only if the output file is not truncated before the port has been opened.
    EXPECT_EQ(slurp(old), "old content");
}

TEST_F(LinkCli, NamesAreShownEscaped) {
    // ESC [2J clears a terminal's screen, so printing the name raw would wipe the message; it must
    // appear as the visible characters \x1b instead.
    const auto send = run({"send", "--port", "/dev/\x1b[2Jtty", file("p.txt", "1")});
    EXPECT_EQ(send->exitCode(), 1);
    EXPECT_FALSE(hasRawControl(send->err())) << send->err();
    EXPECT_NE(send->err().find("\\x1b[2Jtty"), std::string::npos) << send->err();

    // Here the port is good and the input file is missing, so the escaping is checked for file
    // names as well, with the bell character 0x07.
    const auto missing = run({"send", "--port", pty_.device(), path("no\x07such.txt")});
    EXPECT_EQ(missing->exitCode(), 1);
    EXPECT_FALSE(hasRawControl(missing->err())) << missing->err();
}

TEST_F(LinkCli, InputLargerThanAProgramIsRefused) {
    // 8u << 20 is 8388608, so this file is one byte over the limit, the smallest size that is
    // refused.
    const std::string big = file("big.txt", std::string((8u << 20) + 1, 'A'));
    const auto send = run({"send", "--port", pty_.device(), big});
    EXPECT_EQ(send->exitCode(), 1);
    EXPECT_NE(send->err().find(big), std::string::npos) << send->err();
    EXPECT_NE(send->err().find("larger than 8388608 bytes"), std::string::npos) << send->err();
    // The size is checked before sending: not even the part within the limit goes out.
    EXPECT_EQ(pty_.readAvailable(), "");
}

TEST_F(LinkCli, PortsListsDeviceTabDescription) {
    // The ports found depend on the machine. With none the output is empty, the loop does not run
    // and the test still passes.
    const auto ports = run({"ports"});
    EXPECT_EQ(ports->exitCode(), 0) << ports->err();
    EXPECT_EQ(ports->err(), "");
    std::size_t at = 0;
    while (at < ports->out().size()) {
        const std::size_t end = ports->out().find('\n', at);
        // This must stop the test: with npos, end + 1 would wrap to 0 and the loop would start
        // again from the first line without end.
        ASSERT_NE(end, std::string::npos) << "the last line has no line end";
        const std::string line = ports->out().substr(at, end - at);
        // Exactly one tab lets a script split device from description, so a description must not
        // contain one itself.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << line;
        EXPECT_EQ(line.rfind("/", 0), 0u) << line;
        at = end + 1;
    }
    const auto extra = run({"ports", "all"});
    EXPECT_EQ(extra->exitCode(), 2);
}

} // namespace
