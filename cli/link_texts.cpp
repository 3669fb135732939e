/*
 * Puts port failures into words for the terminal: portReason passes the problem to the shared
 * problemReason with this tool's own set of texts, and portOpenFailed sets the device or port
 * number before that reason.
 */
#include "link_texts.h"

#include "app/message_texts.h"
#include "cli_support.h"
#include "serial/port_problem.h"

namespace kx::cli {
namespace {

// Built once, at the first call. It starts from the defaults, so a text that is not replaced here
// keeps its default wording.
const MessageTexts& englishTexts() {
    static const MessageTexts texts = [] {
        MessageTexts t = MessageTexts::defaults();
        t.ReasonPermission = "permission denied; on Linux add your user to the group dialout "
                             "(sudo usermod -aG dialout $USER) and log in again";
        t.ReasonNoDevice = "no such device (is the cable plugged in?)";
        t.ReasonBusy = "the device is in use by another program";
        t.ReasonSettings =
            "the device does not accept the settings (baud rate, data bits, parity or stop bits)";
        t.ReasonRemoved = "the device was removed";
        t.ReasonNoComDevice = "this system has no device for port number %1; name the device "
                              "with --port, such as --port /dev/ttyUSB0";
        return t;
    }();
    return texts;
}

} // namespace

std::string portReason(const PortProblem& problem) {
    return problemReason(problem, englishTexts()).toStdString();
}

std::string portOpenFailed(const PortProblem& problem) {
    const std::string device = problem.device.toStdString();
    // For NoComDevice the problem's device text is worded as a port number, so "2" reads "cannot
    // open port number 2: ...".
    const std::string what = problem.kind == PortProblem::Kind::NoComDevice
                                 ? "port number " + shown(device)
                                 : shown(device);
    return "cannot open " + what + ": " + portReason(problem);
}

} // namespace kx::cli
