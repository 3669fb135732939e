// The send session over a real pseudo-terminal pair: what the pocket
// computer reads at the other end, stopping, the stall question, the pause
// after a line end without CTS, and a port that vanishes mid-send.

#include "serial/send_session.h"
#include "serial/serial_link.h"
#include "serial_test_support.h"
#include "transfer/line_end.h"

#include <QElapsedTimer>
#include <array>
#include <optional>
#include <vector>

namespace {

using kx::LinkSettings;
using kx::SendOutcome;
using kx::SendPump;
using kx::SendSession;
using kxtest::MasterReader;
using kxtest::ptyLink;
using kxtest::waitUntil;
using namespace std::chrono_literals;

// Comparing texts makes a failed check print "Lost" or "Stopped" in place of a bare enum value.
std::string endText(SendOutcome::End end) {
    switch (end) {
    case SendOutcome::End::Complete:
        return "Complete";
    case SendOutcome::End::Stopped:
        return "Stopped";
    case SendOutcome::End::Lost:
        return "Lost";
    }
    // Reached only by a value outside the three cases; "?" equals none of the expected texts, so
    // such an outcome fails the check.
    return "?";
}

// A pseudo-terminal pair with the port under test opened on its slave side.
class SendSessionTest : public ::testing::Test {
protected:
    // Opens the port with the settings; a failure ends the test.
    void open(const LinkSettings& settings, bool forceHardwareFlow = false) {
        const auto problem = link_.initieren(settings, forceHardwareFlow);
        ASSERT_FALSE(problem.has_value()) << problem->detail.toStdString();
        ASSERT_TRUE(link_.isOpen());
    }

    // Collects what a session signals. The connections hold it by reference, so a Run is declared
    // before its session and outlives it.
    struct Run {
        std::optional<SendOutcome> outcome;
        std::vector<int> progress;
        int stalls = 0;
    };

    // Starts a session and connects its signals to `run`.
    std::unique_ptr<SendSession> startSession(SendPump pump, bool cts, Run& run) {
        // The session is returned unstarted with its signals already connected, so a signal sent
        // as early as start() is recorded. Callers can still set the timing or add connections
        // first.
        auto session = std::make_unique<SendSession>(link_, std::move(pump), cts);
        QObject::connect(session.get(), &SendSession::finished,
                         [&run](const SendOutcome& outcome) { run.outcome = outcome; });
        QObject::connect(session.get(), &SendSession::progressed,
                         [&run](int percent) { run.progress.push_back(percent); });
        QObject::connect(session.get(), &SendSession::stalled, [&run] { ++run.stalls; });
        return session;
    }

    // Sends the pump to the end with the master reading; gives what it read.
    std::string sendAll(SendPump pump, bool cts, Run& run) {
        // The reader is there before the first byte leaves, so the line cannot fill up and stall
        // the send.
        MasterReader reader(pty_);
        auto session = startSession(std::move(pump), cts, run);
        session->start();
        // A timeout is noted here but does not stop the helper; run.outcome then stays empty,
        // which is why the callers assert it before using it.
        EXPECT_TRUE(waitUntil([&] { return run.outcome.has_value(); }));
        return reader.drain();
    }

    // Declared before the link so that it is destroyed after it, and the link still has its device
    // while closing.
    kxtest::PtyPair pty_;
    kx::SerialLink link_;
};

TEST_F(SendSessionTest, TextReachesTheOtherEndConverted) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t rangeStart;
        std::size_t rangeEnd; // npos: the whole text
        std::string crtyp;
        bool autoEndCode;
        std::string expected;
    };
    constexpr auto all = std::string::npos;
    // In "A\\r\\r\\nB" the first CR is a line end of its own and the CR LF a second, so "L" gives
    // two LF. The end code 1A is added unless the text already ends with it. A selection runs up
    // to but not including its end: 2 to 5 of "0123456789" is "234", and an end of 99 is cut to
    // the text's length.
    const std::array cases = {
        Case{"CR LF under F", "A\r\nB", 0, all, "F", false, "A\r\nB"},
        Case{"CR LF under C", "A\r\nB", 0, all, "C", false, "A\rB"},
        Case{"CR LF under L", "A\r\nB", 0, all, "L", false, "A\nB"},
        Case{"CR LF under I", "A\r\nB", 0, all, "I", false, "A\r\nB"},
        Case{"lone LF under C", "A\nB", 0, all, "C", false, "A\rB"},
        Case{"CR CR LF stays two line ends", "A\r\r\nB", 0, all, "L", false, "A\n\nB"},
        Case{"end code appended", "10 END\r\n", 0, all, "C", true, "10 END\r\x1a"},
        Case{"end code not appended", "10 END\r\n", 0, all, "C", false, "10 END\r"},
        Case{"last byte is the end code", "AB\x1a", 0, all, "C", true, "AB\x1a"},
        Case{"empty text sends only the end code", "", 0, all, "C", true, "\x1a"},
        Case{"empty text without end code", "", 0, all, "C", false, ""},
        Case{"selection", "0123456789", 2, 5, "C", false, "234"},
        Case{"selection with end code", "0123456789", 2, 5, "F", true, "234\x1a"},
        Case{"selection cut at the text's end", "0123", 2, 99, "C", false, "23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkSettings settings = ptyLink(pty_, c.crtyp, c.autoEndCode);
        // All cases run over the same pair, so the link is opened again with the settings of the
        // case.
        open(settings);
        Run run;
        // npos is turned into the text's length here, which keeps the cut-off of a too large end
        // to the one case that tests it.
        const std::size_t end = c.rangeEnd == all ? c.text.size() : c.rangeEnd;
        const std::string got =
            sendAll(SendPump::forText(c.text, c.rangeStart, end, settings), true, run);
        ASSERT_TRUE(run.outcome.has_value());
        EXPECT_EQ(endText(run.outcome->end), "Complete");
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(run.outcome->bytesWritten, static_cast<qint64>(c.expected.size()));
        // An empty text may end without reporting progress; if there was any, the last report has
        // to be 100.
        if (!run.progress.empty()) {
            EXPECT_EQ(run.progress.back(), 100);
        }
    }
}

TEST_F(SendSessionTest, FileWithAndWithoutTheCodeListFilter) {
    struct Case {
        const char* name;
        bool ml;
        bool autoEndCode;
        std::string expected;
    };
    // With the filter, the blank and the text from the semicolon to the line end are dropped: "12
    // ;x" leaves "12". The line end stays and becomes CR under "C".
    const std::string content = "12 ;x\r\n34";
    const std::array cases = {
        Case{".ML file", true, false, "12\r34"},
        Case{".ML file with end code", true, true, "12\r34\x1a"},
        Case{"other file", false, false, "12 ;x\r34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkSettings settings = ptyLink(pty_, "C", c.autoEndCode);
        open(settings);
        Run run;
        const std::string got = sendAll(SendPump::forFile(content, c.ml, settings), true, run);
        ASSERT_TRUE(run.outcome.has_value());
        EXPECT_EQ(endText(run.outcome->end), "Complete");
        EXPECT_EQ(got, c.expected);
        // Sent and total count bytes of the source, not of the output. All 9 bytes count as sent
        // although the filtered case puts just 5 on the line.
        EXPECT_EQ(run.outcome->sentCount, content.size());
        EXPECT_EQ(run.outcome->total, content.size());
    }
}

// The connection test sends TEST and the line end through a pump that lets
// every byte pass, with hardware flow forced on whatever CTS says.
TEST_F(SendSessionTest, ConnectionTestBytesUnderEachLineEnd) {
    struct Case {
        std::string crtyp;
        std::string expected;
    };
    const std::array cases = {
        Case{"C", "TEST\r"},
        Case{"L", "TEST\n"},
        Case{"F", "TEST\r\n"},
        Case{"I", "TEST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crtyp);
        // CTS is off in the settings and forced in open(), the combination in which the connection
        // test has to bring its own flow control.
        LinkSettings settings = ptyLink(pty_, c.crtyp, true, false);
        open(settings, true);
        // The bytes already contain the line end of the chosen type. The copy with "I" and no end
        // code keeps the pump from converting them again or adding 1A, while the link stays open
        // under the original settings.
        LinkSettings passThrough = settings;
        passThrough.Crtyp = "I";
        passThrough.Autoendcode = false;
        const std::string bytes = kx::connectionTestBytes(c.crtyp);
        Run run;
        // The session is told that CTS is in use, matching the forced hardware flow, so it adds no
        // pauses after line ends.
        const std::string got =
            sendAll(SendPump::forText(bytes, 0, bytes.size(), passThrough), true, run);
        ASSERT_TRUE(run.outcome.has_value());
        EXPECT_EQ(endText(run.outcome->end), "Complete");
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SendSessionTest, StopAfterTheFirstProgress) {
    const LinkSettings settings = ptyLink(pty_);
    open(settings);
    // Long enough that the first progress comes well before the end; a text sent in one go would
    // be complete before the stop could count.
    const std::string text(4000, 'S');
    MasterReader reader(pty_);
    Run run;
    auto session = startSession(SendPump::forText(text, 0, text.size(), settings), true, run);
    // The stop is requested from inside the session's own signal, so the session has to cope with
    // being stopped while it is still reporting progress.
    QObject::connect(session.get(), &SendSession::progressed, session.get(),
                     [&session] { session->requestStop(); });
    session->start();
    ASSERT_TRUE(waitUntil([&] { return run.outcome.has_value(); }));
    EXPECT_EQ(endText(run.outcome->end), "Stopped");
    EXPECT_LT(run.outcome->sentCount, text.size());
    EXPECT_FALSE(session->running());
    // Gives bytes already on their way time to arrive, and would let a session that wrongly went
    // on sending show itself, before the reader is checked.
    kxtest::runFor(50ms);
    EXPECT_LT(reader.drain().size(), text.size());
}

// The master stops reading until the pseudo-terminal's buffer is full: the
// bytes can no longer leave, and the session asks whether to stop.
class StallTest : public SendSessionTest {
protected:
    void SetUp() override {
        // The buffer's size depends on the system, so it is measured. A text no larger than that
        // could disappear into the buffer without a stall; 4096 more bytes make sure that some
        // have nowhere to go.
        const std::size_t capacity = kxtest::ptyCapacity();
        ASSERT_GT(capacity, 0u);
        text_ = std::string(capacity + 4096, 'Z');
        settings_ = ptyLink(pty_);
        open(settings_);
    }

    std::string text_;
    LinkSettings settings_;
};

TEST_F(StallTest, AnsweringStopEndsTheSend) {
    // With false the reader exists but takes nothing, so the buffer stays full once it has filled.
    MasterReader reader(pty_, false);
    Run run;
    auto session = startSession(SendPump::forText(text_, 0, text_.size(), settings_), true, run);
    // Shortens the wait before a stall is reported to 200 ms; the pause after a line end keeps its
    // usual value.
    session->setTiming(200ms, kx::kLineEndPause);
    session->start();
    // Waiting for either event makes a session that ends too early fail on the next check and not
    // after 30 seconds.
    ASSERT_TRUE(waitUntil([&] { return run.stalls > 0 || run.outcome.has_value(); }, 30s));
    EXPECT_FALSE(run.outcome.has_value());
    EXPECT_TRUE(session->waitingForAnswer());
    // The answer true means stop, false means go on waiting.
    session->resolveStall(true);
    ASSERT_TRUE(waitUntil([&] { return run.outcome.has_value(); }));
    EXPECT_EQ(endText(run.outcome->end), "Stopped");
    EXPECT_LT(run.outcome->sentCount, text_.size());
    // The question may come once: neither waiting for the answer nor stopping may raise it again.
    EXPECT_EQ(run.stalls, 1);
}

TEST_F(StallTest, AnsweringWaitThenReadingCompletesWithEveryByte) {
    MasterReader reader(pty_, false);
    Run run;
    auto session = startSession(SendPump::forText(text_, 0, text_.size(), settings_), true, run);
    session->setTiming(200ms, kx::kLineEndPause);
    session->start();
    ASSERT_TRUE(waitUntil([&] { return run.stalls > 0 || run.outcome.has_value(); }, 30s));
    ASSERT_FALSE(run.outcome.has_value());
    session->resolveStall(false);
    // The answer takes effect within the call, before the event loop runs again.
    EXPECT_FALSE(session->waitingForAnswer());
    // The pocket computer is ready again.
    reader.setReading(true);
    ASSERT_TRUE(waitUntil([&] { return run.outcome.has_value(); }, 30s));
    EXPECT_EQ(endText(run.outcome->end), "Complete");
    EXPECT_EQ(run.outcome->sentCount, text_.size());
    // Compares the whole text, so a byte lost or sent twice around the stall would be found.
    EXPECT_EQ(reader.drain(), text_);
}

// Without CTS every CR or LF written is followed by a pause, so the pocket
// computer can store the line; only the lower bound is a rule.
TEST_F(SendSessionTest, PauseAfterEachLineEndWithoutCts) {
    const LinkSettings settings = ptyLink(pty_, "F", false, false);
    open(settings);
    const std::string text = "A\r\nB\r\nC\r\n";
    // The text has six line-end bytes, so the send takes at least 6 x 60 = 360 ms. No upper limit
    // is checked, as a busy machine may need longer.
    constexpr auto pause = 60ms;
    MasterReader reader(pty_);
    Run run;
    // The session gets CTS as false just as the settings do; this argument is what turns the
    // pauses on.
    auto session = startSession(SendPump::forText(text, 0, text.size(), settings), false, run);
    // The time allowed before a stall stays far above the 60 ms pause, so the two cannot be
    // confused.
    session->setTiming(1000ms, pause);
    QElapsedTimer clock;
    clock.start();
    session->start();
    ASSERT_TRUE(waitUntil([&] { return run.outcome.has_value(); }));
    // Three lines under "F": three CR and three LF, each followed by a pause.
    EXPECT_GE(clock.elapsed(), 6 * pause.count());
    EXPECT_EQ(endText(run.outcome->end), "Complete");
    EXPECT_EQ(reader.drain(), text);
}

TEST_F(SendSessionTest, PortVanishingMidSendEndsItAsLost) {
    const LinkSettings settings = ptyLink(pty_);
    open(settings);
    const std::string text(4000, 'V');
    // Held by pointer so that it can be taken away in the middle of the send, before the master it
    // reads from is closed.
    auto reader = std::make_unique<MasterReader>(pty_);
    Run run;
    auto session = startSession(SendPump::forText(text, 0, text.size(), settings), true, run);
    bool pulled = false;
    // At 10 percent some bytes have gone and up to 3600 of the 4000 are still to come, so the port
    // vanishes in mid-send. The flag lets this happen once, even if more progress is reported
    // afterwards.
    QObject::connect(session.get(), &SendSession::progressed, session.get(), [&](int percent) {
        if (percent >= 10 && !pulled) {
            pulled = true;
            reader.reset();
            pty_.closeMaster();
        }
    });
    session->start();
    ASSERT_TRUE(waitUntil([&] { return run.outcome.has_value(); }));
    // Makes sure the loss came from the closed master and not from a session that failed before
    // reaching 10 percent.
    EXPECT_TRUE(pulled);
    EXPECT_EQ(endText(run.outcome->end), "Lost");
    EXPECT_EQ(run.outcome->problem.kind, kx::PortProblem::Kind::Removed);
    // The outcome names the device even though the link has been closed by then.
    EXPECT_EQ(run.outcome->problem.device.toStdString(), pty_.device());
    EXPECT_LT(run.outcome->sentCount, text.size());
    EXPECT_FALSE(link_.isOpen());
    EXPECT_FALSE(session->running());
}

} // namespace
