/*
 * Copies what arrives at the serial port into a file or standard output until the line falls idle,
 * a signal comes, the port is lost or writing fails. Arguments and settings are checked first,
 * then the port is opened, then the output. From there an event loop drives everything:
 * takeWaiting moves the bytes, and the first call of `end` fixes the exit code that runReceive
 * returns.
 */
#include "link_receive.h"

#include "cli_support.h"
#include "link_interrupt.h"
#include "link_options.h"
#include "link_progress.h"
#include "link_texts.h"
#include "serial/port_names.h"
#include "serial/receive_file.h"
#include "serial/serial_link.h"

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <optional>

namespace kx::cli {

const char* const kReceiveUsage =
    "kestrelix-link receive [LINK OPTIONS] [-o FILE] [--idle SECONDS]";

namespace {

bool isStandardOutput(const std::optional<std::string>& output) {
    return !output || *output == "-";
}

// Writing what comes in over the port onto the port's own device would
// send it straight back, or destroy nothing but confuse everything.
void refuseTheDeviceAsOutput(const std::string& output, const LinkSettings& settings) {
    // Equal names are caught by the text comparison, other names for the same device, such as a
    // symbolic link, by equivalent(). An error there, as for an output file that does not exist
    // yet, counts as "not the same".
    const std::string device = linkDevice(settings).toStdString();
    std::error_code ec;
    const bool same = output == device || (std::filesystem::equivalent(output, device, ec) && !ec);
    if (same) {
        throw UsageError{"the output " + shown(output) +
                         " is the serial port itself; name a file to receive into"};
    }
}

// Shared by the callbacks of one reception. Once `ended` is set, the exit code stays fixed and no
// more bytes are taken.
struct Reception {
    int exitCode = kExitOk;
    qint64 received = 0;
    bool ended = false;
};

} // namespace

int runReceive(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const LinkOptions options = takeLinkOptions(arguments);
    const auto output = arguments.option("--output", "-o");
    const auto idleOption = arguments.option("--idle");
    const std::optional<std::chrono::milliseconds> idle =
        idleOption ? std::optional(secondsOption("--idle", *idleOption)) : std::nullopt;
    const std::vector<std::string> operands = arguments.operands();
    if (!operands.empty()) {
        throw UsageError{"receive takes no FILE ('" + shown(operands.front()) +
                         "'); name the output with -o FILE"};
    }
    if (output && output->empty()) {
        throw UsageError{"-o needs a file name (\"-\" is standard output)"};
    }
    const LinkSettings settings = resolveLink(options);
    const bool toStandardOutput = isStandardOutput(output);
    if (!toStandardOutput) {
        refuseTheDeviceAsOutput(*output, settings);
    }
    const std::string target = toStandardOutput ? "standard output" : shown(*output);

    // The port first: when it cannot be opened, an existing file stays as it was.
    SerialLink link;
    if (const auto problem = link.initieren(settings)) {
        printMessage("kestrelix-link: " + portOpenFailed(*problem));
        return kExitFailed;
    }
    const std::string device = shown(link.device().toStdString());
    ReceiveFile file;
    const bool opened =
        toStandardOutput ? file.openStandardOutput() : file.open(QString::fromStdString(*output));
    if (!opened) {
        printMessage("kestrelix-link: cannot write " + target + ": " +
                     file.errorString().toStdString());
        return kExitFailed;
    }

    Reception reception;
    QEventLoop loop;
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    // The count would mix with the received text on a terminal showing both.
    ProgressLine progress(!(toStandardOutput && isTerminal(1)));
    // The first cause wins. `ended` is needed besides quit(), because quitting a loop that is not
    // running yet has no effect; the test before exec() covers that case.
    const auto end = [&](int exitCode) {
        if (!reception.ended) {
            reception.ended = true;
            reception.exitCode = exitCode;
            loop.quit();
        }
    };
    // Runs on the port's signal, on an interrupt and once directly before the loop, so finding
    // nothing to read is normal.
    const auto takeWaiting = [&] {
        if (reception.ended) {
            return;
        }
        const QByteArray bytes = link.readAll();
        if (bytes.isEmpty()) {
            return;
        }
        reception.received += bytes.size();
        if (!file.take(bytes.toStdString(), settings.Crtyp)) {
            // Ends the status line first, so the message does not run on behind it.
            progress.end();
            printMessage("kestrelix-link: cannot write " + target + ": " +
                         file.errorString().toStdString() + "; the reception ended after " +
                         std::to_string(reception.received) + " bytes");
            end(kExitFailed);
            return;
        }
        progress.show("receiving from " + device + ": " + std::to_string(reception.received) +
                      " bytes");
        // Starting a running timer sets it back, so the idle time counts from the latest bytes:
        // with --idle 0.5, a gap of half a second ends the reception.
        if (idle) {
            idleTimer.start(*idle);
        }
    };
    QObject::connect(&link, &SerialLink::bytesArrived, takeWaiting);
    QObject::connect(&link, &SerialLink::lost, [&](const PortProblem& problem) {
        if (reception.ended) {
            return;
        }
        progress.end();
        printMessage("kestrelix-link: " + device + ": " + portReason(problem) + "; " +
                     std::to_string(reception.received) + " bytes received");
        end(kExitFailed);
    });
    // Silence is the normal end, so the exit code is success even when nothing was received.
    QObject::connect(&idleTimer, &QTimer::timeout, [&] { end(kExitOk); });
    // The bytes are taken before `end`, since takeWaiting does nothing afterwards. If writing them
    // fails, takeWaiting has already ended the reception as failed, and the success given here is
    // ignored.
    const InterruptWatch interrupts([&] {
        // What already waits at the port belongs to the reception.
        takeWaiting();
        end(kExitOk);
    });
    // The idle clock runs from the start, so a script never waits for a
    // pocket computer that sends nothing at all.
    if (idle) {
        idleTimer.start(*idle);
    }
    // Bytes may have come in between opening the port and connecting the signals, so they are
    // fetched by hand instead of waiting for the next arrival.
    takeWaiting();
    if (!reception.ended) {
        loop.exec();
    }
    progress.end();
    link.close();
    // The file is closed whatever ended the reception. A failure to close changes the result only
    // when all went well before; otherwise an error has already been printed.
    if (!file.close() && reception.exitCode == kExitOk) {
        printMessage("kestrelix-link: cannot write " + target + ": " +
                     file.errorString().toStdString());
        return kExitFailed;
    }
    return reception.exitCode;
}

} // namespace kx::cli
