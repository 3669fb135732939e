/*
 * Works out the editor change for each received byte and carries the range of received text from
 * call to call. The range grows as soon as a change is returned, so the caller must apply it
 * before passing the next byte with the new length.
 */
#include "transfer/receive.h"

#include "transfer/line_end.h"

#include <algorithm>

namespace kx {

EditorReceiver::EditorReceiver(std::optional<std::size_t> selectionStart,
                               std::optional<std::uint8_t> endCode)
    : selecting_(selectionStart.has_value()), endCode_(endCode),
      rangeStart_(selectionStart.value_or(0)), rangeEnd_(rangeStart_) {}

EditorInsert EditorReceiver::receive(std::uint8_t byte, std::size_t editorLength) {
    if (endCode_ && byte == *endCode_) {
        ended_ = true;
    }
    EditorInsert change;
    if (!ended_) {
        change.text = receiveByte(byte, "E");
    }
    if (!selecting_) {
        change.position = editorLength;
        return change;
    }
    // Text the user deleted meanwhile must not leave the insertion point
    // past the end of the editor.
    rangeEnd_ = std::min(rangeEnd_, editorLength);
    // Limited after the end, so start never exceeds it: 10 to 20 becomes 5 to 5 in an editor of
    // length 5.
    rangeStart_ = std::min(rangeStart_, rangeEnd_);
    change.position = rangeEnd_;
    rangeEnd_ += change.text.size();
    change.selectionStart = rangeStart_;
    change.selectionEnd = rangeEnd_;
    return change;
}

std::string receiveCaption(std::size_t receivedCount, const std::string& title) {
    return std::to_string(receivedCount) + " Bytes - " + title;
}

} // namespace kx
