/*
 * Feeds a text or file to the link in small steps. Each step takes a source byte, filters it for
 * code lists, converts its line end and reports progress; the step that takes the last byte also
 * adds the end code. The pump only returns bytes, and the caller writes them and calls again while
 * the status is Running. Once Complete or Stopped, the status no longer changes.
 */
#include "transfer/send_pump.h"

#include "transfer/line_end.h"
#include "transfer/link_rules.h"

#include <algorithm>
#include <utility>

namespace kx {

bool isMlFileName(std::string_view fileName) {
    if (fileName.size() < 3) {
        return false;
    }
    const std::string_view tail = fileName.substr(fileName.size() - 3);
    return tail[0] == '.' && (tail[1] == 'M' || tail[1] == 'm') &&
           (tail[2] == 'L' || tail[2] == 'l');
}

int progressPercent(std::uint64_t taken, std::uint64_t total) {
    if (total == 0) {
        return 0;
    }
    // The division rounds down, so 199 of 200 shows 99 and 100 appears only when everything is
    // taken.
    return static_cast<int>(std::min<std::uint64_t>(taken, total) * 100 / total);
}

SendPump SendPump::forText(std::string sendText, std::size_t rangeStart, std::size_t rangeEnd,
                           const LinkSettings& link) {
    // The end is cut first and the start then cut to it, so total() cannot wrap below zero: 8 to
    // 20 of a 5-byte text becomes the empty range 5 to 5.
    const std::size_t end = std::min(rangeEnd, sendText.size());
    const std::size_t start = std::min(rangeStart, end);
    return SendPump(std::move(sendText), start, end, false, link);
}

SendPump SendPump::forFile(std::string content, bool sendFileIsML, const LinkSettings& link) {
    // Read before the move, since the order in which call arguments are evaluated is not fixed.
    const std::size_t size = content.size();
    return SendPump(std::move(content), 0, size, sendFileIsML, link);
}

SendPump::SendPump(std::string source, std::size_t rangeStart, std::size_t rangeEnd, bool mlFilter,
                   const LinkSettings& link)
    : source_(std::move(source)), rangeStart_(rangeStart), rangeEnd_(rangeEnd), mlFilter_(mlFilter),
      crtyp_(link.Crtyp), endCode_(link.Autoendcode ? endCodeByte(link.Endcode) : std::nullopt) {}

std::uint8_t SendPump::peek(std::size_t ahead) const {
    // Does no range check; step() calls bytesRemain() first.
    return static_cast<std::uint8_t>(source_[rangeStart_ + sentCount_ + ahead]);
}

bool SendPump::passesFilter(std::uint8_t byte) const {
    if (!mlFilter_) {
        return true;
    }
    // LF is not listed, so in a code list a lone LF is skipped; one that follows a CR is taken
    // together with it in step().
    return byte == kCR || byte == '&' || (byte >= '0' && byte <= '9');
}

PumpStep SendPump::step(bool stopRequested) {
    PumpStep result;
    if (status_ != PumpStatus::Running) {
        result.status = status_;
        return result;
    }
    if (stopRequested) {
        status_ = PumpStatus::Stopped;
        result.status = status_;
        return result;
    }

    if (bytesRemain()) {
        const std::uint8_t c = peek(0);
        // Counted before the filter, so skipped bytes still move the progress on.
        ++sentCount_;
        if (passesFilter(c)) {
            result.bytes += sendbyte(c, crtyp_);
            lastSent_ = c;
            // A CR LF pair is one line end: the LF is taken with its CR and
            // written only when line ends pass unchanged. Any other byte after
            // a CR waits for its own step (and the code-list filter), so a
            // CR CR LF stays two line ends.
            if (c == kCR && bytesRemain() && peek(0) == kLF) {
                ++sentCount_;
                if (crtyp_ == "I") {
                    result.bytes += sendbyte(kLF, crtyp_);
                }
            }
        }
        result.progress = progressPercent(sentCount_, total());
    }

    if (!bytesRemain()) {
        // lastSent_ holds the source byte before conversion and ignores filtered ones. A source
        // ending in 26 gets no second 26 under "&1A", while an empty source sends just the end
        // code.
        if (endCode_ && lastSent_ != endCode_) {
            result.bytes += sendbyte(*endCode_, crtyp_);
        }
        status_ = PumpStatus::Complete;
    }
    result.status = status_;
    return result;
}

} // namespace kx
