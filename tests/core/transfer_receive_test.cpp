/*
 * Checks how received bytes turn into editor changes, and how captions and the progress bar
 * describe a transfer. EditorReceiver gets one byte and the current text length and answers with
 * an insertion and the selection to set; FakeEditor applies that answer, so the next byte sees the
 * changed length. The receiver keeps the growing range and the ended state between calls, while
 * the text itself belongs to the editor. The display functions are tested separately as plain
 * calculations.
 */
#include "transfer/progress_display.h"
#include "transfer/receive.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace kx {
namespace {

// Applies each change the way the editor would and returns the text.
struct FakeEditor {
    std::string text;
    // Empty means the change asks for no selection, as when appending. This differs from offset 0,
    // which is a real selection start.
    std::optional<std::size_t> selStart;
    std::size_t selEnd = 0;

    void receive(EditorReceiver& receiver, std::string_view bytes) {
        for (const char b : bytes) {
            // The cast keeps bytes from 80 upward positive where char is signed. The length is
            // read anew for each byte, because the previous insertion may have changed it.
            const EditorInsert change = receiver.receive(static_cast<std::uint8_t>(b), text.size());
            // Holds for empty changes too, since they are also inserted; a position past the end
            // would make insert throw.
            ASSERT_LE(change.position, text.size());
            text.insert(change.position, change.text);
            selStart = change.selectionStart;
            selEnd = change.selectionEnd;
        }
    }
};

TEST(TransferEditorReceive, WithoutSelectionAppends) {
    EditorReceiver receiver(std::nullopt);
    FakeEditor editor; // emptied when the reception started
    editor.receive(receiver, "10 END\r20 A\r\n");
    // A received CR inserts CR LF and a received LF inserts nothing, so both "\r" and "\r\n" end
    // up as one line end.
    EXPECT_EQ(editor.text, "10 END\r\n20 A\r\n");
    EXPECT_FALSE(editor.selStart.has_value());
}

TEST(TransferEditorReceive, WithoutSelectionAppendsAfterUserTyping) {
    EditorReceiver receiver(std::nullopt);
    FakeEditor editor;
    editor.receive(receiver, "AB");
    // The text grows to seven characters behind the receiver's back. C must land at 7, not at the
    // 2 reached by the earlier bytes.
    editor.text = "typed" + editor.text;
    editor.receive(receiver, "C");
    EXPECT_EQ(editor.text, "typedABC");
}

TEST(TransferEditorReceive, ReplacesSelectionAndKeepsItSelected) {
    // "HEAD[sel]TAIL": the selection was removed when the reception began.
    EditorReceiver receiver(std::size_t{4});
    FakeEditor editor{"HEADTAIL", std::nullopt, 0};
    editor.receive(receiver, "A");
    EXPECT_EQ(editor.text, "HEADATAIL");
    EXPECT_EQ(editor.selStart, std::optional<std::size_t>(4));
    EXPECT_EQ(editor.selEnd, 5u);
    editor.receive(receiver, "\r\nB");
    EXPECT_EQ(editor.text, "HEADA\r\nBTAIL");
    EXPECT_EQ(editor.selStart, std::optional<std::size_t>(4));
    // The range runs from 4 to 5 after A. CR then adds two characters, LF none and B one, which
    // gives 8.
    EXPECT_EQ(editor.selEnd, 8u);
    EXPECT_EQ(receiver.rangeEnd(), 8u);
}

TEST(TransferEditorReceive, SelectionAtTheStartStaysAtTheStart) {
    // A selection from offset 0 is replaced in place, not appended at the end.
    EditorReceiver receiver(std::size_t{0});
    FakeEditor editor{"TAIL", std::nullopt, 0};
    editor.receive(receiver, "AB\r");
    EXPECT_EQ(editor.text, "AB\r\nTAIL");
    EXPECT_EQ(editor.selStart, std::optional<std::size_t>(0));
    // Three received bytes make four characters, and the selection end counts the inserted ones.
    EXPECT_EQ(editor.selEnd, 4u);
}

TEST(TransferEditorReceive, ShortenedEditorKeepsTheInsertionInside) {
    EditorReceiver receiver(std::size_t{6});
    FakeEditor editor{"ABCDEFGH", std::nullopt, 0};
    editor.receive(receiver, "x");
    editor.text = "AB"; // the user deleted text meanwhile
    editor.receive(receiver, "y");
    EXPECT_EQ(editor.text, "ABy");
    // After x the range is 6 to 7, but the text is then only two characters long. Both ends are
    // pulled back to 2 before y goes in, which leaves the selection at 2 to 3.
    EXPECT_EQ(editor.selStart, std::optional<std::size_t>(2));
    EXPECT_EQ(editor.selEnd, 3u);
}

TEST(TransferEditorReceive, LineFeedChangesNothing) {
    EditorReceiver receiver(std::size_t{1});
    const EditorInsert change = receiver.receive(10, 3);
    EXPECT_EQ(change.text, "");
    EXPECT_EQ(receiver.rangeEnd(), 1u);
}

TEST(TransferEditorReceive, EndCodeAndWhatFollowsStayOut) {
    struct Case {
        const char* name;
        std::optional<std::size_t> selection;
        std::string before;
        std::string received;
        std::string expected;
    };
    // The CR before the end code still becomes a full line end. The end code and everything after
    // it add no text, and in the last case TAIL stays behind the received part.
    const std::array cases = {
        Case{"appending", std::nullopt, "",
             "10 END\r\x1a"
             "20 X\r",
             "10 END\r\n"},
        Case{"at once", std::nullopt, "",
             "\x1a"
             "10 A",
             ""},
        Case{"selection", std::size_t{4}, "HEADTAIL",
             "AB\x1a"
             "CD",
             "HEADABTAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorReceiver receiver(c.selection, std::uint8_t{0x1a});
        FakeEditor editor{c.before, std::nullopt, 0};
        editor.receive(receiver, c.received);
        EXPECT_EQ(editor.text, c.expected);
        // Bytes that follow the end code do not reset the ended state.
        EXPECT_TRUE(receiver.ended());
    }
}

TEST(TransferEditorReceive, OtherEndCodeOrNoneKeepsTheByte) {
    // &1A is text when the settings name another end code, or none.
    for (const std::optional<std::uint8_t> endCode :
         {std::optional<std::uint8_t>(0x03), std::optional<std::uint8_t>()}) {
        EditorReceiver receiver(std::nullopt, endCode);
        FakeEditor editor;
        editor.receive(receiver, "A\x1a"
                                 "B");
        EXPECT_EQ(editor.text, "A\x1a"
                               "B");
        EXPECT_FALSE(receiver.ended());
    }
    EditorReceiver receiver(std::nullopt, std::uint8_t{0x03});
    FakeEditor editor;
    editor.receive(receiver, "A\x03"
                             "B");
    EXPECT_EQ(editor.text, "A");
    EXPECT_TRUE(receiver.ended());
}

TEST(TransferCaptions, ReceiveCount) {
    EXPECT_EQ(receiveCaption(0, "Kestrelix"), "0 Bytes - Kestrelix");
    EXPECT_EQ(receiveCaption(312, "Kestrelix"), "312 Bytes - Kestrelix");
}

TEST(TransferCaptions, Progress) {
    // Zero and negative values show the bare title, without a percentage.
    EXPECT_EQ(progressCaption(0, "Kestrelix"), "Kestrelix");
    EXPECT_EQ(progressCaption(-3, "Kestrelix"), "Kestrelix");
    EXPECT_EQ(progressCaption(42, "Kestrelix"), "42% Kestrelix");
    EXPECT_EQ(progressCaption(100, "Kestrelix"), "100% Kestrelix");
}

TEST(TransferProgressBar, Look) {
    struct Case {
        int width, percent;
        int fill;
        bool highlight;
        std::string_view label;
        bool labelOnHighlight;
    };
    // The fill is the percentage of the width, 42 percent of 200 being 84. From 50 percent on, the
    // label counts as lying on the highlight. At 100 and above both the label and the highlight
    // disappear, and values outside 0 to 100 are cut. A width of zero or less gives no fill but
    // keeps the label.
    const std::array cases = {
        Case{200, 0, 0, true, "", false},      Case{200, 1, 2, true, "1%", false},
        Case{200, 42, 84, true, "42%", false}, Case{200, 49, 98, true, "49%", false},
        Case{200, 50, 100, true, "50%", true}, Case{200, 99, 198, true, "99%", true},
        Case{200, 100, 200, false, "", false}, Case{200, 150, 200, false, "", false},
        Case{200, -5, 0, true, "", false},     Case{0, 50, 0, true, "50%", true},
        Case{-4, 50, 0, true, "50%", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.percent);
        const ProgressLook look = progressLook(c.width, c.percent);
        EXPECT_EQ(look.fillWidth, c.fill);
        EXPECT_EQ(look.highlightFill, c.highlight);
        EXPECT_EQ(look.label, c.label);
        EXPECT_EQ(look.labelOnHighlight, c.labelOnHighlight);
    }
}

} // namespace
} // namespace kx
