#pragma once

// Helpers for the serial engine's tests: an event loop that runs until a
// condition holds, and a reader that drains the master side of a
// pseudo-terminal pair from that loop, as a pocket computer reads its line.

#include "pty_pair.h"
#include "transfer/link_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kxtest {

// Runs the event loop until `done` holds; false when `timeout` passed first.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QTimer wake; // the loop must wake up to look at `done` even when nothing happens
    wake.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the event loop run for a while.
inline void runFor(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= time.count(); }, time + std::chrono::seconds(1));
}

// Collects what arrives at the master while the loop runs; reading can be
// held back, as a pocket computer that is busy holds back its line.
class MasterReader {
public:
    explicit MasterReader(PtyPair& pty, bool reading = true)
        : pty_(pty),
          notifier_(std::make_unique<QSocketNotifier>(pty.masterFd(), QSocketNotifier::Read)) {
        QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                         [this] { received_ += pty_.readAvailable(); });
        notifier_->setEnabled(reading);
    }

    void setReading(bool reading) { notifier_->setEnabled(reading); }
    const std::string& received() const { return received_; }
    // Reads what is there now, whatever the notifier did.
    const std::string& drain() {
        received_ += pty_.readAvailable();
        return received_;
    }

private:
    PtyPair& pty_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string received_;
};

// Link settings for a pseudo-terminal: the device, and everything else as given.
inline kx::LinkSettings ptyLink(const PtyPair& pty, const std::string& crtyp = "C",
                                bool autoEndCode = false, bool cts = true) {
    kx::LinkSettings link;
    link.Device = pty.device();
    link.Crtyp = crtyp;
    link.Autoendcode = autoEndCode;
    link.CTS = cts;
    return link;
}

} // namespace kxtest
