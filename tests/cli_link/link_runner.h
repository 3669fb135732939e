#pragma once

// Runs kestrelix-link as a script runs it, while the test plays the pocket
// computer at the master side of a pseudo-terminal pair.
//
// The tool reads the IDE's settings file beside itself, so every test runs a
// copy of it in a folder of its own: no settings file of a developer or of
// another test reaches it, and a test that wants one writes it there.

#include "pty_pair.h"

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kxtest {

// A started kestrelix-link; its standard input is fed and its output
// collected while the test waits.
class LinkProcess {
public:
    // `errorTerminal`: a terminal to give the tool as its standard error
    // instead of a pipe.
    LinkProcess(const std::filesystem::path& binary, const std::vector<std::string>& args,
                const std::string& input, const std::filesystem::path& home, int errorTerminal = -1)
        : input_(input) {
        ::signal(SIGPIPE, SIG_IGN);
        int inPipe[2], outPipe[2], errPipe[2];
        EXPECT_EQ(pipe(inPipe), 0);
        EXPECT_EQ(pipe(outPipe), 0);
        EXPECT_EQ(pipe(errPipe), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errorTerminal >= 0 ? errorTerminal : errPipe[1],
                                         2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
        std::vector<std::string> argStrings = {binary.string()};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argStrings) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        // No real settings file: the user's folders point into the test's own.
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_CONFIG_HOME=")) {
                envStrings.push_back(entry);
            }
        }
        envStrings.push_back("HOME=" + home.string());
        envStrings.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        std::vector<char*> envp;
        for (auto& s : envStrings) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        const int spawned =
            posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(inPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
        in_ = inPipe[1];
        fcntl(in_, F_SETFL, O_NONBLOCK);
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << binary;
            pid_ = -1;
        }
        if (input_.empty()) {
            close(in_);
            in_ = -1;
        }
    }
    LinkProcess(const LinkProcess&) = delete;
    LinkProcess& operator=(const LinkProcess&) = delete;
    ~LinkProcess() {
        if (pid_ > 0 && exitCode_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // Waits for the tool to end, feeding its input and draining its output;
    // `tick` runs between rounds (the master's reading, say). Gives false,
    // and kills the tool, when it is still running after `timeout`.
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20),
              const std::function<void()>& tick = {}) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (exitCode_ < 0) {
            round(10);
            if (tick) {
                tick();
            }
            int status = 0;
            if (pid_ <= 0) {
                return false;
            }
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "kestrelix-link still runs after " << timeout.count() << " ms";
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exitCode_ = 999;
                return false;
            }
        }
        // What the tool wrote just before it ended.
        while (round(0)) {
        }
        if (tick) {
            tick();
        }
        return true;
    }

    // Runs the rounds until `done` holds or `timeout` passed.
    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            round(10);
        }
        return true;
    }

    void signal(int number) { kill(pid_, number); }

    int exitCode() const { return exitCode_; }
    const std::string& out() const { return outText_; }
    const std::string& err() const { return errText_; }

private:
    // One round of feeding and draining; true when anything was read.
    bool round(int waitMs) {
        std::array<pollfd, 3> fds = {pollfd{out_, POLLIN, 0}, pollfd{err_, POLLIN, 0},
                                     pollfd{in_, POLLOUT, 0}};
        poll(fds.data(), fds.size(), waitMs);
        bool got = false;
        char buffer[65536];
        for (auto [fd, text] : {std::pair{out_, &outText_}, std::pair{err_, &errText_}}) {
            for (;;) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                text->append(buffer, static_cast<std::size_t>(n));
                got = true;
            }
        }
        if (in_ >= 0) {
            const ssize_t put = write(in_, input_.data() + written_, input_.size() - written_);
            if (put > 0) {
                written_ += static_cast<std::size_t>(put);
            }
            if ((put < 0 && errno != EAGAIN) || written_ == input_.size()) {
                close(in_);
                in_ = -1;
            }
        }
        return got;
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string input_;
    std::size_t written_ = 0;
    std::string outText_;
    std::string errText_;
    int exitCode_ = -1;
};

// Each test: a folder with its own copy of the tool, a pseudo-terminal pair
// and helpers for files.
class LinkCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            std::filesystem::temp_directory_path() / ("kx_link_" + std::to_string(getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "bin");
        std::filesystem::create_directories(dir_ / "home");
        binary_ = dir_ / "bin" / "kestrelix-link";
        std::filesystem::copy_file(KX_LINK_PATH, binary_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<LinkProcess> start(const std::vector<std::string>& args,
                                       const std::string& input = {}, int errorTerminal = -1) {
        return std::make_unique<LinkProcess>(binary_, args, input, dir_ / "home", errorTerminal);
    }

    // Runs the tool to its end.
    std::unique_ptr<LinkProcess> run(const std::vector<std::string>& args,
                                     const std::string& input = {}) {
        auto process = start(args, input);
        process->wait();
        return process;
    }

    // Writes a file in the test's folder; gives its path.
    std::string file(const std::string& name, const std::string& content) const {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The IDE's settings file where the tool looks for it: beside itself.
    void settingsFile(const std::string& text) const {
        std::ofstream(dir_ / "bin" / "Kestrelix.ini", std::ios::binary) << text;
    }

    std::filesystem::path dir_;
    std::filesystem::path binary_;
    PtyPair pty_;
};

} // namespace kxtest
