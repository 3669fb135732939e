/*
 * Turns the link settings into the device path that SerialLink opens, with an explicitly chosen
 * device taking precedence over the port number, and builds the sorted port list from the same
 * system query.
 */
#include "serial/port_names.h"

#include "text/cp1252.h"
#include "transfer/link_settings.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace kx {

QString comPortDevice(int number, const QStringList& listed) {
    if (number < 1 || number > 4) {
        return {};
    }
#if defined(Q_OS_WIN)
    Q_UNUSED(listed);
    return QStringLiteral("COM%1").arg(number);
#elif defined(Q_OS_LINUX)
    Q_UNUSED(listed);
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#else
    QStringList sorted = listed;
    // Sorting a copy makes the number independent of the order in which the system reports its
    // ports; with two ports listed, 2 gives the later name and 3 an empty string.
    std::sort(sorted.begin(), sorted.end());
    return number <= sorted.size() ? sorted.at(number - 1) : QString();
#endif
}

QString linkDevice(const LinkSettings& link) {
    // Settings hold Windows-1252 bytes, as every text of the program does.
    const QString chosen = QString::fromStdString(cp1252ToUtf8(link.Device)).trimmed();
    // The text was trimmed, so a device setting of blanks alone counts as unset and the port
    // number decides.
    if (!chosen.isEmpty()) {
        return chosen;
    }
    QStringList listed;
#if !defined(Q_OS_WIN) && !defined(Q_OS_LINUX)
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        listed << info.systemLocation();
    }
#endif
    // toInt gives 0 for text that is not a number, which the range check turns into an empty
    // device; initieren then reports NoComDevice.
    return comPortDevice(QString::fromStdString(link.Comport).toInt(), listed);
}

QString portListText(const QString& name, const QString& description) {
    return description.isEmpty() ? name : name + QStringLiteral(" - ") + description;
}

QList<ListedPort> listedPorts() {
    QList<ListedPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append({info.systemLocation(), portListText(info.portName(), info.description())});
    }
    std::sort(ports.begin(), ports.end(),
              [](const ListedPort& a, const ListedPort& b) { return a.device < b.device; });
    return ports;
}

} // namespace kx
