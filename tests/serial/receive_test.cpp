// Receiving over a real pseudo-terminal pair: bytes the pocket computer
// writes reach the file by the line-end table, a file that cannot be written
// says so, and a port that vanishes mid-reception is closed and reported.

#include "serial/receive_file.h"
#include "serial/serial_link.h"
#include "serial_test_support.h"

#include <QTemporaryDir>
#include <array>
#include <fstream>
#include <optional>

namespace {

using kx::ReceiveFile;
using kxtest::ptyLink;
using kxtest::waitUntil;

// Reads in binary, so CR and LF come back as they were written. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string slurp(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets a fresh folder, pseudo-terminal and open link. The members are destroyed in
// reverse order, so the link goes before the pair it is connected to.
class ReceiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests can take an
        // open link for granted.
        ASSERT_TRUE(dir_.isValid());
        const auto problem = link_.initieren(ptyLink(pty_));
        ASSERT_FALSE(problem.has_value()) << problem->detail.toStdString();
    }

    // Feeds every byte that arrives into the file, as the reception does.
    void receiveInto(ReceiveFile& file, const std::string& crtyp) {
        // The file is held by reference and the type by copy: the file must still exist whenever
        // the event loop delivers bytes.
        QObject::connect(&link_, &kx::SerialLink::bytesArrived, &link_, [this, &file, crtyp] {
            const QByteArray bytes = link_.readAll();
            // Counts bytes taken from the line, not those written, so a test can wait for all that
            // was sent even where the table drops some.
            received_ += bytes.size();
            if (!file.take(bytes.toStdString(), crtyp)) {
                failed_ = true;
            }
        });
    }

    QTemporaryDir dir_;
    kxtest::PtyPair pty_;
    kx::SerialLink link_;
    qint64 received_ = 0;
    bool failed_ = false;
};

TEST_F(ReceiveTest, BytesReachTheFileByTheLineEndTable) {
    struct Case {
        std::string crtyp;
        std::string expected;
    };
    // The text holds a lone CR, a lone LF and a CR LF pair, so each kind of line end meets each of
    // the four types.
    const std::string sent = "10 END\r20 X\n30 Y\r\n";
    // "C" drops LF and "L" drops CR, "F" writes CR LF for a CR and drops LF, and "I" changes
    // nothing.
    const std::array cases = {
        Case{"I", "10 END\r20 X\n30 Y\r\n"},
        Case{"C", "10 END\r20 X30 Y\r"},
        Case{"L", "10 END20 X\n30 Y\n"},
        Case{"F", "10 END\r\n20 X30 Y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crtyp);
        const QString path = dir_.filePath(QString::fromStdString("in_" + c.crtyp + ".txt"));
        ReceiveFile file;
        ASSERT_TRUE(file.open(path)) << file.errorString().toStdString();
        // Without the reset the wait below would be met at once by the count of the case before.
        received_ = 0;
        receiveInto(file, c.crtyp);
        pty_.writeMaster(sent);
        ASSERT_TRUE(waitUntil([&] { return received_ >= static_cast<qint64>(sent.size()); }));
        // The link outlives the file of this case. A handler left connected would take the next
        // case's bytes with readAll() and write to a file that is gone.
        QObject::disconnect(&link_, &kx::SerialLink::bytesArrived, nullptr, nullptr);
        EXPECT_FALSE(failed_);
        EXPECT_TRUE(file.close());
        EXPECT_EQ(slurp(path), c.expected);
        // The count is of bytes after conversion: under "C" the 18 sent become 16.
        EXPECT_EQ(file.bytesWritten(), static_cast<qint64>(c.expected.size()));
    }
}

// Every batch reaches the system at once: a crash loses nothing received.
TEST_F(ReceiveTest, ReceivedBytesAreOnDiskBeforeTheFileIsClosed) {
    const QString path = dir_.filePath(QStringLiteral("through.txt"));
    ReceiveFile file;
    ASSERT_TRUE(file.open(path));
    receiveInto(file, "C");
    pty_.writeMaster("10 PRINT 1\r");
    ASSERT_TRUE(waitUntil([&] { return received_ >= 11; }));
    // Read while the file is still open, so bytes held back in a buffer of the program would be
    // missing here.
    EXPECT_EQ(slurp(path), "10 PRINT 1\r");
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isOpen());
}

TEST_F(ReceiveTest, OpeningEmptiesAnOldFile) {
    const QString path = dir_.filePath(QStringLiteral("old.txt"));
    // The temporary stream closes at the end of the statement, so the old content is in the file
    // before it is opened again.
    std::ofstream(path.toStdString()) << "old content";
    ReceiveFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(slurp(path), "");
}

TEST_F(ReceiveTest, FileThatCannotBeWrittenSaysWhy) {
    ReceiveFile file;
    // On Linux /dev/full opens normally but fails each write as if the disk were full, so the
    // error has to come from take().
    ASSERT_TRUE(file.open(QStringLiteral("/dev/full")));
    EXPECT_FALSE(file.take("10 END\r", "C"));
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(file.bytesWritten(), 0);
}

TEST_F(ReceiveTest, FolderThatDoesNotExistSaysWhy) {
    ReceiveFile file;
    EXPECT_FALSE(file.open(dir_.filePath(QStringLiteral("gone/file.txt"))));
    EXPECT_FALSE(file.errorString().isEmpty());
    // A failed open leaves the object usable: take() refuses the bytes by returning false.
    EXPECT_FALSE(file.take("x", "C"));
}

TEST_F(ReceiveTest, PortVanishingMidReceptionIsReportedAndClosed) {
    const QString path = dir_.filePath(QStringLiteral("cut.txt"));
    ReceiveFile file;
    ASSERT_TRUE(file.open(path));
    receiveInto(file, "I");
    std::optional<kx::PortProblem> lost;
    QObject::connect(&link_, &kx::SerialLink::lost,
                     [&lost](const kx::PortProblem& problem) { lost = problem; });
    pty_.writeMaster("10 A\r");
    // The bytes have to be in before the master closes, or they could be lost together with the
    // port.
    ASSERT_TRUE(waitUntil([&] { return received_ >= 5; }));
    // Closing the master side hangs up the slave, which the link sees as a device pulled out.
    pty_.closeMaster();
    ASSERT_TRUE(waitUntil([&] { return lost.has_value(); }));
    EXPECT_EQ(lost->kind, kx::PortProblem::Kind::Removed);
    EXPECT_EQ(lost->device.toStdString(), pty_.device());
    EXPECT_FALSE(link_.isOpen());
    EXPECT_TRUE(file.close());
    EXPECT_EQ(slurp(path), "10 A\r");
}

} // namespace
