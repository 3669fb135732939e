/*
 * Turns the assembler's statement records into address spans sorted by start, so that an address
 * can be traced to its line by binary search and a line to its address by a linear scan.
 */
#include "sim/source_map.h"

#include "assembler/assembler.h"

#include <algorithm>

namespace kx {

SourceMap::SourceMap(const Assembler& assembler) {
    const auto& records = assembler.AnalysisTable();
    const std::uint32_t end =
        static_cast<std::uint32_t>(assembler.StartAddress()) + assembler.CodeLength();
    // Each statement reaches up to where the next one starts; the last one
    // (before the end marker) up to the end of the code.
    for (std::size_t k = 0; k + 1 < records.size(); ++k) {
        const ANALYSE_TYPE& record = records[k];
        // With records for two statements and the end marker, the first span ends at the second's
        // address and the second at the end of the code. Statements that made no bytes get a zero
        // length and are dropped.
        const std::uint32_t next = k + 2 < records.size() ? records[k + 1].address : end;
        if (next > record.address) {
            spans_.push_back({record.address, next - record.address, record.line});
        }
    }
    std::stable_sort(spans_.begin(), spans_.end(),
                     [](const Span& x, const Span& y) { return x.first < y.first; });
}

std::optional<std::size_t> SourceMap::lineOf(std::uint16_t address) const {
    auto it = std::upper_bound(spans_.begin(), spans_.end(), address,
                               [](std::uint16_t a, const Span& s) { return a < s.first; });
    if (it == spans_.begin()) {
        return std::nullopt;
    }
    // The span before the first one starting beyond the address is the only candidate; the address
    // may still lie in a gap after it.
    --it;
    if (address >= it->first + it->length) {
        return std::nullopt;
    }
    return it->line;
}

std::optional<std::uint16_t> SourceMap::addressOf(std::size_t line) const {
    for (const Span& span : spans_) {
        if (span.line == line) {
            return span.first;
        }
    }
    return std::nullopt;
}

} // namespace kx
