#pragma once

#include <QString>
#include <QStringList>

namespace kx {

struct LinkSettings;

// The device the link opens: the chosen device when there is one, else the
// device of the port number `Comport`. Empty when this system has no device
// for that number.
QString linkDevice(const LinkSettings& link);

// The device of port number 1 to 4 on this system: COM1 to COM4 on Windows,
// the built-in serial ports /dev/ttyS0 to /dev/ttyS3 on Linux, and elsewhere
// the n-th of the serial devices the system lists (`listed`, sorted by name).
// Empty when there is no such device or the number is not 1 to 4.
QString comPortDevice(int number, const QStringList& listed);

// One line of a port list: "ttyUSB0 - FT232R USB UART", or the name alone
// when the system gives no description.
QString portListText(const QString& name, const QString& description);

// The serial ports the system reports, as (device path, list text) pairs.
struct ListedPort {
    QString device;
    QString text;
};
QList<ListedPort> listedPorts();

} // namespace kx
