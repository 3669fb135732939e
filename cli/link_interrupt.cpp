#include "link_interrupt.h"

#include <csignal>

namespace kx::cli {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void noteInterrupt(int signal) {
    gInterrupted = 1;
    // The next one takes its default course.
    std::signal(signal, SIG_DFL);
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : onInterrupt_(std::move(onInterrupt)) {
    for (const int signal : {SIGINT, SIGTERM}) {
        // A signal the caller ignores (a job started with nohup) stays ignored.
        if (std::signal(signal, noteInterrupt) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
    // A handler may do next to nothing; the loop looks at the note often
    // enough that the tool answers at once.
    poll_.setInterval(20);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        if (gInterrupted != 0 && !reported_) {
            reported_ = true;
            onInterrupt_();
        }
    });
    poll_.start();
}

} // namespace kx::cli
