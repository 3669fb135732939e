/*
 * Converts a TapeStream to and from a line-based text, and to and from the plain bytes a tape
 * carries. The writer and the reader both start each "bytes" block from the same family-dependent
 * stop bits and track changes through "stop" lines, so the text names stop bits only where they
 * change. Reading goes through one stateful reader object per text, which splits lines into words
 * and hands each line to a handler that extends the stream or records an error. The plain-byte
 * form keeps values alone, so building a stream from it takes the stop bits, lead-in, end bits and
 * silence from the options.
 */
#include "tape/tape_text.h"

#include "text/ascii.h"
#include "text/lines.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace kx::tape {

namespace {

// Only the writer breaks lines at this width; the reader takes any number of bytes on a line.
constexpr std::size_t kBytesPerLine = 16;
constexpr char kDigits[] = "0123456789ABCDEF";

// Serves both directions of the name lookup, so a new family needs its one entry here to be
// written and read.
constexpr std::array<std::pair<std::string_view, Family>, 4> kFamilyNames{{
    {"old", Family::Old},
    {"new", Family::New},
    {"extended", Family::Extended},
    {"e500", Family::E500},
}};

// The stop bits every "bytes" starts with.
StopBits startStopBits(Family family) {
    // The E500 sends no stop bits, so the defaults of TapeByte are used: bytes left at those
    // defaults then match, and the writer emits no "stop" line for them.
    if (family == Family::E500) {
        const TapeByte plain;
        return {plain.stopBitsFirst, plain.stopBitsSecond};
    }
    return defaultDataStopBits(family);
}

// Without a precision, to_chars gives the shortest text that parses back to the same double, so
// 0.1 is written as "0.1". It also ignores the locale, as from_chars does on reading.
std::string formatSeconds(double seconds) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds);
    return std::string(buffer.data(), result.ptr);
}

// The words are views into `line`, so the text behind it must outlive them. A '#' opens a comment
// only at the start of a word: "3F #x" yields one word, while "3F#x" stays a single word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        if (line[start] == '#') {
            break; // a comment to the end of the line
        }
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

// Accepts a word only if the number fills it completely, so "12a" and an empty word give nullopt.
// from_chars takes no leading '+', and a value too large for the type fails instead of wrapping.
template <typename Number> std::optional<Number> parseNumber(std::string_view word) {
    Number value{};
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// Reads the text line by line; the first error stops it.
class TextReader {
public:
    // The stream is moved out at the end and the state is never reset, so one reader serves one
    // text.
    TapeTextResult read(std::string_view text) {
        if (text.size() > kMaxTapeTextBytes) {
            return fail(0,
                        "The text is longer than " + std::to_string(kMaxTapeTextBytes) + " bytes.");
        }
        const std::vector<std::string_view> lines = splitLineViews(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            line_ = i + 1;
            const std::vector<std::string_view> w = words(lines[i]);
            if (w.empty()) {
                continue;
            }
            if (!readLine(w)) {
                return fail(line_, error_);
            }
        }
        // Reached only when every line was blank or a comment, since readLine rejects any other
        // line that comes before "family".
        if (!stream_) {
            return fail(0, "The text names no family (\"family new\" first).");
        }
        TapeTextResult result;
        result.stream = std::move(stream_);
        return result;
    }

private:
    static TapeTextResult fail(std::size_t line, std::string error) {
        TapeTextResult result;
        result.line = line;
        result.error = std::move(error);
        return result;
    }

    bool error(std::string text) {
        error_ = std::move(text);
        return false;
    }

    // Handles one non-empty line by its first word. On failure it returns false with error_ set,
    // and read() then drops the partly built stream.
    bool readLine(const std::vector<std::string_view>& w) {
        const std::string_view key = w[0];
        if (key == "family") {
            if (stream_) {
                return error("A second \"family\" line.");
            }
            const auto family = w.size() == 2 ? familyFromName(w[1]) : std::nullopt;
            if (!family) {
                return error("\"family\" takes one of old, new, extended, e500.");
            }
            stream_ = TapeStream{};
            stream_->family = *family;
            return true;
        }
        if (!stream_) {
            return error("The text must begin with \"family\".");
        }
        std::vector<Segment>& segments = stream_->segments;
        if (key == "silence") {
            const auto seconds = w.size() == 2 ? parseNumber<double>(w[1]) : std::nullopt;
            // from_chars also parses "inf" and "nan". A NaN would pass both range comparisons, so
            // the isfinite test is what stops it.
            if (!seconds || !std::isfinite(*seconds) || *seconds < 0 ||
                *seconds > kMaxSilenceSeconds) {
                return error("\"silence\" takes seconds from 0 to " +
                             formatSeconds(kMaxSilenceSeconds) + ".");
            }
            Segment segment;
            segment.kind = Segment::Kind::Silence;
            segment.seconds = *seconds;
            segments.push_back(std::move(segment));
            // Closes the byte block: hex or "stop" lines are refused until another "bytes" line
            // opens a new segment.
            inBytes_ = false;
            return true;
        }
        // The count carries an 'x' prefix, which is cut off before parsing: "tone 1 x1000" gives
        // 1000 one bits. A count too large for size_t also ends up as 0 and gets the same message.
        if (key == "tone") {
            // 0 stands for a count that is missing or not a number.
            const std::size_t count = w.size() == 3 && w[2].size() > 1 && w[2][0] == 'x'
                                          ? parseNumber<std::size_t>(w[2].substr(1)).value_or(0)
                                          : 0;
            if ((w.size() != 3 || (w[1] != "0" && w[1] != "1")) || count == 0 ||
                count > kMaxToneBits) {
                return error("\"tone\" takes a bit (0 or 1) and a count from x1 to x" +
                             std::to_string(kMaxToneBits) + ".");
            }
            Segment segment;
            segment.kind = Segment::Kind::Tone;
            segment.bit = w[1] == "1";
            segment.bitCount = count;
            segments.push_back(std::move(segment));
            inBytes_ = false;
            return true;
        }
        if (key == "bytes") {
            if (w.size() != 1) {
                return error("\"bytes\" stands alone; its bytes follow on the next lines.");
            }
            // A default Segment is already of kind Bytes. It is added at once, so a "bytes" line
            // with nothing after it still yields an empty segment.
            segments.push_back(Segment{});
            // Stop bits set in an earlier block don't carry over; writeTapeText restarts from the
            // same values at the same point.
            stop_ = startStopBits(stream_->family);
            inBytes_ = true;
            return true;
        }
        if (key == "stop") {
            // Parsed as unsigned rather than as a byte so that 256 is seen and refused below, not
            // narrowed to 0. Missing or malformed counts become 0, which the range check refuses
            // too.
            const unsigned first = w.size() == 3 ? parseNumber<unsigned>(w[1]).value_or(0) : 0;
            const unsigned second = w.size() == 3 ? parseNumber<unsigned>(w[2]).value_or(0) : 0;
            if (!inBytes_) {
                return error("\"stop\" belongs after \"bytes\".");
            }
            if (first < 1 || first > 255 || second < 1 || second > 255) {
                return error("\"stop\" takes two counts from 1 to 255.");
            }
            // Applies to the bytes that follow, up to the next "stop" or "bytes"; those already
            // read keep theirs.
            stop_ = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
            return true;
        }
        // Any first word that is no keyword is taken as hex, so a misspelt keyword is reported
        // from there.
        return readHexLine(w);
    }

    bool readHexLine(const std::vector<std::string_view>& w) {
        if (!inBytes_) {
            return error("Unknown line \"" + std::string(w[0].substr(0, 20)) +
                         "\"; hex bytes belong after \"bytes\".");
        }
        // The last segment is the open Bytes segment whenever inBytes_ is true, because adding a
        // segment of another kind clears the flag.
        std::vector<TapeByte>& bytes = stream_->segments.back().bytes;
        for (const std::string_view word : w) {
            // The length is tested before the characters are read, so a one-character word is
            // never indexed past its end. "3F" gives 3 and 15, hence 3 * 16 + 15 = 63.
            const int high = word.size() == 2 ? hexDigitValue(word[0]) : -1;
            const int low = word.size() == 2 ? hexDigitValue(word[1]) : -1;
            if (high < 0 || low < 0) {
                return error("\"" + std::string(word.substr(0, 20)) +
                             "\" is not a byte of two hex digits.");
            }
            bytes.push_back(
                TapeByte{static_cast<std::uint8_t>(high * 16 + low), stop_.first, stop_.second, 0});
        }
        return true;
    }

    // Empty until the "family" line, which is also how a second such line is noticed.
    std::optional<TapeStream> stream_;
    bool inBytes_ = false;
    StopBits stop_;
    std::size_t line_ = 0;
    std::string error_;
};

} // namespace

std::string_view familyName(Family family) {
    for (const auto& [name, value] : kFamilyNames) {
        if (value == family) {
            return name;
        }
    }
    // Reached only for a value outside the table.
    return "new";
}

// The match is exact, so "New" is not found.
std::optional<Family> familyFromName(std::string_view name) {
    for (const auto& [text, value] : kFamilyNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string writeTapeText(const TapeStream& stream) {
    std::string text = "family " + std::string(familyName(stream.family)) + "\n";
    for (const Segment& segment : stream.segments) {
        switch (segment.kind) {
        case Segment::Kind::Silence:
            text += "silence " + formatSeconds(segment.seconds) + "\n";
            break;
        case Segment::Kind::Tone:
            text += std::string("tone ") + (segment.bit ? "1" : "0") + " x" +
                    std::to_string(segment.bitCount) + "\n";
            break;
        case Segment::Kind::Bytes: {
            text += "bytes\n";
            // Mirrors the reader's stop_: the pair in force for the next byte.
            StopBits stop = startStopBits(stream.family);
            std::size_t onLine = 0;
            for (const TapeByte& b : segment.bytes) {
                if (b.stopBitsFirst != stop.first || b.stopBitsSecond != stop.second) {
                    stop = {b.stopBitsFirst, b.stopBitsSecond};
                    // "stop" is recognised only as the first word of a line, so a started hex line
                    // is ended first.
                    if (onLine > 0) {
                        text += '\n';
                        onLine = 0;
                    }
                    text += "stop " + std::to_string(stop.first) + " " +
                            std::to_string(stop.second) + "\n";
                }
                if (onLine > 0) {
                    text += ' ';
                }
                text += kDigits[b.value >> 4];
                text += kDigits[b.value & 0x0F];
                // A full line ends here, so 20 bytes with unchanged stop bits give lines of 16 and
                // 4. Resetting the count keeps the check after the loop from adding a blank line
                // when the last one was full.
                if (++onLine == kBytesPerLine) {
                    text += '\n';
                    onLine = 0;
                }
            }
            if (onLine > 0) {
                text += '\n';
            }
            break;
        }
        }
    }
    return text;
}

TapeTextResult readTapeText(std::string_view text) {
    return TextReader().read(text);
}

// Joins the bytes of all Bytes segments in order; tones, silences, stop bits and segment borders
// are lost.
std::string tapBytes(const TapeStream& stream) {
    std::string bytes;
    for (const Segment& segment : stream.segments) {
        if (segment.kind == Segment::Kind::Bytes) {
            for (const TapeByte& b : segment.bytes) {
                bytes += static_cast<char>(b.value);
            }
        }
    }
    return bytes;
}

TapStreamResult streamFromTapBytes(std::string_view bytes, Family family,
                                   const FormatOptions& options) {
    TapStreamResult result;
    if (family == Family::E500) {
        result.error = "Plain tape bytes are read for the 4 kHz models only, not the E500.";
        return result;
    }
    if (bytes.empty()) {
        result.error = "The file holds no tape bytes.";
        return result;
    }
    if (bytes.size() > kMaxTapBytes) {
        result.error = "The file is longer than " + std::to_string(kMaxTapBytes) + " bytes.";
        return result;
    }
    // File type, name, its end mark and checksum; machine code adds the header and its checksum.
    const bool old = family == Family::Old;
    // The cast matters where char is signed: a byte of 0x80 or above would otherwise compare as a
    // negative number. The emptiness check above makes index 0 valid.
    const bool code = static_cast<std::uint8_t>(bytes[0]) == kTypeCode;
    const std::size_t headerBytes = 1 + kNameLength + 2 + (code ? 9 : 0);
    // Old uses one pair for header and data alike, so headerBytes makes a difference only for the
    // other families.
    const StopBits head = old ? options.oldStopBits : options.headerStopBits;
    const StopBits data = old ? options.oldStopBits : options.dataStopBits;

    TapeStream stream;
    stream.family = family;
    Segment leadIn;
    leadIn.kind = Segment::Kind::Tone;
    // The 4 kHz families send 500 bits per second, so 2 seconds become 1000 bits. The segment's
    // default bit value makes them ones.
    leadIn.bitCount = static_cast<std::size_t>(std::llround(options.leadInSeconds * 500));
    if (leadIn.bitCount > 0) {
        stream.segments.push_back(leadIn);
    }
    Segment body;
    body.bytes.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A file shorter than the header gets the header's stop bits throughout.
        const StopBits stop = i < headerBytes ? head : data;
        body.bytes.push_back(
            TapeByte{static_cast<std::uint8_t>(bytes[i]), stop.first, stop.second, 0});
    }
    stream.segments.push_back(std::move(body));
    Segment end;
    end.kind = Segment::Kind::Tone;
    end.bitCount =
        options.endBits + (family == Family::Extended ? options.extendedExtraEndBits : 0);
    if (end.bitCount > 0) {
        stream.segments.push_back(end);
    }
    if (options.endSilenceSeconds > 0) {
        Segment silence;
        silence.kind = Segment::Kind::Silence;
        silence.seconds = options.endSilenceSeconds;
        stream.segments.push_back(silence);
    }
    result.stream = std::move(stream);
    return result;
}

} // namespace kx::tape
