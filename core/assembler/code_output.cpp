/*
 * Turns an assembled program into text lines: plain decimal or hexadecimal byte lists, a BASIC
 * loader, and a full report. The lists and the loader need just the code bytes. The report joins
 * an Assembler's symbols, analysis records and code buffer with the source lines, and finds a
 * statement's bytes as the range from its record's address up to the next record's, so it relies
 * on the records' order and on a closing end marker.
 */
#include "assembler/code_output.h"

#include "assembler/assembler.h"
#include "assembler/source_syntax.h"

#include <algorithm>

namespace kx {
namespace {

constexpr std::size_t kLoaderValuesPerLine = 10;

bool isDataRecord(std::uint16_t kind) {
    return kind == kKindDB || kind == kKindDW || kind == kKindDS;
}

// The record's bytes as decimal values, each followed by a space. Addresses
// are 16-bit, so a program that runs past 0xFFFF still lists correctly.
std::string byteText(const Assembler& assembler, const ANALYSE_TYPE& record,
                     std::uint16_t nextAddress) {
    const auto& code = assembler.CodeBuffer();
    // The cast wraps the difference at 16 bits: a record at 0xFFFE followed by one at 0x0001 has 3
    // bytes.
    const auto count = static_cast<std::uint16_t>(nextAddress - record.address);
    const auto first = static_cast<std::uint16_t>(record.address - assembler.StartAddress());
    std::string text;
    // The sum is taken in size_t so that it cannot wrap, and the size test stops a range that
    // reaches past the buffer.
    for (std::size_t i = first; i < std::size_t{first} + count && i < code.size(); ++i) {
        text += std::to_string(code[i]);
        text += ' ';
    }
    return text;
}

} // namespace

std::vector<std::string> codeListLines(std::span<const std::uint8_t> code) {
    std::vector<std::string> lines;
    lines.reserve(code.size());
    for (const std::uint8_t byte : code) {
        lines.push_back(std::to_string(byte));
    }
    return lines;
}

std::vector<std::string> hexListLines(std::span<const std::uint8_t> code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::string> lines;
    lines.reserve(code.size());
    for (const std::uint8_t byte : code) {
        lines.push_back({kDigits[byte >> 4], kDigits[byte & 0x0F]});
    }
    return lines;
}

std::vector<std::string> basicLoaderLines(std::uint16_t start, std::uint16_t end,
                                          std::span<const std::uint8_t> code) {
    std::vector<std::string> lines;
    // FOR includes its last value, so the loop reads end - start + 1 numbers; the caller must pass
    // an end that matches the code's size.
    lines.push_back("10 FOR X=" + std::to_string(start) + " TO " + std::to_string(end) +
                    ": READ Y: POKE X,Y: NEXT X: END");
    int lineNumber = 20;
    for (std::size_t i = 0; i < code.size(); i += kLoaderValuesPerLine, lineNumber += 10) {
        std::string line = std::to_string(lineNumber) + " DATA ";
        const std::size_t last = std::min(code.size(), i + kLoaderValuesPerLine);
        for (std::size_t k = i; k < last; ++k) {
            if (k > i) {
                line += ',';
            }
            line += std::to_string(code[k]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> reportLines(const Assembler& assembler,
                                     std::span<const std::string> sourceLines) {
    // The views only point into the caller's strings, which outlive this call.
    const std::vector<std::string_view> views(sourceLines.begin(), sourceLines.end());
    return reportLines(assembler, views);
}

std::vector<std::string> reportLines(const Assembler& assembler,
                                     std::span<const std::string_view> sourceLines) {
    std::vector<std::string> lines;
    const auto& symbols = assembler.SymbolTable().entries();
    std::size_t nameWidth = 0;
    for (const auto& symbol : symbols) {
        nameWidth = std::max(nameWidth, symbol.name.size());
    }
    for (const auto& symbol : symbols) {
        std::string line = symbol.name;
        line.append(nameWidth - symbol.name.size(), ' ');
        line += " EQU ";
        line += symbol.value;
        lines.push_back(std::move(line));
    }
    lines.emplace_back();

    const auto& records = assembler.AnalysisTable();
    // Without this test, size() - 1 would wrap to a huge count.
    if (records.empty()) {
        return lines;
    }
    // The last record is the end marker: it only closes the byte range.
    const std::size_t statementCount = records.size() - 1;
    std::vector<std::string> bytes(statementCount);
    std::size_t byteWidth = 0;
    for (std::size_t i = 0; i < statementCount; ++i) {
        bytes[i] = byteText(assembler, records[i], records[i + 1].address);
        // Data records do not widen the column, so one long table cannot push every instruction's
        // source text far to the right.
        if (!isDataRecord(records[i].kind)) {
            byteWidth = std::max(byteWidth, bytes[i].size());
        }
    }
    for (std::size_t i = 0; i < statementCount; ++i) {
        const ANALYSE_TYPE& record = records[i];
        // The start address is tested first, so a data record there is marked ">" and not "D".
        std::string line = record.address == assembler.StartAddress() ? "> "
                           : isDataRecord(record.kind)                 ? "D "
                                                                       : "C ";
        line += std::to_string(record.address);
        line += ": ";
        line += bytes[i];
        // A data record's text may be wider than the column, and the subtraction would then wrap.
        if (bytes[i].size() < byteWidth) {
            line.append(byteWidth - bytes[i].size(), ' ');
        }
        line += '\t';
        // The record's line is an index from 0; one beyond the source leaves the text after the
        // tab empty.
        if (record.line < sourceLines.size()) {
            line += withoutComment(sourceLines[record.line]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace kx
