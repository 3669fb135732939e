// Opening the port: the settings reach the device, a device that cannot be
// opened says why, and the device a setting names.

#include "app/message_texts.h"
#include "serial/port_names.h"
#include "serial/port_problem.h"
#include "serial/serial_link.h"
#include "serial_test_support.h"

#include <array>
#include <termios.h>

namespace {

using kx::LinkSettings;
using kx::PortProblem;
using kxtest::ptyLink;

// The line settings as the system holds them for the device.
termios lineSettings(const kxtest::PtyPair& pty) {
    termios t{};
    // The line settings belong to the device, not to a descriptor, so a second one reads what the
    // link has set. O_NOCTTY keeps the device from becoming the test's controlling terminal, and
    // O_NONBLOCK keeps open() from waiting for a carrier.
    const int fd = ::open(pty.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    ::tcgetattr(fd, &t);
    ::close(fd);
    return t;
}

TEST(SerialLink, InitierenAppliesFlowControlStopBitsAndBaudRate) {
    // A pseudo-terminal keeps these; it forces eight data bits without
    // parity, so those two cannot be seen here.
    struct Case {
        const char* name;
        std::string baud;
        std::string stopBits;
        bool cts;
        bool forceHardwareFlow;
        speed_t speed;
        bool handshake;
        bool twoStopBits;
    };
    // Hardware handshake is expected when either CTS is set or it is forced: the third case has
    // CTS off and still expects it. Speed and stop bits change from case to case, so a setting
    // left over from the case before would show.
    const std::array cases = {
        Case{"start values", "1200", "1", true, false, B1200, true, false},
        Case{"no CTS", "9600", "2", false, false, B9600, false, true},
        Case{"no CTS, forced for the connection test", "300", "1", false, true, B300, true, false},
    };
    kxtest::PtyPair pty;
    kx::SerialLink link;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkSettings settings = ptyLink(pty, "C", false, c.cts);
        settings.Baudrate = c.baud;
        settings.Stoppbits = c.stopBits;
        // The same link is opened again for each case without being closed here, so initieren()
        // has to apply new settings to a link already in use.
        const auto problem = link.initieren(settings, c.forceHardwareFlow);
        ASSERT_FALSE(problem.has_value()) << problem->detail.toStdString();
        const termios t = lineSettings(pty);
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        // The flags are masked out of c_cflag and compared as booleans, since the other bits of
        // that word are not under test.
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.handshake);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
    }
}

TEST(SerialLink, ReopensUnderAnotherDevice) {
    kxtest::PtyPair first;
    kxtest::PtyPair second;
    kx::SerialLink link;
    ASSERT_FALSE(link.initieren(ptyLink(first)).has_value());
    EXPECT_EQ(link.device().toStdString(), first.device());
    ASSERT_FALSE(link.initieren(ptyLink(second)).has_value());
    EXPECT_EQ(link.device().toStdString(), second.device());
    link.write("to the second");
    // write() may return before the bytes have left, so the test waits until no output is pending.
    kxtest::waitUntil([&] { return link.pendingOutput() == 0; });
    // "to the second" has 13 characters, which lets the read end as soon as the whole text is
    // there, or after five seconds at the latest.
    EXPECT_EQ(second.readAtLeast(13, std::chrono::seconds(5)), "to the second");
    // Nothing may arrive at the first device: this shows that the old port was really given up.
    EXPECT_EQ(first.readAvailable(), "");
}

TEST(SerialLink, MissingDeviceIsNoDevice) {
    kx::SerialLink link;
    LinkSettings settings;
    settings.Device = "/dev/kestrelix-no-such-port";
    const auto problem = link.initieren(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, PortProblem::Kind::NoDevice);
    // The problem carries the device as it was set, so a message can name it.
    EXPECT_EQ(problem->device.toStdString(), settings.Device);
    EXPECT_FALSE(link.isOpen());
}

TEST(SerialLink, BaudRateNoPortTakesIsASettingsProblem) {
    kxtest::PtyPair pty;
    kx::SerialLink link;
    LinkSettings settings = ptyLink(pty);
    // "12a" begins with digits, so a conversion that stops at the first other character would
    // accept it as 12. The device itself exists, hence the kind Settings and not NoDevice.
    settings.Baudrate = "12a";
    const auto problem = link.initieren(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, PortProblem::Kind::Settings);
    EXPECT_FALSE(link.isOpen());
}

TEST(SerialLink, PortNumberWithoutDeviceOnThisSystem) {
    kx::SerialLink link;
    LinkSettings settings;
    // Device is left alone, so the port number decides. No device belongs to number 0, and the
    // problem then carries the number itself in place of a path.
    settings.Comport = "0";
    const auto problem = link.initieren(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, PortProblem::Kind::NoComDevice);
    EXPECT_EQ(problem->device.toStdString(), "0");
}

TEST(PortNames, ChosenDeviceWinsOverThePortNumber) {
    struct Case {
        std::string comport;
        std::string device;
        std::string expected;
    };
    // A device counts after trimming: " /dev/ttyACM1 " loses its blanks, and one made of blanks
    // alone counts as none, so port 4 gives /dev/ttyS3. The array takes its size from the list,
    // which is why the Linux cases can drop out.
    const std::array cases = {
        Case{"2", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        Case{"3", " /dev/ttyACM1 ", "/dev/ttyACM1"},
#if defined(Q_OS_LINUX)
        Case{"2", "", "/dev/ttyS1"},
        Case{"4", "  ", "/dev/ttyS3"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comport + " / '" + c.device + "'");
        LinkSettings settings;
        settings.Comport = c.comport;
        settings.Device = c.device;
        EXPECT_EQ(kx::linkDevice(settings).toStdString(), c.expected);
    }
}

#if defined(Q_OS_LINUX)
TEST(PortNames, PortNumbersAreTheBuiltInSerialPortsOnLinux) {
    // Numbers 1 to 4 map to ttyS with the number less one; 0 and 5 lie just outside and give an
    // empty name.
    const std::array<std::pair<int, const char*>, 6> cases = {{
        {0, ""},
        {1, "/dev/ttyS0"},
        {2, "/dev/ttyS1"},
        {3, "/dev/ttyS2"},
        {4, "/dev/ttyS3"},
        {5, ""},
    }};
    for (const auto& [number, expected] : cases) {
        SCOPED_TRACE(number);
        // The list passed in holds a USB device alone. It must neither replace a built-in port nor
        // fill in for 0 or 5.
        EXPECT_EQ(kx::comPortDevice(number, {QStringLiteral("/dev/ttyUSB0")}).toStdString(),
                  expected);
    }
}
#endif

TEST(PortNames, ListText) {
    EXPECT_EQ(kx::portListText(QStringLiteral("ttyUSB0"), QStringLiteral("FT232R USB UART")),
              QStringLiteral("ttyUSB0 - FT232R USB UART"));
    // Without a description the separator goes too, so no " - " is left dangling.
    EXPECT_EQ(kx::portListText(QStringLiteral("ttyS0"), QString()), QStringLiteral("ttyS0"));
}

TEST(PortProblem, MessagesNameTheDeviceAndTheReason) {
    const kx::MessageTexts texts = kx::MessageTexts::defaults();
    const PortProblem noComDevice{PortProblem::Kind::NoComDevice, QStringLiteral("3"), {}};
    // For this kind the device field holds the port number, which the text puts behind "COM-Port".
    EXPECT_TRUE(kx::problemReason(noComDevice, texts).contains(QStringLiteral("COM-Port 3")));
    const PortProblem other{PortProblem::Kind::Other, QStringLiteral("/dev/ttyUSB0"),
                            QStringLiteral("Input/output error")};
    // For the kind Other the detail is handed on unchanged as the reason.
    EXPECT_EQ(kx::problemReason(other, texts), QStringLiteral("Input/output error"));
    const QString opened = kx::portOpenFailedText(other, texts);
    EXPECT_TRUE(opened.contains(QStringLiteral("/dev/ttyUSB0"))) << opened.toStdString();
    EXPECT_TRUE(opened.contains(QStringLiteral("Input/output error"))) << opened.toStdString();
    const PortProblem removed{PortProblem::Kind::Removed, QStringLiteral("/dev/ttyUSB0"), {}};
    const QString lost = kx::portLostText(removed, 42, texts);
    EXPECT_TRUE(lost.contains(QStringLiteral("/dev/ttyUSB0"))) << lost.toStdString();
    EXPECT_TRUE(lost.contains(QStringLiteral("42"))) << lost.toStdString();
    // A percent sign left in the text would mean that a placeholder was not filled in.
    EXPECT_FALSE(lost.contains(QStringLiteral("%"))) << lost.toStdString();
}

} // namespace
