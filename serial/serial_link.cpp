#include "serial/serial_link.h"

#include "serial/port_names.h"
#include "transfer/link_rules.h"
#include "transfer/link_settings.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kx {

SerialLink::SerialLink(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &SerialLink::bytesArrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink() = default;

std::optional<PortProblem> SerialLink::initieren(const LinkSettings& link, bool forceHardwareFlow) {
    const QString device = linkDevice(link);
    if (device.isEmpty()) {
        return PortProblem{
            PortProblem::Kind::NoComDevice, QString::fromStdString(link.Comport), {}};
    }
    if (port_.isOpen() && device != device_) {
        close();
    }
    device_ = device;
    if (!port_.isOpen()) {
        port_.setPortName(device);
        port_.clearError();
        if (!port_.open(QIODevice::ReadWrite)) {
            return problemOf(port_.error());
        }
    }

    const auto fail = [this](PortProblem::Kind kind) {
        PortProblem problem{kind, device_, port_.errorString()};
        close();
        return problem;
    };
    const std::optional<std::int32_t> baud = baudRateValue(link.Baudrate);
    if (!baud || !port_.setBaudRate(*baud)) {
        return fail(PortProblem::Kind::Settings);
    }
    const bool configured =
        port_.setDataBits(link.Datenbits == "7" ? QSerialPort::Data7 : QSerialPort::Data8) &&
        port_.setParity(link.Parity == "E"   ? QSerialPort::EvenParity
                        : link.Parity == "O" ? QSerialPort::OddParity
                                             : QSerialPort::NoParity) &&
        port_.setStopBits(link.Stoppbits == "2" ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (!configured) {
        return fail(PortProblem::Kind::Settings);
    }
    const bool hardwareFlow = link.CTS || forceHardwareFlow;
    if (!port_.setFlowControl(hardwareFlow ? QSerialPort::HardwareControl
                                           : QSerialPort::NoFlowControl)) {
        return fail(PortProblem::Kind::Settings);
    }
    // Modem lines: not every device has them (a pseudo-terminal has none),
    // and the link works without setting them, so a refusal is no failure.
    port_.setDataTerminalReady(false);
    if (!hardwareFlow) {
        port_.setRequestToSend(false);
    }
    markParityErrors(link.Parity == "E" || link.Parity == "O");
    port_.clearError();
    return std::nullopt;
}

void SerialLink::markParityErrors(bool on) {
    marks_.reset();
#if defined(Q_OS_UNIX)
    // Qt's port reports no parity errors of its own; the terminal driver
    // marks the bytes when asked to, and readAll takes the marks out.
    if (!on) {
        return;
    }
    const int fd = static_cast<int>(port_.handle());
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return;
    }
    tio.c_iflag |= INPCK | PARMRK;
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | ISTRIP);
    if (::tcsetattr(fd, TCSANOW, &tio) == 0) {
        marks_.emplace();
    }
#else
    Q_UNUSED(on);
#endif
}

void SerialLink::close() {
    marks_.reset();
    if (port_.isOpen()) {
        port_.close();
    }
}

void SerialLink::write(const QByteArray& bytes) {
    if (port_.isOpen()) {
        port_.write(bytes);
    }
}

qint64 SerialLink::pendingOutput() const {
    if (!port_.isOpen()) {
        return 0;
    }
    qint64 pending = port_.bytesToWrite();
#if defined(Q_OS_UNIX)
    int queued = 0;
    if (::ioctl(static_cast<int>(port_.handle()), TIOCOUTQ, &queued) == 0 && queued > 0) {
        pending += queued;
    }
#endif
    return pending;
}

void SerialLink::discardOutput() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Output);
    }
}

QByteArray SerialLink::readAll() {
    if (!port_.isOpen()) {
        return {};
    }
    const QByteArray raw = port_.readAll();
    if (!marks_) {
        return raw;
    }
    const ParityMarkReader::Result read =
        marks_->read(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
    if (read.errors > 0) {
        QMetaObject::invokeMethod(this, &SerialLink::parityError, Qt::QueuedConnection);
    }
    return QByteArray::fromStdString(read.bytes);
}

PortProblem SerialLink::problemOf(QSerialPort::SerialPortError error) const {
    PortProblem problem{PortProblem::Kind::Other, device_, port_.errorString()};
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        problem.kind = PortProblem::Kind::NoDevice;
        break;
    case QSerialPort::PermissionError: {
        // The system says "permission" both for a device the user may not
        // open and for one another program has locked; only the first is
        // mended by joining the device's group.
#if defined(Q_OS_UNIX)
        const QByteArray path = QFileInfo(device_).absoluteFilePath().toLocal8Bit();
        const bool mayUse = ::access(path.constData(), R_OK | W_OK) == 0;
#else
        const bool mayUse = false;
#endif
        problem.kind = mayUse ? PortProblem::Kind::Busy : PortProblem::Kind::Permission;
        break;
    }
    case QSerialPort::OpenError:
        problem.kind = PortProblem::Kind::Busy;
        break;
    case QSerialPort::UnsupportedOperationError:
        problem.kind = PortProblem::Kind::Settings;
        break;
    default:
        break;
    }
    return problem;
}

void SerialLink::onError(QSerialPort::SerialPortError error) {
    // Read and write failures and a vanished device leave nothing to do with
    // the port but close it; a pseudo-terminal whose other end closed says
    // ReadError first, a pulled USB adapter ResourceError.
    const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                       error == QSerialPort::WriteError;
    if (!fatal || !port_.isOpen()) {
        return;
    }
    PortProblem problem{PortProblem::Kind::Removed, device_, port_.errorString()};
    close();
    emit lost(problem);
}

} // namespace kx
