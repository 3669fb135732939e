/*
 * Converts a drawing's 64 column bytes to text and back, for the typed text and for the graphics
 * file. The two parsers share readInteger but treat its answer differently: parseGraphicText
 * leaves a field it cannot read at 0 and goes on, while parseGraphicFile stops at the first such
 * line and returns the problem through failed. Both start from bytes set to zero, so columns a
 * short typed text does not reach stay 0.
 */
#include "tools/graphic_designer.h"

#include "text/ascii.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace kx {

namespace {

// A digit's value; anything else counts as 0, as the readout never writes it.
int hexValue(char c) {
    return std::max(0, hexDigitValue(c));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A decimal integer with optional leading blanks and sign, nothing after it.
// Values outside the 32-bit signed range are refused, as the designer has
// always read them; those within keep their low 8 bits.
enum class IntegerRead { Ok, Empty, NotInteger, OutOfRange };

// Writes low only when it returns Ok; with the other answers the caller's value stays. Blanks
// after the number make it NotInteger, so a caller that allows them must cut them off first.
IntegerRead readInteger(std::string_view field, std::uint8_t& low) {
    std::size_t start = 0;
    while (start < field.size() && isBlank(field[start])) {
        ++start;
    }
    field.remove_prefix(start);
    if (field.empty()) {
        return IntegerRead::Empty;
    }
    bool negative = false;
    if (field.front() == '+' || field.front() == '-') {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    // A sign alone must stop here: on an empty range from_chars reports an error other than out of
    // range, with an end equal to the range's end, which would pass the checks below as 0.
    if (field.empty() || field.front() < '0' || field.front() > '9') {
        return IntegerRead::NotInteger;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Checked before the end of the text, so digits too many for 64 bits are OutOfRange even with
    // letters behind them.
    if (error == std::errc::result_out_of_range) {
        return IntegerRead::OutOfRange;
    }
    if (end != field.data() + field.size()) {
        return IntegerRead::NotInteger;
    }
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 31
                 : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (value > limit) {
        return IntegerRead::OutOfRange;
    }
    // Unsigned negation wraps, so the low byte is that of the two's complement: -1 gives 255, -200
    // gives 56.
    low = static_cast<std::uint8_t>((negative ? (~value + 1) : value) & 0xFFu);
    return IntegerRead::Ok;
}

} // namespace

std::string graphicText(const GraphicBytes& bytes, bool decimal) {
    std::string text;
    if (decimal) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += std::to_string(bytes[i]);
        }
        return text;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<GraphicBytes> parseGraphicText(std::string_view text, bool decimal) {
    GraphicBytes bytes{};
    if (!decimal) {
        // Only the first 64 pairs are read; a digit without its partner is dropped.
        std::size_t count = std::min<std::size_t>(text.size(), 2 * kGraphicColumns);
        count -= count % 2;
        if (count == 0) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < count / 2; ++k) {
            // "G1F" holds one pair, in which G counts as 0: the first column becomes 1 and the
            // others stay 0.
            bytes[k] =
                static_cast<std::uint8_t>(hexValue(text[2 * k]) << 4 | hexValue(text[2 * k + 1]));
        }
        return bytes;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t field = 0;
    std::size_t start = 0;
    // Ends after 64 fields or after the field behind the last comma. "1,,300" gives 1, 0 and 300 &
    // 0xFF = 44, then zeros.
    while (field < bytes.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::uint8_t low = 0;
        if (readInteger(part, low) == IntegerRead::Ok) {
            bytes[field] = low;
        }
        ++field;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return bytes;
}

std::string graphicFileText(const GraphicBytes& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += std::to_string(byte);
        text += "\r\n";
    }
    return text;
}

std::string graphicFileReason(const GraphicFileResult& result, bool german) {
    switch (result.problem) {
    case GraphicFileProblem::None:
        return {};
    case GraphicFileProblem::EndsEarly:
        return german ? "die Datei endet hier; eine Grafikdatei hat 64 Zeilen"
                      : "the file ends here; a graphics file holds 64 lines";
    case GraphicFileProblem::EmptyLine:
        // The escape is a single Windows-1252 byte, not UTF-8, so whoever shows the German text
        // must treat it as such.
        return german ? "die Zeile ist leer; jede Zeile enth\xE4lt eine Dezimalzahl"
                      : "the line is empty; each line holds one decimal number";
    case GraphicFileProblem::NotInteger:
        return "\"" + result.found +
               (german ? "\" ist keine ganze Dezimalzahl" : "\" is no decimal integer");
    case GraphicFileProblem::TooLarge:
        return german ? "die Zahl ist zu gro\xDF" : "the number is too large";
    }
    return {};
}

namespace {

GraphicFileResult failed(int line, GraphicFileProblem problem, std::string_view found = {}) {
    GraphicFileResult result;
    result.line = line;
    result.problem = problem;
    result.found = std::string(found.substr(0, 40));
    // Reads problem and found, so both must be set before this call. The result is a fresh one:
    // bytes read from earlier lines are not in it.
    result.reason = graphicFileReason(result, false);
    return result;
}

} // namespace

GraphicFileResult parseGraphicFile(std::string_view text) {
    GraphicFileResult result;
    // Editors on other systems save with a byte-order mark and with CR, LF
    // or CR LF line ends; the file means the same numbers either way.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would make the first line NotInteger.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::size_t start = 0;
    for (int line = 1; line <= kGraphicColumns; ++line) {
        if (start >= text.size()) {
            return failed(line, GraphicFileProblem::EndsEarly);
        }
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::size_t next = end;
        if (next < text.size()) {
            // CR LF must count as one end; taken singly, the LF would give an empty line after the
            // number.
            next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        }
        std::string_view content = text.substr(start, end - start);
        // Blanks after the number are tolerated as they are before it.
        while (!content.empty() && isBlank(content.back())) {
            content.remove_suffix(1);
        }
        std::uint8_t low = 0;
        switch (readInteger(content, low)) {
        case IntegerRead::Ok:
            result.bytes[static_cast<std::size_t>(line - 1)] = low;
            break;
        case IntegerRead::Empty:
            return failed(line, GraphicFileProblem::EmptyLine);
        case IntegerRead::NotInteger:
            return failed(line, GraphicFileProblem::NotInteger, content);
        case IntegerRead::OutOfRange:
            return failed(line, GraphicFileProblem::TooLarge);
        }
        start = next;
    }
    // Text after the 64th line is not looked at.
    result.ok = true;
    return result;
}

} // namespace kx
