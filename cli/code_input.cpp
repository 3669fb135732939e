/*
 * Reads an input once as text, decides from its name, its bytes and the requested reading what it
 * is, and fills the field of CodeFile that belongs to that kind. A code list and Intel HEX leave
 * bytes empty after decoding, so a caller must look at kind before it uses bytes, list or
 * segments.
 */
#include "code_input.h"

#include "cli_support.h"
#include "intel_hex_input.h"
#include "text/input_limits.h"

namespace kx::cli {

namespace {

void readList(const std::string& name, CodeFile& file, std::string_view nothing,
              std::string_view otherwise) {
    file.list = readCodeList(file.bytes);
    file.bytes.clear();
    // A bad line is reported ahead of the size and of the lack of values, so the user gets a line
    // number whenever the list reader found a fault.
    if (const std::optional<CodeListFault>& fault = file.list.fault) {
        throw InputError{inputName(name) + ":" + std::to_string(fault->line) + ": '" +
                         shownLine(fault->text) +
                         "' is no byte value; a code list holds one decimal number from 0 to "
                         "255 a line" +
                         std::string(otherwise)};
    }
    if (file.list.tooLong) {
        throw InputError{inputName(name) + " holds more than " + std::to_string(kMaxCodeBytes) +
                         " byte values, more than the 64 KB of a pocket computer's memory"};
    }
    if (file.list.bytes.empty()) {
        throw InputError{inputName(name) + " holds no byte value: " + std::string(nothing)};
    }
}

} // namespace

CodeFile readCodeFile(const std::string& name, CodeInputReading reading, std::string_view nothing,
                      std::string_view otherwise) {
    CodeFile file;
    // A code list and Intel HEX are text, several times longer than the
    // code they stand for: read as text, then hold each kind to its limit.
    file.bytes = readInput(name, kMaxTextBytes, "the text of 64 KB of code");
    if (file.bytes.empty()) {
        throw InputError{inputName(name) + " is empty: " + std::string(nothing)};
    }
    file.kind = codeInputKind(name, file.bytes, reading);
    switch (file.kind) {
    case CodeInputKind::CodeList:
        readList(name, file, nothing, otherwise);
        break;
    case CodeInputKind::IntelHex:
        file.segments = intelHexSegments(name, file.bytes);
        file.bytes.clear();
        break;
    case CodeInputKind::Binary:
    case CodeInputKind::Image:
        // The read above had to allow for text, so a binary or an image meets its own limit only
        // now. The test is strict: exactly kMaxImageBytes bytes still pass.
        if (file.bytes.size() > kMaxImageBytes) {
            throw InputError{inputName(name) + " is larger than " + std::to_string(kMaxImageBytes) +
                             " bytes, more than the memory of a pocket computer holds"};
        }
        break;
    }
    return file;
}

} // namespace kx::cli
