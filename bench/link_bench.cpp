// A 100 KB program sent through a pseudo-terminal pair with hardware flow
// control on, the other end read as fast as it comes: the send's own speed
// (bytes_per_second, goal at least 20,000, so that it never holds back even
// 19,200 baud) and the longest time the event loop went without turning
// (longest_loop_gap_ms, measured by a 1 ms timer; goal below 20 ms, so the
// window stays responsive while a program goes out).

#include "serial/send_session.h"
#include "serial/serial_link.h"
#include "transfer/link_settings.h"
#include "transfer/send_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kProgramBytes = 100 * 1024;

// BASIC lines with CR LF, as a saved program holds them.
std::string program() {
    std::string text;
    for (int line = 10; text.size() < kProgramBytes; line += 10) {
        text += std::to_string(line) + " PRINT \"LINE " + std::to_string(line) + "\":A=A+1\r\n";
    }
    text.resize(kProgramBytes);
    return text;
}

// The other end: reads everything that arrives until told to stop.
class FastReader {
public:
    explicit FastReader(int master) : master_(master), thread_([this] { run(); }) {}
    ~FastReader() {
        stop_ = true;
        thread_.join();
    }
    std::size_t received() const { return received_; }

private:
    void run() {
        char buffer[4096];
        while (!stop_) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 5) > 0) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    received_ += static_cast<std::size_t>(n);
                }
            }
        }
    }

    int master_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> received_{0};
    std::thread thread_;
};

void BM_SendThroughPseudoTerminal(benchmark::State& state) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    kx::LinkSettings settings;
    settings.Device = ::ttyname(slave);
    settings.CTS = true;
    kx::SerialLink link;
    if (link.initieren(settings)) {
        state.SkipWithError("the port does not open");
        return;
    }
    const std::string text = program();
    qint64 longestGap = 0;
    for (auto _ : state) {
        FastReader reader(master);
        kx::SendSession session(link, kx::SendPump::forFile(text, false, settings), settings.CTS);
        QEventLoop loop;
        QObject::connect(&session, &kx::SendSession::finished, &loop, &QEventLoop::quit);
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QElapsedTimer sinceBeat;
        QObject::connect(&beat, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });
        QElapsedTimer clock;
        clock.start();
        sinceBeat.start();
        beat.start();
        session.start();
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        beat.stop();
    }
    link.close();
    ::close(slave);
    ::close(master);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * text.size()), benchmark::Counter::kIsRate);
    state.counters["longest_loop_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_SendThroughPseudoTerminal)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
