#include "basic/program_size.h"

#include "basic/sbx_image.h"

namespace kx {

std::size_t basicProgramSize(const ModelProfile& model, const CommandTables& tables,
                             std::span<const std::string> lines) {
    const BasicLineEncoder encoder(model, tables);
    // Counted as the image holds them: empty lines only after the last record.
    std::size_t size = 0;
    std::size_t pendingEmpty = 0;
    for (const std::string& line : lines) {
        const std::size_t record = encoder.recordSize(line);
        if (record == 0) {
            ++pendingEmpty;
            continue;
        }
        pendingEmpty = 0;
        size += record + 1;
    }
    return size + pendingEmpty;
}

bool exceedsLineLimit(const ModelProfile& model, const CommandTables& tables,
                      std::string_view line) {
    if (!tables.loaded()) {
        return false;
    }
    return BasicLineEncoder(model, tables).recordSize(line) > kBasicLineLimit;
}

} // namespace kx
