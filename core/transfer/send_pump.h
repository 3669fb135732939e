#pragma once

#include "transfer/link_settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// A file whose name ends in ".ML" (any case) holds a decimal code list: only
// its digits, "&" and line ends go to the pocket computer.
bool isMlFileName(std::string_view fileName);

// The percentage shown while sending: taken * 100 div total, in 64 bits so a
// large source cannot overflow; 0 for an empty source.
int progressPercent(std::uint64_t taken, std::uint64_t total);

enum class PumpStatus {
    Running,  // more bytes are to go: step again at the next tick
    Complete, // every source byte was taken; the end code, if any, is in the last step
    Stopped,  // the send was stopped before the source was exhausted
};

// What one tick of a send does.
struct PumpStep {
    // The bytes to write in order, each through the byte writer, already
    // converted to the line end of `Crtyp`; may be empty (a skipped byte).
    std::string bytes;
    // `ProgressPercent` after the step; empty when the step took no byte.
    std::optional<int> progress;
    PumpStatus status = PumpStatus::Running;
};

// Sends a text or a file one step at a time: one source byte, or a CR LF
// pair, per step, so the window stays usable between bytes. The source is a
// copy taken at the start; editing the editor meanwhile does not change it.
class SendPump {
public:
    // The editor text or the code list: the bytes from `rangeStart` up to
    // `rangeEnd` - 1 of `sendText` (a range past the text is cut to it).
    static SendPump forText(std::string sendText, std::size_t rangeStart, std::size_t rangeEnd,
                            const LinkSettings& link);
    // A whole file's content; `sendFileIsML` turns on the code-list filter.
    static SendPump forFile(std::string content, bool sendFileIsML, const LinkSettings& link);

    // One tick. With `stopRequested` set nothing more is taken and the step
    // ends the send. After the send has ended every call returns its final
    // status again with no bytes.
    PumpStep step(bool stopRequested);

    std::size_t sentCount() const { return sentCount_; } // source bytes taken
    std::size_t total() const { return rangeEnd_ - rangeStart_; }
    PumpStatus status() const { return status_; }

private:
    SendPump(std::string source, std::size_t rangeStart, std::size_t rangeEnd, bool mlFilter,
             const LinkSettings& link);

    bool bytesRemain() const { return rangeStart_ + sentCount_ < rangeEnd_; }
    std::uint8_t peek(std::size_t ahead) const;
    bool passesFilter(std::uint8_t byte) const;

    std::string source_;
    std::size_t rangeStart_;
    std::size_t rangeEnd_;
    bool mlFilter_;
    std::string crtyp_;
    std::optional<std::uint8_t> endCode_; // empty when not appended
    std::size_t sentCount_ = 0;
    // The first byte of the latest step that was sent: the end code is not
    // appended when it already equals this byte.
    std::optional<std::uint8_t> lastSent_;
    PumpStatus status_ = PumpStatus::Running;
};

} // namespace kx
