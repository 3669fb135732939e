#pragma once

#include "serial/port_problem.h"
#include "transfer/send_pump.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>

namespace kx {

class SerialLink;

// How a send ended.
struct SendOutcome {
    enum class End {
        Complete, // every byte is out of the PC
        Stopped,  // by the user, or by the answer to the stall question
        Lost,     // the port failed; `problem` says why
    };
    End end = End::Complete;
    std::size_t sentCount = 0; // source bytes taken
    std::size_t total = 0;     // source bytes in all
    qint64 bytesWritten = 0;   // bytes that went to the port, line ends and end code included
    PortProblem problem;
};

// Moves the bytes of a send pump through an open serial link, one source
// byte (or CR LF pair) per step from a zero-interval timer, so the event
// loop runs between bytes and the window stays usable.
//
// Flow control: a byte is handed to the port only while fewer than
// `kMaxAhead` bytes wait on their way out, so the progress shown is the
// progress on the line and a stop takes effect at once. When no byte can
// leave for longer than the stall threshold (the pocket computer holds CTS
// inactive), `stalled` asks whether to stop; the session waits for
// `resolveStall`. Without CTS the pocket computer cannot hold the PC back
// while it stores a line, so after each CR or LF the session waits until the
// line is out and then pauses half a second. The send is complete only once
// its last byte has left the PC: closing the port earlier would cut the end
// of the program off.
class SendSession : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxAhead = 16;

    SendSession(SerialLink& link, SendPump pump, bool cts, QObject* parent = nullptr);
    ~SendSession() override;

    void start();
    // `StopRequested`: the send ends at its next step, dropping what waits.
    void requestStop();
    // Ends the send at once, as the window closes: no step runs any more.
    void stopNow();
    // The answer to `stalled`: stop, or wait on for the same byte.
    void resolveStall(bool stop);

    bool running() const { return started_ && !finished_; }
    bool waitingForAnswer() const { return waitingForAnswer_; }
    std::size_t sentCount() const { return pump_.sentCount(); }
    std::size_t total() const { return pump_.total(); }

    // Shorter waits for tests; the defaults are the link's own.
    void setTiming(std::chrono::milliseconds stallAfter, std::chrono::milliseconds lineEndPause);

signals:
    void progressed(int percent);
    void stalled();
    void finished(const kx::SendOutcome& outcome);

private:
    void tick();
    void schedule(int milliseconds);
    // While no byte can leave: true once the wait has lasted past the threshold.
    bool stallReached();
    void noteMovement();
    void finish(SendOutcome::End end, const PortProblem& problem = {});

    SerialLink& link_;
    SendPump pump_;
    bool cts_;
    QTimer timer_;
    std::string outbox_; // bytes of the current step not yet handed to the port
    std::size_t outboxPos_ = 0;
    bool pumpDone_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool stopRequested_ = false;
    bool waitingForAnswer_ = false;
    bool drainBeforePause_ = false;
    qint64 pauseEndsAt_ = -1; // clock_ milliseconds, or -1 for no pause
    qint64 lastPending_ = 0;
    qint64 lastMovementAt_ = 0;
    qint64 bytesWritten_ = 0;
    QElapsedTimer clock_;
    std::chrono::milliseconds stallAfter_;
    std::chrono::milliseconds lineEndPause_;
};

} // namespace kx
