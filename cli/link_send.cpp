#include "link_send.h"

#include "cli_support.h"
#include "link_interrupt.h"
#include "link_options.h"
#include "link_progress.h"
#include "link_texts.h"
#include "serial/send_session.h"
#include "serial/serial_link.h"
#include "text/input_limits.h"
#include "transfer/line_end.h"
#include "transfer/send_pump.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <optional>

namespace kx::cli {

const char* const kSendUsage =
    "kestrelix-link send [LINK OPTIONS] [--stall-timeout SECONDS] FILE|-";

namespace {

constexpr std::chrono::milliseconds kDefaultStallTimeout{10'000};

// The source bytes whose converted bytes have all left the PC when
// `portBytes` bytes went out: the send's steps replayed on a copy of its pump.
std::size_t sourceBytesOut(SendPump pump, qint64 portBytes, std::size_t taken) {
    std::size_t done = 0;
    qint64 out = 0;
    while (pump.status() == PumpStatus::Running) {
        out += static_cast<qint64>(pump.step(false).bytes.size());
        if (out > portBytes) {
            break;
        }
        done = pump.sentCount();
    }
    return std::min(done, taken);
}

// How long the byte on its way has been waiting. The session asks after
// each stretch without movement; the tool answers "wait" until the waits for
// one byte add up to the time-out.
class StallClock {
public:
    StallClock(SerialLink& link, SendSession& session, std::chrono::milliseconds askedAfter)
        : link_(link), session_(session), askedAfter_(askedAfter.count()) {
        clock_.start();
    }

    // At a stall: how long the line has not moved.
    std::chrono::milliseconds waited() {
        const qint64 pending = link_.pendingOutput();
        const std::size_t taken = session_.sentCount();
        const bool moved = !asked_ || pending < pending_ || taken != taken_;
        if (moved) {
            waitBegan_ = clock_.elapsed() - askedAfter_;
        }
        asked_ = true;
        pending_ = pending;
        taken_ = taken;
        return std::chrono::milliseconds(clock_.elapsed() - waitBegan_);
    }

private:
    SerialLink& link_;
    SendSession& session_;
    qint64 askedAfter_;
    QElapsedTimer clock_;
    bool asked_ = false;
    qint64 pending_ = 0;
    std::size_t taken_ = 0;
    qint64 waitBegan_ = 0;
};

enum class StopCause { None, Stall, Interrupt };

struct SendResult {
    SendOutcome outcome;
    StopCause cause = StopCause::None;
    qint64 discarded = 0; // bytes dropped unsent at the stop
};

SendResult sendThrough(SerialLink& link, const SendPump& pump, bool cts,
                       std::chrono::milliseconds stallTimeout, const std::string& label) {
    SendSession session(link, pump, cts);
    const auto askedAfter = std::min(stallTimeout, kStallThreshold);
    session.setTiming(askedAfter, kLineEndPause);
    SendResult result;
    QEventLoop loop;
    ProgressLine progress;
    StallClock stall(link, session, askedAfter);

    const auto stop = [&](StopCause cause) {
        if (result.cause == StopCause::None && session.running()) {
            result.cause = cause;
            result.discarded = link.pendingOutput();
            if (cause == StopCause::Stall) {
                session.resolveStall(true);
            } else {
                session.requestStop();
            }
        }
    };
    QObject::connect(&session, &SendSession::progressed, [&](int percent) {
        progress.show(label + ": " + std::to_string(percent) + "%", percent == 100);
    });
    QObject::connect(&session, &SendSession::stalled, [&] {
        if (stall.waited() >= stallTimeout) {
            stop(StopCause::Stall);
        } else {
            session.resolveStall(false);
        }
    });
    QObject::connect(&session, &SendSession::finished, [&](const SendOutcome& outcome) {
        result.outcome = outcome;
        loop.quit();
    });
    const InterruptWatch interrupts([&] { stop(StopCause::Interrupt); });
    session.start();
    loop.exec();
    progress.end();
    return result;
}

} // namespace

int runSend(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const LinkOptions options = takeLinkOptions(arguments);
    const auto stallOption = arguments.option("--stall-timeout");
    const std::chrono::milliseconds stallTimeout =
        stallOption ? secondsOption("--stall-timeout", *stallOption) : kDefaultStallTimeout;
    const std::vector<std::string> operands = arguments.operands();
    if (operands.empty()) {
        throw UsageError{"send needs the FILE to send (\"-\" sends standard input)"};
    }
    if (operands.size() > 1) {
        throw UsageError{"send takes one FILE; '" + shown(operands[1]) + "' is one too many"};
    }
    const std::string& name = operands.front();
    const LinkSettings settings = resolveLink(options);

    // The whole source first, as the IDE takes its copy: a file that cannot be
    // read is reported before the port is touched.
    const std::string content =
        readInput(name, kMaxTextBytes, "the text of a pocket-computer program");
    // Standard input is sent as the editor text is; a file as "send file"
    // sends it, with the code-list filter for a name ending in .ML.
    const SendPump pump = name == "-" ? SendPump::forText(content, 0, content.size(), settings)
                                      : SendPump::forFile(content, isMlFileName(name), settings);

    SerialLink link;
    if (const auto problem = link.initieren(settings)) {
        printMessage("kestrelix-link: " + portOpenFailed(*problem));
        return kExitFailed;
    }
    const std::string device = shown(link.device().toStdString());
    const SendResult result =
        sendThrough(link, pump, settings.CTS, stallTimeout, "sending " + inputName(name));
    link.close();

    const SendOutcome& outcome = result.outcome;
    if (outcome.end == SendOutcome::End::Complete) {
        return kExitOk;
    }
    const std::size_t out =
        sourceBytesOut(pump, outcome.bytesWritten - result.discarded, outcome.sentCount);
    const std::string count =
        std::to_string(out) + " of " + std::to_string(outcome.total) + " bytes sent";
    std::string what;
    if (outcome.end == SendOutcome::End::Lost) {
        what = portReason(outcome.problem);
    } else if (result.cause == StopCause::Stall) {
        what = "the pocket computer was not ready for " + secondsText(stallTimeout);
    } else {
        what = "the send was interrupted";
    }
    printMessage("kestrelix-link: " + device + ": " + what + "; " + count);
    return kExitFailed;
}

} // namespace kx::cli
