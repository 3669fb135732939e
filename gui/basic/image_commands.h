#pragma once

#include "basic/line_order_message.h"
#include "tape/cassette.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace kx {

class TCassettePlayer;
class Workbench;

// Shuttlebox images in the editor: reading one as BASIC text or a code list,
// and writing the editor's BASIC program or assembled code as one.
class ImageCommands {
public:
    explicit ImageCommands(Workbench& form) : form_(form) {}

    // Fills the editor from a binary file; false when the user cancelled
    // (the editor is then unchanged).
    bool decodesbx(const QByteArray& file);
    // Writes the editor as an image: BASIC when the first line starts with a
    // line number, else assembled machine code. True when the file was written.
    bool savesbx(const QString& path);
    bool writebasicsbx(const QString& path);
    bool writecodesbx(const QString& path);

    // Cassette recordings: a WAV file read as BASIC text or a code list, and
    // the editor written as the tape of the current model (BASIC when the
    // first line starts with a line number, else assembled machine code).
    bool decodewav(const QByteArray& file);
    bool savewav(const QString& path);
    // Plays the editor as a cassette through the sound output, for a
    // pocket computer that waits in CLOAD.
    void playtape();
    TCassettePlayer* player() const { return player_; }
    // Whether the recording last read or written held BASIC (else machine
    // code): the editing mode follows it.
    bool recordingHoldsBasic() const { return recordingHoldsBasic_; }

    // What the last read image leaves to say beside its size in the status
    // bar (an image that ends early); empty when nothing. Reading it clears it.
    QString takeNotice();

private:
    bool writeImage(const QString& path, const std::string& bytes);
    // Whether to write an image whose lines are filed in another order than
    // the editor shows them (asked; true when there is nothing to ask).
    bool acceptLineOrder(const BasicImage& image, LineOrderStep step);
    // The editor as a tape file of the current model: BASIC when the first
    // line starts with a line number, else the assembled code. Nothing when
    // it cannot be one (told to the user).
    std::optional<tape::TapeFile> editorTapeFile(const std::string& name, bool askAboutComments);
    // Its recording, or nothing when it cannot go on tape (told).
    std::optional<tape::CassetteWrite> tapeSignal(const tape::TapeFile& file);
    // Asks whether to disassemble the code list in the editor, and does so
    // under an ORG line with the start address.
    void offerDisassembly(std::uint32_t startAddress);

    Workbench& form_;
    QString notice_;
    bool recordingHoldsBasic_ = false;
    TCassettePlayer* player_ = nullptr;
};

} // namespace kx
