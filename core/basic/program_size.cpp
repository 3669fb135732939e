#include "basic/program_size.h"

#include "basic/sbx_image.h"

namespace kx {

std::size_t basicProgramSize(const ModelProfile& model, const CommandTables& tables,
                             std::span<const std::string> lines) {
    const BasicLineEncoder encoder(model, tables);
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += encoder.recordSize(line) + 1;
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
