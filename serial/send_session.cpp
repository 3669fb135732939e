/*
 * Drives a send as a chain of single-shot timer ticks, each doing one small piece of work and
 * scheduling the next. A pump step fills the outbox, later ticks hand it to the link byte by byte,
 * and when the pump is done the session waits for the link's output to drain. A stall question
 * breaks the chain until resolveStall or requestStop starts it again. Each way to end goes through
 * finish, which reports once.
 */
#include "serial/send_session.h"

#include "serial/serial_link.h"
#include "transfer/line_end.h"

#include <utility>

namespace kx {

SendSession::SendSession(SerialLink& link, SendPump pump, bool cts, QObject* parent)
    : QObject(parent), link_(link), pump_(std::move(pump)), cts_(cts), stallAfter_(kStallThreshold),
      lineEndPause_(kLineEndPause) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SendSession::tick);
    connect(&link_, &SerialLink::lost, this,
            [this](const PortProblem& problem) { finish(SendOutcome::End::Lost, problem); });
}

SendSession::~SendSession() = default;

void SendSession::setTiming(std::chrono::milliseconds stallAfter,
                            std::chrono::milliseconds lineEndPause) {
    stallAfter_ = stallAfter;
    lineEndPause_ = lineEndPause;
}

void SendSession::start() {
    if (started_) {
        return;
    }
    started_ = true;
    clock_.start();
    // Needs the running clock: the stall wait is measured from this moment.
    noteMovement();
    schedule(0);
}

void SendSession::requestStop() {
    if (!running()) {
        return;
    }
    stopRequested_ = true;
    // tick returns early while an answer is awaited, so the flag must go or the stop would not be
    // seen.
    waitingForAnswer_ = false;
    schedule(0);
}

void SendSession::stopNow() {
    if (running()) {
        finish(SendOutcome::End::Stopped);
    }
}

void SendSession::resolveStall(bool stop) {
    if (!waitingForAnswer_) {
        return;
    }
    waitingForAnswer_ = false;
    if (stop) {
        requestStop();
        return;
    }
    // Starts the stall wait afresh; with the old time kept, the next tick would ask again at once.
    noteMovement();
    schedule(0);
}

void SendSession::schedule(int milliseconds) {
    if (!finished_) {
        // Starting a running timer restarts it, so no more than one tick is ever pending.
        timer_.start(milliseconds);
    }
}

void SendSession::noteMovement() {
    lastPending_ = link_.pendingOutput();
    lastMovementAt_ = clock_.elapsed();
}

bool SendSession::stallReached() {
    const qint64 pending = link_.pendingOutput();
    if (pending < lastPending_) {
        noteMovement();
        return false;
    }
    // Output that grew becomes the new level without resetting the time, because only a fall shows
    // that bytes leave.
    lastPending_ = pending;
    return clock_.elapsed() - lastMovementAt_ > stallAfter_.count();
}

void SendSession::tick() {
    if (finished_ || waitingForAnswer_) {
        return;
    }
    if (stopRequested_) {
        finish(SendOutcome::End::Stopped);
        return;
    }
    if (!link_.isOpen()) {
        finish(SendOutcome::End::Lost, {PortProblem::Kind::Removed, link_.device(), {}});
        return;
    }
    const auto waitOrAsk = [this](int milliseconds) {
        if (stallReached()) {
            waitingForAnswer_ = true;
            emit stalled();
            return;
        }
        schedule(milliseconds);
    };

    // Without CTS: the line end must be out on the line before the pause
    // that lets the pocket computer store the line begins.
    if (drainBeforePause_) {
        if (link_.pendingOutput() > 0) {
            waitOrAsk(2);
            return;
        }
        drainBeforePause_ = false;
        pauseEndsAt_ = clock_.elapsed() + lineEndPause_.count();
    }
    if (pauseEndsAt_ >= 0) {
        const qint64 left = pauseEndsAt_ - clock_.elapsed();
        if (left > 0) {
            schedule(static_cast<int>(left));
            return;
        }
        pauseEndsAt_ = -1;
        // The pause was deliberate and must not count towards a stall.
        noteMovement();
    }

    if (outboxPos_ < outbox_.size()) {
        // With 15 bytes pending one more goes out; with 16 the session looks again in 2 ms.
        if (link_.pendingOutput() >= kMaxAhead) {
            waitOrAsk(2);
            return;
        }
        const char byte = outbox_[outboxPos_++];
        link_.write(QByteArray(1, byte));
        ++bytesWritten_;
        noteMovement();
        const auto value = static_cast<std::uint8_t>(byte);
        drainBeforePause_ = pausesAfter(value, cts_);
        schedule(0);
        return;
    }

    if (!pumpDone_) {
        const PumpStep step = pump_.step(false);
        outbox_ = step.bytes;
        outboxPos_ = 0;
        // The last step may still carry bytes; they go out first, since the outbox is checked
        // before this flag.
        pumpDone_ = step.status != PumpStatus::Running;
        if (step.progress) {
            emit progressed(*step.progress);
        }
        schedule(0);
        return;
    }

    // Every byte is handed over: the send ends when the last one has left.
    if (link_.pendingOutput() > 0) {
        waitOrAsk(2);
        return;
    }
    finish(SendOutcome::End::Complete);
}

void SendSession::finish(SendOutcome::End end, const PortProblem& problem) {
    if (finished_ || !started_) {
        return;
    }
    // Set before the signal, so a slot that calls stopNow or requestStop finds the session no
    // longer running.
    finished_ = true;
    waitingForAnswer_ = false;
    timer_.stop();
    if (end == SendOutcome::End::Stopped) {
        link_.discardOutput();
    }
    SendOutcome outcome;
    outcome.end = end;
    outcome.sentCount = pump_.sentCount();
    outcome.total = pump_.total();
    outcome.bytesWritten = bytesWritten_;
    outcome.problem = problem;
    emit finished(outcome);
}

} // namespace kx
