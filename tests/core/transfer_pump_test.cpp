/*
 * Drives SendPump step by step without a timer and compares the bytes, progress values and final
 * status with tables of expected results. A pump is built from a text range or a file content plus
 * link settings, and each step takes one byte or one line end, converts or filters it and reports
 * how far the source has been consumed. The end code goes out with the last step, and a stop
 * request ends the send without it. Most tests go through runToEnd; those about stopping call step
 * themselves, because the order of the calls is what they check.
 */
#include "transfer/send_pump.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

// By default no end code is appended, so tests of line ends and filtering see only the converted
// source. The end code stays in its written form here, such as &1A, and is not yet a byte.
LinkSettings linkWith(std::string_view crtyp, bool autoEndCode = false,
                      std::string_view endCode = "&1A") {
    LinkSettings link;
    link.Crtyp = crtyp;
    link.Autoendcode = autoEndCode;
    link.Endcode = endCode;
    return link;
}

// Keeps the output both joined and per step. steps has an entry for every step, even an empty one,
// while progress has entries only for steps that reported a value, so the two can differ in
// length.
struct PumpRun {
    std::string bytes;
    std::vector<int> progress;
    std::vector<std::string> steps;
    PumpStatus status = PumpStatus::Running;
};

// Steps the pump to its end as the timer would, with no stop.
PumpRun runToEnd(SendPump pump) {
    PumpRun run;
    // The bound turns a pump that never finishes into a failed comparison instead of a hanging
    // test: status then stays Running.
    for (int guard = 0; guard < 1'000'000; ++guard) {
        PumpStep step = pump.step(false);
        // The bytes are collected before the status is looked at, because the final step can still
        // carry data and the end code.
        run.bytes += step.bytes;
        run.steps.push_back(step.bytes);
        if (step.progress) {
            run.progress.push_back(*step.progress);
        }
        if (step.status != PumpStatus::Running) {
            run.status = step.status;
            break;
        }
    }
    return run;
}

std::string sendText(std::string_view text, const LinkSettings& link) {
    return runToEnd(SendPump::forText(std::string(text), 0, text.size(), link)).bytes;
}

// ml switches the code-list filter on. It is passed directly, so the file name rule plays no part
// in these sends.
std::string sendFile(std::string_view content, bool ml, const LinkSettings& link) {
    return runToEnd(SendPump::forFile(std::string(content), ml, link)).bytes;
}

TEST(TransferTextPump, LineEndConversions) {
    struct Case {
        std::string_view text;
        std::string_view crtyp;
        std::string_view sent;
    };
    const std::array cases = {
        Case{"A\r\nB", "F", "A\r\nB"},
        Case{"A\r\nB", "C", "A\rB"},
        Case{"A\r\nB", "L", "A\nB"},
        Case{"A\r\nB", "I", "A\r\nB"},
        Case{"A\nB", "C", "A\rB"},
        Case{"A\rB", "F", "A\r\nB"},
        Case{"A\n\rB", "C", "A\r\rB"},
        Case{"A\r\n\r\nB", "L", "A\n\nB"},
        Case{"A\r\n", "F", "A\r\n"},
        // An empty line written as CR CR LF stays two line ends, not three.
        Case{"A\r\r\nB", "C", "A\r\rB"},
        Case{"A\r\r\nB", "F", "A\r\n\r\nB"},
        Case{"A\r\r\nB", "I", "A\r\r\nB"},
        Case{"\r", "C", "\r"},
        Case{"", "C", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.crtyp << " " << testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(sendText(c.text, linkWith(c.crtyp)), c.sent);
        // A file sent without the filter must follow the same conversion table as a text.
        EXPECT_EQ(sendFile(c.text, false, linkWith(c.crtyp)), c.sent);
    }
}

TEST(TransferTextPump, OneByteOrOneLineEndPerStep) {
    // The seven source bytes need six steps, because CR LF is taken as a pair. The lone LF also
    // leaves as a whole CR LF in one step.
    const PumpRun run = runToEnd(SendPump::forText("AB\r\nC\nD", 0, 7, linkWith("F")));
    EXPECT_EQ(run.steps, (std::vector<std::string>{"A", "B", "\r\n", "C", "\r\n", "D"}));
    EXPECT_EQ(run.status, PumpStatus::Complete);
}

TEST(TransferTextPump, SendsOnlyTheRange) {
    // The end offset is exclusive: 2 to 4 takes the bytes at 2 and 3.
    EXPECT_EQ(runToEnd(SendPump::forText("ABCDEF", 2, 4, linkWith("C"))).bytes, "CD");
    // A range past the text is cut to it instead of reading beyond it.
    EXPECT_EQ(runToEnd(SendPump::forText("ABC", 1, 10, linkWith("C"))).bytes, "BC");
    // A start behind the text, or an end before the start, gives an empty send and not an error.
    EXPECT_EQ(runToEnd(SendPump::forText("ABC", 7, 10, linkWith("C"))).bytes, "");
    EXPECT_EQ(runToEnd(SendPump::forText("ABC", 2, 1, linkWith("C"))).bytes, "");
}

TEST(TransferFilePump, CodeListFilter) {
    struct Case {
        std::string_view content;
        std::string_view crtyp;
        bool autoEndCode;
        std::string_view sent;
    };
    // Digits and & pass, while blanks, commas, semicolons and letters such as x are dropped. A CR
    // still counts as a line end and is converted, so "1\r\r\n2" under C yields one CR for the
    // lone CR and one for the pair.
    const std::array cases = {
        Case{"12 ;x\r\n34", "C", false, "12\r34"},
        Case{"12 ;x\r\n34", "C", true, "12\r34\x1A"},
        Case{"12 ;x\r\n34", "F", false, "12\r\n34"},
        Case{"12 ;x\r\n34", "L", false, "12\n34"},
        Case{"12 ;x\r\n34", "I", false, "12\r\n34"},
        Case{"&12,&20\r\n", "C", false, "&12&20\r"},
        // A lone LF is no code-list character.
        Case{"1\n2", "C", false, "12"},
        Case{"1\n2", "I", false, "12"},
        // What follows a CR goes through the filter like every other byte.
        Case{"1\rx2", "C", false, "1\r2"},
        Case{"1\r\r\n2", "C", false, "1\r\r2"},
        Case{"", "C", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crtyp << " auto " << c.autoEndCode << " "
                                        << testing::PrintToString(std::string(c.content)));
        EXPECT_EQ(sendFile(c.content, true, linkWith(c.crtyp, c.autoEndCode)), c.sent);
    }
}

TEST(TransferFilePump, OtherFilesAreSentWhole) {
    EXPECT_EQ(sendFile("12 ;x\r\n34", false, linkWith("C")), "12 ;x\r34");
    // A lone LF in a file is sent as the pocket computer's CR.
    EXPECT_EQ(sendFile("A\nB", false, linkWith("C")), "A\rB");
}

TEST(TransferFilePump, MlNameInAnyCase) {
    struct Case {
        std::string_view name;
        bool ml;
    };
    // The dot is required and must start the last three characters: ".ML" alone qualifies,
    // "progml" and "prog.mlx" do not.
    const std::array cases = {
        Case{"prog.ML", true},    Case{"prog.ml", true},   Case{"/a/b/Prog.Ml", true},
        Case{".ML", true},        Case{"prog.mL", true},   Case{"prog.mlx", false},
        Case{"progml", false},    Case{"ML", false},       Case{"", false},
        Case{"prog.HTML", false}, Case{"prog.bas", false}, Case{"prog.M L", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(isMlFileName(c.name), c.ml);
    }
}

TEST(TransferEndCodeRule, AppendedUnlessAlreadySent) {
    struct Case {
        std::string_view text;
        std::string_view crtyp;
        bool autoEndCode;
        std::string_view endCode;
        // Owns its bytes, unlike the view fields, because some cases build the expected text from
        // a temporary string that a view would outlive.
        std::string sent;
    };
    // What decides is the last thing sent, not whether the code occurs somewhere: "A\x1A\r\n" ends
    // in a line end, so a second 1A follows. With &0D under C the converted line end is already
    // the end code, and nothing is added.
    const std::array cases = {
        Case{"AB", "C", true, "&1A", "AB\x1A"},
        Case{"AB", "C", false, "&1A", "AB"},
        // An empty text sends only the end code.
        Case{"", "C", true, "&1A", "\x1A"},
        Case{"", "C", false, "&1A", ""},
        // The zero byte is an end code like any other, also for an empty text.
        Case{"", "C", true, "&00", std::string(1, '\0')},
        Case{"AB", "C", true, "0", std::string("AB\0", 3)},
        // Not appended when the text already ends with it.
        Case{"AB\x1A", "C", true, "&1A", "AB\x1A"},
        Case{"\x1A", "C", true, "&1A", "\x1A"},
        Case{"A\r\x1A", "C", true, "&1A", "A\r\x1A"},
        // A text ending in CR LF still gets it.
        Case{"AB\r\n", "C", true, "&1A", "AB\r\x1A"},
        Case{"AB\r\n", "F", true, "&1A", "AB\r\n\x1A"},
        Case{"A\x1A\r\n", "C", true, "&1A", "A\x1A\r\x1A"},
        // The end code is a byte like the others: CR as code is converted.
        Case{"AB\r\n", "C", true, "&0D", "AB\r"},
        Case{"AB", "F", true, "&0D", "AB\r\n"},
        // "26" stands for hexadecimal 26, the "&" character.
        Case{"AB", "C", true, "26", "AB&"},
        // "255" names no byte: nothing is appended rather than a wrong byte.
        Case{"AB", "C", true, "255", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crtyp << " " << c.endCode << " "
                                        << testing::PrintToString(std::string(c.text)));
        const LinkSettings link = linkWith(c.crtyp, c.autoEndCode, c.endCode);
        EXPECT_EQ(sendText(c.text, link), c.sent);
        EXPECT_EQ(sendFile(c.text, false, link), c.sent);
    }
}

TEST(TransferEndCodeRule, FilteredCodeListByteDoesNotCountAsSent) {
    // The last byte of the file equals the end code but the code-list filter
    // drops it, so the pocket computer would never see an end code.
    EXPECT_EQ(sendFile("12\x1A", true, linkWith("C", true)), "12\x1A");
    // Here the dropped last byte is a blank; the end code follows the 2 all the same.
    EXPECT_EQ(sendFile("12 ", true, linkWith("C", true)), "12\x1A");
    // An empty file sends only the end code.
    EXPECT_EQ(sendFile("", true, linkWith("C", true)), "\x1A");
    EXPECT_EQ(sendFile("", false, linkWith("C", true)), "\x1A");
}

// With nothing to consume, the first step must send the end code and complete at once. It reports
// no progress, since there is no total to take a percentage of.
TEST(TransferEndCodeRule, EmptyTextEndsInItsFirstStep) {
    SendPump pump = SendPump::forText("", 0, 0, linkWith("C", true));
    const PumpStep step = pump.step(false);
    EXPECT_EQ(step.bytes, "\x1A");
    EXPECT_FALSE(step.progress.has_value());
    EXPECT_EQ(step.status, PumpStatus::Complete);
}

TEST(TransferProgress, SelectionFromOffset1000To1100) {
    const std::string text(1200, 'x');
    const PumpRun run = runToEnd(SendPump::forText(text, 1000, 1100, linkWith("C")));
    // Must stop the test on a wrong count, because the loop below indexes the vector up to 99.
    ASSERT_EQ(run.progress.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        // Progress is measured against the 100 selected bytes, not the 1200 of the text, so each
        // byte adds one percent.
        EXPECT_EQ(run.progress[i], i + 1) << "step " << i;
    }
    EXPECT_EQ(run.bytes, std::string(100, 'x'));
    EXPECT_EQ(run.status, PumpStatus::Complete);
}

TEST(TransferProgress, LineEndPairCountsTwoBytes) {
    const PumpRun run = runToEnd(SendPump::forText("A\r\nB", 0, 4, linkWith("C")));
    // A is 1 of 4 bytes, the pair brings it to 3 of 4, and B completes it. Only one CR is sent for
    // the pair, so progress follows source bytes and not sent bytes.
    EXPECT_EQ(run.progress, (std::vector<int>{25, 75, 100}));
}

TEST(TransferProgress, SkippedCodeListBytesCount) {
    const PumpRun run = runToEnd(SendPump::forFile("1 x2", true, linkWith("C")));
    EXPECT_EQ(run.progress, (std::vector<int>{25, 50, 75, 100}));
    // The dropped blank and x each use a step of their own with empty output, so a step without
    // bytes does not mean the end.
    EXPECT_EQ(run.steps, (std::vector<std::string>{"1", "", "", "2"}));
}

TEST(TransferProgress, Percentages) {
    struct Case {
        std::uint64_t taken, total;
        int percent;
    };
    // Percentages round down, 2 of 3 giving 66, and stop at 100 when taken exceeds total. A total
    // of zero gives 0 instead of a division. 50,000,000 times 100 is 5,000,000,000, which needs
    // more than 32 bits even unsigned.
    const std::array cases = {
        Case{0, 0, 0},
        Case{0, 100, 0},
        Case{1, 100, 1},
        Case{99, 100, 99},
        Case{100, 100, 100},
        Case{1, 3, 33},
        Case{2, 3, 66},
        Case{5, 4, 100},
        // Past what taken * 100 holds in 32 bits.
        Case{30'000'000, 30'000'000, 100},
        Case{50'000'000, 100'000'000, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taken << "/" << c.total);
        EXPECT_EQ(progressPercent(c.taken, c.total), c.percent);
    }
}

TEST(TransferStop, EndsTheSendWithoutTheEndCode) {
    SendPump pump = SendPump::forText("ABC", 0, 3, linkWith("C", true));
    EXPECT_EQ(pump.step(false).bytes, "A");
    // The stop wins over the bytes still waiting: B and C are not sent, and neither is the end
    // code, although it is switched on.
    const PumpStep stopped = pump.step(true);
    EXPECT_EQ(stopped.bytes, "");
    EXPECT_EQ(stopped.status, PumpStatus::Stopped);
    EXPECT_EQ(pump.sentCount(), 1u);
    // Later ticks change nothing.
    const PumpStep after = pump.step(false);
    EXPECT_EQ(after.bytes, "");
    EXPECT_EQ(after.status, PumpStatus::Stopped);
    EXPECT_EQ(pump.sentCount(), 1u);
}

TEST(TransferStop, BeforeTheFirstStepSendsNothing) {
    // An unstopped first step would send 1A here, so the empty output shows that the stop is
    // looked at before the end code.
    SendPump pump = SendPump::forText("", 0, 0, linkWith("C", true));
    const PumpStep step = pump.step(true);
    EXPECT_EQ(step.bytes, "");
    EXPECT_EQ(step.status, PumpStatus::Stopped);
}

TEST(TransferStop, CompleteSendStaysComplete) {
    SendPump pump = SendPump::forText("A", 0, 1, linkWith("C", true));
    const PumpStep last = pump.step(false);
    // The last byte and the end code share one step, so no later step exists in which a stop could
    // separate them.
    EXPECT_EQ(last.bytes, "A\x1A");
    EXPECT_EQ(last.status, PumpStatus::Complete);
    const PumpStep again = pump.step(true);
    EXPECT_EQ(again.bytes, "");
    EXPECT_EQ(again.status, PumpStatus::Complete);
    EXPECT_EQ(pump.status(), PumpStatus::Complete);
}

TEST(TransferTextPump, SendsTheCopyTakenAtTheStart) {
    std::string editor = "AB";
    SendPump pump = SendPump::forText(editor, 0, editor.size(), linkWith("C"));
    editor = "XYZ";
    // The pump is moved into the run after the editor text has changed; the result still comes
    // from the characters present when forText was called.
    EXPECT_EQ(runToEnd(std::move(pump)).bytes, "AB");
}

} // namespace
} // namespace kx
