/*
 * Decides how an input holding machine code is to be read, and reads the decimal list form into
 * bytes. The decision goes from what the caller or the file name states to what the content
 * suggests, and falls back to a code list without checking that it is one. That check is left to
 * readCodeList, which takes the text line by line and stops at the first line lineValue refuses.
 * Bytes and comments are appended together, so the same index fits both.
 */
#include "text/code_input.h"

#include "assembler/intel_hex.h"
#include "basic/sbx_image.h"
#include "text/ascii.h"
#include "text/lines.h"

#include <algorithm>
#include <span>

namespace kx {

namespace {

bool isCommentChar(char c) {
    return c == ';' || c == '#' || c == '\'';
}

// Machine code that avoids 0x00, 0xFE and 0xFF in its first bytes still
// has control characters where no text has them.
bool hasControlCharacter(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; as unsigned values they pass as text.
        const auto code = static_cast<unsigned char>(c);
        return code < 0x20 && c != '\t' && c != '\r' && c != '\n';
    });
}

// The value of a line with its blanks trimmed: one to three digits up to
// 255, then nothing or a comment. The comment, from its character on, goes
// to `comment`.
std::optional<std::uint8_t> lineValue(std::string_view line, std::string& comment) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        value = value * 10 + static_cast<unsigned>(line[digits] - '0');
        // A fourth digit is refused even after leading zeros, so 0012 fails while 012 is 12. This
        // also keeps `value` from overflowing.
        if (++digits > 3) {
            return std::nullopt;
        }
    }
    if (digits == 0 || value > 255) {
        return std::nullopt;
    }
    const std::string_view rest = trimmedSpacing(line.substr(digits));
    if (!rest.empty() && !isCommentChar(rest.front())) {
        return std::nullopt;
    }
    // Assigned even when empty, because the caller reuses one string and would otherwise keep the
    // comment of an earlier line.
    comment.assign(rest);
    return static_cast<std::uint8_t>(value);
}

} // namespace

bool isBinaryFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".bin";
    // Without this check the subtraction below would wrap for a short name.
    if (name.size() < kSuffix.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

CodeInputKind codeInputKind(std::string_view name, std::string_view bytes,
                            CodeInputReading reading) {
    if (reading == CodeInputReading::CodeList) {
        return CodeInputKind::CodeList;
    }
    if (reading == CodeInputReading::Binary || isBinaryFileName(name)) {
        return CodeInputKind::Binary;
    }
    if (looksBinary(bytes) || hasControlCharacter(bytes)) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        return readImageHeader(std::span<const std::uint8_t>(data, bytes.size()))
                   ? CodeInputKind::Image
                   : CodeInputKind::Binary;
    }
    return looksLikeIntelHex(bytes) ? CodeInputKind::IntelHex : CodeInputKind::CodeList;
}

CodeList readCodeList(std::string_view text) {
    CodeList list;
    std::size_t number = 0;
    std::string comment;
    for (const std::string_view line : splitLineViews(text)) {
        // Counted before blank lines are skipped, so that a fault names the line of the text as it
        // stands.
        ++number;
        const std::string_view trimmed = trimmedSpacing(line);
        if (trimmed.empty()) {
            continue;
        }
        const std::optional<std::uint8_t> value = lineValue(trimmed, comment);
        if (!value) {
            list.fault = CodeListFault{number, std::string(line)};
            return list;
        }
        // Tested only once another value has been read: a full list followed by blank lines is
        // still accepted, and a bad line there is reported as a fault.
        if (list.bytes.size() == kMaxCodeBytes) {
            list.tooLong = true;
            return list;
        }
        list.bytes.push_back(*value);
        list.comments.push_back(comment);
    }
    return list;
}

} // namespace kx
