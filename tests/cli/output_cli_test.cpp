// Where -o writes: into devices and FIFOs, through symbolic links, keeping
// permissions and hard links, never over the input, and leaving no
// temporary file when the command is interrupted.

#include "cli_runner.h"

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

// Runs the command-line tool as a separate process and inspects the file system afterwards, to pin
// down how -o treats its target. The fixture supplies files with exact permissions, reads modes
// back and counts leftover temporary files in the test directory. Two table-driven tests use
// runCli, which gives back the exit code and captured output: one for targets that must receive
// the output, one for targets that are the input under some spelling. The last test spawns the
// tool itself, because it has to send a signal while the tool is still waiting for input.
const std::string kSource = "ORG 100\r\nRTN\r\n";
// RTN assembles to the single byte 37 hex, which the listing shows in decimal as 55; ORG adds no
// byte of its own.
const std::string kCode = "55\r\n";

class OutputCli : public kxtest::CliTest {
protected:
    // The mode is set by chmod after the file exists, so the umask of the test run cannot alter
    // it.
    std::string make(const std::string& name, const std::string& content, mode_t mode) const {
        const std::string made = file(name, content);
        ::chmod(made.c_str(), mode);
        return made;
    }
    // stat follows symbolic links, so this gives the mode of the file behind a link. The mask
    // drops the file type bits; if stat fails, the zeroed struct yields 0, which matches no
    // expected mode.
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    // Counts names directly in dir_ that begin with .kx, each true comparison adding 1. The checks
    // for leftovers depend on the tool using that prefix.
    std::size_t temporaries() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            count += entry.path().filename().string().starts_with(".kx");
        }
        return count;
    }
};

TEST_F(OutputCli, EachKindOfTargetGetsTheOutput) {
    struct Case {
        const char* name;
        // Deferred in a function because the directory is emptied before each case; targets made
        // while building the table would be lost.
        std::function<std::string()> prepare; // the -o argument
        std::function<void(const std::string&, const CliRun&)> check;
    };
    const std::array<Case, 9> cases = {{
        {"regular file", [&] { return make("out.ml", "old", 0644); },
         [&](const std::string& out, const CliRun&) {
             EXPECT_EQ(slurp(out), kCode);
             EXPECT_EQ(modeOf(out), 0644u);
         }},
        {"file only its owner may read", [&] { return make("secret.ml", "old", 0600); },
         [&](const std::string& out, const CliRun&) {
             EXPECT_EQ(slurp(out), kCode);
             EXPECT_EQ(modeOf(out), 0600u) << "the output must not be widened to others";
         }},
        {"symbolic link",
         [&] {
             make("real.ml", "old", 0640);
             // The link text is relative, so it resolves against the link's own directory, where
             // real.ml lies.
             std::filesystem::create_symlink("real.ml", dir_ / "link.ml");
             return path("link.ml");
         },
         [&](const std::string& out, const CliRun&) {
             // Renaming a finished file over the link would leave a regular file here and the old
             // text in real.ml.
             EXPECT_TRUE(std::filesystem::is_symlink(out));
             EXPECT_EQ(slurp(path("real.ml")), kCode);
             EXPECT_EQ(modeOf(path("real.ml")), 0640u);
         }},
        {"file with two names",
         [&] {
             make("one.ml", "old", 0644);
             std::filesystem::create_hard_link(path("one.ml"), path("two.ml"));
             return path("one.ml");
         },
         [&](const std::string& out, const CliRun&) {
             // Read through the other name: had one.ml been replaced by a new file, two.ml would
             // still hold "old".
             EXPECT_EQ(slurp(path("two.ml")), kCode);
             EXPECT_TRUE(std::filesystem::equivalent(out, path("two.ml")));
         }},
        {"name of 250 characters", [&] { return path(std::string(250, 'n')); },
         [&](const std::string& out, const CliRun&) { EXPECT_EQ(slurp(out), kCode); }},
        {"standard output", [&] { return std::string("-"); },
         [&](const std::string&, const CliRun& run) { EXPECT_EQ(run.out, kCode); }},
        // Standard output by another name: written through, never replaced.
        {"standard output by its path", [&] { return std::string("/proc/self/fd/1"); },
         [&](const std::string&, const CliRun& run) { EXPECT_EQ(run.out, kCode); }},
        {"character device",
         [&] {
             // Our own null device where we may make one (as root, where
             // replacing /dev/null would break the machine); else the real one.
             const std::string node = path("null");
             // Device 1,3 is the null device on Linux. Creating it needs privileges, so an
             // ordinary user falls through to /dev/null.
             if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
                 return node;
             }
             return std::string("/dev/null");
         },
         [&](const std::string& out, const CliRun&) {
             EXPECT_TRUE(std::filesystem::is_character_file(out));
         }},
        {"FIFO",
         [&] {
             EXPECT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
             return path("pipe");
         },
         [&](const std::string& out, const CliRun&) {
             EXPECT_TRUE(std::filesystem::is_fifo(out));
         }},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string source = file("prog.asm", kSource);
        const std::string out = c.prepare();
        std::string fromFifo;
        std::thread reader;
        // Opening a FIFO for writing blocks until someone opens it for reading, so the reader has
        // to be running before the tool starts.
        if (out == path("pipe")) {
            reader = std::thread([&] { fromFifo = slurp(out); });
        }
        const CliRun run = runCli({"asm", "-o", out, source});
        if (reader.joinable()) {
            // Joining first makes fromFifo complete and free of a data race when it is compared.
            reader.join();
            EXPECT_EQ(fromFifo, kCode);
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        c.check(out, run);
        EXPECT_EQ(temporaries(), 0u);
    }
}

TEST_F(OutputCli, TheOutputMayNotBeTheInput) {
    const std::string asmText = kSource;
    const std::string basText = "10 PRINT A\r\n";
    file("prog.asm", asmText);
    file("prog.bas", basText);
    file("prog.ml", "2\r\n5\r\n");
    std::filesystem::create_symlink("prog.asm", dir_ / "link.asm");
    std::filesystem::create_hard_link(dir_ / "prog.asm", dir_ / "hard.asm");
    const std::string image = path("prog.sbx");
    ASSERT_EQ(runCli({"sbx", "encode", "-o", image, path("prog.bas")}).exitCode, 0);
    const std::string imageBytes = slurp(image);
    struct Case {
        std::vector<std::string> args;
        std::string output;
        std::string input;
    };
    // The cases reach one file by equal names, a ./ prefix, a symbolic link, a hard link and an
    // absolute path, so comparing the argument strings would not be enough.
    const std::array<Case, 7> cases = {{
        {{"asm", "-o", "prog.asm", "prog.asm"}, "prog.asm", "prog.asm"},
        {{"asm", "-o", "./prog.asm", "prog.asm"}, "./prog.asm", "prog.asm"},
        {{"asm", "--format", "bin", "-o", "link.asm", "prog.asm"}, "link.asm", "prog.asm"},
        {{"asm", "-o", "hard.asm", "prog.asm"}, "hard.asm", "prog.asm"},
        {{"sbx", "encode", "-o", "prog.bas", "prog.bas"}, "prog.bas", "prog.bas"},
        {{"sbx", "decode", "-o", "prog.sbx", "./prog.sbx"}, "prog.sbx", "./prog.sbx"},
        {{"disasm", "-o", path("prog.ml"), "prog.ml"}, path("prog.ml"), "prog.ml"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Running inside dir_ lets the relative names resolve, while the message must repeat both
        // names exactly as typed.
        const CliRun run = runCli(c.args, {}, dir_.string());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("the output " + c.output + " is the input " + c.input),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(slurp(path("prog.asm")), asmText);
        EXPECT_EQ(slurp(path("prog.bas")), basText);
        EXPECT_EQ(slurp(image), imageBytes);
        EXPECT_EQ(slurp(path("prog.ml")), "2\r\n5\r\n");
        EXPECT_EQ(temporaries(), 0u);
    }

    // Renumbering in place is what renum is for.
    const CliRun renum =
        runCli({"renum", "--start", "100", "--step", "10", "-o", "prog.bas", "prog.bas"}, {},
               dir_.string());
    EXPECT_EQ(renum.exitCode, 0) << renum.err;
    EXPECT_EQ(slurp(path("prog.bas")), "100 PRINT A\r\n\r\n");
}

// Starts the tool with a standard input that stays open, so it waits while
// its output file is being prepared.
struct WaitingRun {
    pid_t pid = -1;
    // Write end of the child's standard input. The caller owns it and must close it.
    int input = -1;
};

WaitingRun startWaiting(const std::vector<std::string>& args) {
    int inPipe[2];
    EXPECT_EQ(pipe(inPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: the read end is copied to descriptor 0 before
    // the originals are closed. Closing the write end matters too, since a child holding its own
    // copy would not see end of input.
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, inPipe[0]);
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    std::vector<std::string> strings = {KX_CLI_PATH};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // By reference, because argv points into these strings; they must stay unchanged until
    // posix_spawn returns.
    for (auto& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    WaitingRun run;
    EXPECT_EQ(posix_spawn(&run.pid, KX_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    run.input = inPipe[1];
    return run;
}

TEST_F(OutputCli, AnInterruptedRunLeavesNoTemporaryFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string out = make("out.ml", "old", 0644);
        WaitingRun run = startWaiting({"asm", "-o", out, "-"});
        ASSERT_GT(run.pid, 0);
        // Part of the source arrives; the rest never does.
        ASSERT_EQ(write(run.input, "ORG 100\r\n", 9), 9);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls until the temporary file appears, for at most ten seconds. A signal sent earlier
        // could pass the test without any file to clean up.
        while (temporaries() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(temporaries(), 1u) << "the output is prepared before the input is read";
        kill(run.pid, signal);
        int status = 0;
        waitpid(run.pid, &status, 0);
        // Closed only after the child has ended, so end of input cannot be what stopped it.
        close(run.input);
        // The tool must die of the signal itself; cleaning up and then exiting with a code would
        // fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(temporaries(), 0u);
        EXPECT_EQ(slurp(out), "old");
    }
}

} // namespace
