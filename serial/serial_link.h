#pragma once

#include "serial/port_problem.h"
#include "transfer/parity_marks.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <optional>

namespace kx {

struct LinkSettings;

// The serial port a transfer runs over (`ComPort1`). `initieren` opens and
// configures it from the link settings at the start of every transfer.
// A port that fails while open, as a pulled USB adapter does, is closed at
// once and reported by `lost`, so nothing keeps polling a dead device.
class SerialLink : public QObject {
    Q_OBJECT

public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // Opens the device of the settings (reopening when another one is open)
    // and applies baud rate, data bits, parity (with checking), stop bits and
    // flow control: hardware handshake with `CTS` or when
    // `forceHardwareFlow`, else none with RTS inactive. DTR stays inactive.
    // Gives the problem when the port cannot be opened or configured; the
    // port is closed then.
    std::optional<PortProblem> initieren(const LinkSettings& link, bool forceHardwareFlow = false);

    bool isOpen() const { return port_.isOpen(); }
    QString device() const { return device_; }
    void close();

    // Hands bytes to the port; they leave as the line and the flow control
    // allow.
    void write(const QByteArray& bytes);
    // Bytes written but not yet out of the PC: those the port still buffers
    // and, where the system tells, those in its output queue.
    qint64 pendingOutput() const;
    // Drops every byte not yet sent.
    void discardOutput();

    // What came in since the last call. With parity on, a byte received with
    // a parity error is kept and `parityError` follows once the caller has
    // returned to the event loop.
    QByteArray readAll();

signals:
    void bytesArrived();
    void parityError();
    // The open port failed; it has been closed.
    void lost(const kx::PortProblem& problem);

private:
    void onError(QSerialPort::SerialPortError error);
    PortProblem problemOf(QSerialPort::SerialPortError error) const;
    void markParityErrors(bool on);

    QSerialPort port_;
    QString device_;
    // Set while the driver marks bytes that came with a parity error.
    std::optional<ParityMarkReader> marks_;
};

} // namespace kx
