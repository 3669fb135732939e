#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kx {

// One change of the editor text during a reception into the editor.
struct EditorInsert {
    std::size_t position = 0; // character offset, CR LF counting two
    std::string text;         // empty for a dropped LF: nothing to change
    // The received text to keep selected, [start, end); empty when the
    // reception started without a selection.
    std::optional<std::size_t> selectionStart;
    std::size_t selectionEnd = 0;
};

// Where received bytes go in the editor (`Crtyp` "E"). With a selection the
// received text replaces it and stays selected as it grows; without one the
// editor was emptied and every byte is appended at the end.
class EditorReceiver {
public:
    // `selectionStart`: the start of the selection removed when the reception
    // began, or empty when the editor was emptied instead.
    explicit EditorReceiver(std::optional<std::size_t> selectionStart);

    // The change for one received byte; `editorLength` is the editor text's
    // length now (the user may edit between bytes).
    EditorInsert receive(std::uint8_t byte, std::size_t editorLength);

    std::size_t rangeStart() const { return rangeStart_; }
    std::size_t rangeEnd() const { return rangeEnd_; }

private:
    bool selecting_;
    std::size_t rangeStart_;
    std::size_t rangeEnd_;
};

// The main window's caption while bytes come in: "312 Bytes - " and the title.
std::string receiveCaption(std::size_t receivedCount, const std::string& title);

} // namespace kx
