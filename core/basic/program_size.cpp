#include "basic/program_size.h"

#include "basic/line_number.h"
#include "basic/sbx_image.h"

#include <unordered_map>

namespace kx {

std::size_t basicProgramSize(const ModelProfile& model, const CommandTables& tables,
                             std::span<const std::string> lines) {
    const BasicLineEncoder encoder(model, tables);
    // Counted as the image holds them: one record a line number, the last
    // one written under it, and empty lines only after the last record.
    std::unordered_map<std::uint64_t, std::size_t> records;
    std::size_t pendingEmpty = 0;
    for (const std::string& line : lines) {
        const std::size_t record = encoder.recordSize(line);
        if (record == 0) {
            ++pendingEmpty;
            continue;
        }
        pendingEmpty = 0;
        records[leadingLineNumber(line).value] = record + 1;
    }
    std::size_t size = pendingEmpty;
    for (const auto& [number, record] : records) {
        size += record;
    }
    return size;
}

bool exceedsLineLimit(const ModelProfile& model, const CommandTables& tables,
                      std::string_view line) {
    if (!tables.loaded()) {
        return false;
    }
    return BasicLineEncoder(model, tables).recordSize(line) > kBasicLineLimit;
}

} // namespace kx
