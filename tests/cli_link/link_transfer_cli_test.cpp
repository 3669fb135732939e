// kestrelix-link moving bytes over a real pseudo-terminal pair: what the
// pocket computer reads when the tool sends, what lands in the file when it
// sends, and how the tool ends when the line stalls, breaks or is
// interrupted.

#include "link_runner.h"

#include <array>
#include <regex>

namespace {

using kxtest::LinkCliTest;
using namespace std::chrono_literals;

class LinkTransfer : public LinkCliTest {
protected:
    // Sends with the master reading; gives what the pocket computer read.
    std::string send(const std::vector<std::string>& options, const std::string& source,
                     const std::string& input = {}, int expectedExit = 0) {
        std::vector<std::string> args = {"send", "--port", pty_.device()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(source);
        auto process = start(args, input);
        std::string read;
        EXPECT_TRUE(process->wait(20s, [&] { read += pty_.readAvailable(); }));
        EXPECT_EQ(process->exitCode(), expectedExit) << process->err();
        EXPECT_EQ(process->err(), "");
        EXPECT_EQ(process->out(), "");
        return read;
    }

    // Starts a reception; the pocket computer's bytes may be written before
    // the tool opens the port (the line keeps them) or while it runs.
    std::unique_ptr<kxtest::LinkProcess> receive(const std::vector<std::string>& options) {
        std::vector<std::string> args = {"receive", "--port", pty_.device()};
        args.insert(args.end(), options.begin(), options.end());
        return start(args);
    }
};

TEST_F(LinkTransfer, SendsAFileUnderEachLineEnd) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::string> options;
        std::string expected;
    };
    const std::array<Case, 7> cases = {{
        {"prog.bas", "10 A\r\n20 B\r\n", {"--line-end", "C"}, "10 A\r20 B\r"},
        {"prog.bas", "10 A\r\n20 B\r\n", {"--line-end", "L"}, "10 A\n20 B\n"},
        {"prog.bas", "10 A\r\n20 B\r\n", {"--line-end", "F"}, "10 A\r\n20 B\r\n"},
        {"prog.bas", "10 A\n20 B\n", {"--line-end", "I"}, "10 A\n20 B\n"},
        {"prog.bas", "10 A\r\n", {"--append-end-code"}, "10 A\r\x1a"},
        {"code.ml", "12 ;x\r\n34", {"--append-end-code"}, "12\r34\x1a"},
        {"CODE.ML", "&10\r\n200 x\r\n", {"--line-end", "F"}, "&10\r\n200\r\n"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + testing::PrintToString(c.options));
        EXPECT_EQ(send(c.options, file(c.name, c.content)), c.expected);
    }
}

TEST_F(LinkTransfer, SendsStandardInputAsTheEditorText) {
    // Standard input knows no .ML rule: every byte goes, line ends converted.
    EXPECT_EQ(send({"--line-end", "C", "--append-end-code"}, "-", "12 ;x\r\n34"), "12 ;x\r34\x1a");
    EXPECT_EQ(send({"--append-end-code"}, "-", ""), "\x1a");
}

TEST_F(LinkTransfer, NoCtsSendsEveryByteWithItsPauses) {
    EXPECT_EQ(send({"--no-cts", "--line-end", "C"}, file("p.bas", "1\r\n2")), "1\r2");
}

// The pocket computer never reads: the line fills, and the tool gives up
// after the stall time-out, saying how far it came.
TEST_F(LinkTransfer, StallEndsTheSendWithTheByteCount) {
    const std::size_t capacity = kxtest::ptyCapacity();
    ASSERT_GT(capacity, 0u);
    const std::string content(capacity + 8192, 'Z');
    const std::string source = file("big.txt", content);
    auto process = start({"send", "--port", pty_.device(), "--stall-timeout", "1", source});
    ASSERT_TRUE(process->wait(30s));
    EXPECT_EQ(process->exitCode(), 1);
    const std::regex message("kestrelix-link: (.*): the pocket computer was not ready for 1 "
                             "second; ([0-9]+) of ([0-9]+) bytes sent\n");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(process->err(), parts, message)) << process->err();
    EXPECT_EQ(parts[1].str(), pty_.device());
    EXPECT_EQ(parts[3].str(), std::to_string(content.size()));
    const std::size_t sent = std::stoul(parts[2].str());
    EXPECT_LT(sent, content.size());
    // Every byte that reached the other end is counted. (A pseudo-terminal
    // does not tell how much of its queue is still on its way, and the stop
    // drops that queue, so the count may be higher than what arrived.)
    const std::string arrived = pty_.readAtLeast(content.size(), 500ms);
    EXPECT_GT(arrived.size(), 0u);
    EXPECT_LE(arrived.size(), sent) << process->err();
    EXPECT_EQ(arrived, std::string(arrived.size(), 'Z'));
}

// A person at a terminal sees the percentage grow in one line; a script
// reading standard error sees nothing (the other tests check that).
TEST_F(LinkTransfer, ProgressLineOnATerminal) {
    kxtest::PtyPair terminal;
    const std::string source = file("prog.bas", "10 PRINT 1\r\n20 END\r\n");
    auto process = start({"send", "--port", pty_.device(), source}, {}, terminal.slaveFd());
    std::string read;
    ASSERT_TRUE(process->wait(20s, [&] { read += pty_.readAvailable(); }));
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(read, "10 PRINT 1\r20 END\r");
    const std::string shown = terminal.readAvailable();
    EXPECT_EQ(shown.rfind("\rsending " + source + ": ", 0), 0u) << shown;
    EXPECT_TRUE(shown.ends_with(": 100%\n")) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;

    pty_.writeMaster("10 END\r");
    auto receiving =
        start({"receive", "--port", pty_.device(), "--idle", "0.5", "-o", path("in.txt")}, {},
              terminal.slaveFd());
    ASSERT_TRUE(receiving->wait());
    EXPECT_EQ(receiving->exitCode(), 0);
    const std::string counted = terminal.readAvailable();
    EXPECT_EQ(counted, "\rreceiving from " + pty_.device() + ": 7 bytes\n");
}

// Ctrl+C during a send drops what waits for the port and says how far the
// send came.
TEST_F(LinkTransfer, InterruptedSendSaysHowFarItCame) {
    const std::string content(kxtest::ptyCapacity() + 8192, 'I');
    auto process = start({"send", "--port", pty_.device(), file("big.txt", content)});
    // The pocket computer reads nothing; the line fills and the send waits.
    ASSERT_TRUE(process->waitFor([&] {
        pollfd fd{pty_.masterFd(), POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }));
    process->signal(SIGINT);
    ASSERT_TRUE(process->wait(10s));
    EXPECT_EQ(process->exitCode(), 1);
    const std::regex message("kestrelix-link: " + pty_.device() +
                             ": the send was interrupted; [0-9]+ of " +
                             std::to_string(content.size()) + " bytes sent\n");
    EXPECT_TRUE(std::regex_match(process->err(), message)) << process->err();
}

TEST_F(LinkTransfer, PortVanishingMidSendIsReported) {
    const std::string content(kxtest::ptyCapacity() + 8192, 'V');
    auto process = start({"send", "--port", pty_.device(), file("big.txt", content)});
    ASSERT_TRUE(process->waitFor([&] {
        pollfd fd{pty_.masterFd(), POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }));
    pty_.closeMaster();
    ASSERT_TRUE(process->wait(10s));
    EXPECT_EQ(process->exitCode(), 1);
    const std::regex message("kestrelix-link: " + pty_.device() +
                             ": the device was removed; [0-9]+ of " +
                             std::to_string(content.size()) + " bytes sent\n");
    EXPECT_TRUE(std::regex_match(process->err(), message)) << process->err();
}

TEST_F(LinkTransfer, ReceivesIntoAFileByTheLineEndTable) {
    struct Case {
        std::string lineEnd;
        std::string expected;
    };
    const std::string sent = "10 END\r20 X\n30 Y\r\n";
    const std::array<Case, 4> cases = {{
        {"I", "10 END\r20 X\n30 Y\r\n"},
        {"C", "10 END\r20 X30 Y\r"},
        {"L", "10 END20 X\n30 Y\n"},
        {"F", "10 END\r\n20 X30 Y\r\n"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineEnd);
        const std::string out = file("in_" + c.lineEnd + ".txt", "old content, longer");
        pty_.writeMaster(sent);
        auto process = receive({"--line-end", c.lineEnd, "--idle", "0.5", "-o", out});
        ASSERT_TRUE(process->wait());
        EXPECT_EQ(process->exitCode(), 0) << process->err();
        EXPECT_EQ(process->err(), "");
        EXPECT_EQ(slurp(out), c.expected);
    }
}

TEST_F(LinkTransfer, ReceivesToStandardOutput) {
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{}, std::vector<std::string>{"-o", "-"}}) {
        SCOPED_TRACE(testing::PrintToString(output));
        pty_.writeMaster("10 PRINT \"HI\"\r");
        std::vector<std::string> options = {"--line-end", "F", "--idle", "0.5"};
        options.insert(options.end(), output.begin(), output.end());
        auto process = receive(options);
        ASSERT_TRUE(process->wait());
        EXPECT_EQ(process->exitCode(), 0) << process->err();
        EXPECT_EQ(process->out(), "10 PRINT \"HI\"\r\n");
    }
}

// A script reading the pipe sees each batch as it comes, not at the end.
TEST_F(LinkTransfer, StandardOutputGetsEachBatchAtOnce) {
    auto process = receive({"--line-end", "I"});
    pty_.writeMaster("10 A\r");
    EXPECT_TRUE(process->waitFor([&] { return process->out() == "10 A\r"; })) << process->out();
    pty_.writeMaster("20 B\r");
    EXPECT_TRUE(process->waitFor([&] { return process->out() == "10 A\r20 B\r"; }))
        << process->out();
    process->signal(SIGINT);
    ASSERT_TRUE(process->wait(10s));
    EXPECT_EQ(process->exitCode(), 0) << process->err();
    EXPECT_EQ(process->out(), "10 A\r20 B\r");
}

TEST_F(LinkTransfer, IdleClockRunsFromTheStart) {
    const std::string out = path("nothing.txt");
    auto process = receive({"--idle", "0.3", "-o", out});
    ASSERT_TRUE(process->wait(10s));
    EXPECT_EQ(process->exitCode(), 0) << process->err();
    EXPECT_EQ(slurp(out), "");
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST_F(LinkTransfer, InterruptKeepsEverythingReceived) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string out = path("kept" + std::to_string(signal) + ".txt");
        auto process = receive({"--line-end", "I", "-o", out});
        pty_.writeMaster("10 A\r20 B\r");
        ASSERT_TRUE(process->waitFor([&] { return slurp(out).size() == 10; }));
        pty_.writeMaster("30 C\r");
        ASSERT_TRUE(process->waitFor([&] { return slurp(out).size() == 15; }));
        process->signal(signal);
        ASSERT_TRUE(process->wait(10s));
        EXPECT_EQ(process->exitCode(), 0) << process->err();
        EXPECT_EQ(process->err(), "");
        EXPECT_EQ(slurp(out), "10 A\r20 B\r30 C\r");
    }
}

TEST_F(LinkTransfer, FileThatCannotBeWrittenEndsTheReception) {
    pty_.writeMaster("10 END\r");
    auto process = receive({"--idle", "1", "-o", "/dev/full"});
    ASSERT_TRUE(process->wait());
    EXPECT_EQ(process->exitCode(), 1);
    EXPECT_EQ(process->err().rfind("kestrelix-link: cannot write /dev/full: ", 0), 0u)
        << process->err();
    EXPECT_NE(process->err().find("the reception ended after 7 bytes"), std::string::npos)
        << process->err();

    const auto folder = receive({"--idle", "1", "-o", path("gone/in.txt")});
    ASSERT_TRUE(folder->wait());
    EXPECT_EQ(folder->exitCode(), 1);
    EXPECT_NE(folder->err().find(path("gone/in.txt")), std::string::npos) << folder->err();
}

TEST_F(LinkTransfer, PortVanishingMidReceptionKeepsTheBytes) {
    const std::string out = path("cut.txt");
    auto process = receive({"--line-end", "I", "-o", out});
    pty_.writeMaster("10 A\r20 B\r");
    ASSERT_TRUE(process->waitFor([&] { return slurp(out).size() == 10; }));
    pty_.closeMaster();
    ASSERT_TRUE(process->wait(10s));
    EXPECT_EQ(process->exitCode(), 1);
    EXPECT_EQ(process->err().rfind("kestrelix-link: " + pty_.device() + ": ", 0), 0u)
        << process->err();
    EXPECT_NE(process->err().find("10 bytes received"), std::string::npos) << process->err();
    EXPECT_EQ(slurp(out), "10 A\r20 B\r");
}

} // namespace
