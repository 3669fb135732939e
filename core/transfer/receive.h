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
//
// The end code closes the transmission: the pocket computer sends it after
// the program's last line, so it is no part of the text, and a control
// character left in the source would only break the next assembly or send.
// Neither it nor anything after it reaches the editor.
class EditorReceiver {
public:
    // `selectionStart`: the start of the selection removed when the reception
    // began, or empty when the editor was emptied instead. `endCode`: the
    // byte that ends the transmission, none when the settings name none.
    explicit EditorReceiver(std::optional<std::size_t> selectionStart,
                            std::optional<std::uint8_t> endCode = std::nullopt);

    // The change for one received byte; `editorLength` is the editor text's
    // length now (the user may edit between bytes). The end code and every
    // byte after it change nothing.
    EditorInsert receive(std::uint8_t byte, std::size_t editorLength);

    // Whether the end code has come.
    bool ended() const { return ended_; }
    std::size_t rangeStart() const { return rangeStart_; }
    std::size_t rangeEnd() const { return rangeEnd_; }

private:
    bool selecting_;
    std::optional<std::uint8_t> endCode_;
    bool ended_ = false;
    std::size_t rangeStart_;
    std::size_t rangeEnd_;
};

// The main window's caption while bytes come in: "312 Bytes - " and the title.
std::string receiveCaption(std::size_t receivedCount, const std::string& title);

} // namespace kx
