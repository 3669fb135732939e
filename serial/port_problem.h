#pragma once

#include <QString>

namespace kx {

struct MessageTexts;

// Why a port could not be opened, or why it went away during a transfer.
struct PortProblem {
    enum class Kind {
        Permission,  // the user may not use the device
        NoDevice,    // no such device
        Busy,        // another program holds it
        Settings,    // it refuses a baud rate, data bits, parity or stop bits
        Removed,     // it vanished while open (a USB cable pulled)
        NoComDevice, // this system has no device for the port number
        Other,       // anything else: the system's own description is the reason
    };
    Kind kind = Kind::Other;
    QString device; // the device name or path, as the user chose it
    QString detail; // the system's description; the reason for Kind::Other
};

// The reason in the user's language: a hint of what to do where there is one.
QString problemReason(const PortProblem& problem, const MessageTexts& texts);

// "The port /dev/ttyUSB0 cannot be opened: <reason>".
QString portOpenFailedText(const PortProblem& problem, const MessageTexts& texts);

// "The connection through /dev/ttyUSB0 broke off: <reason>. Transferred: 42 bytes."
QString portLostText(const PortProblem& problem, qint64 bytesMoved, const MessageTexts& texts);

} // namespace kx
