// Reads arbitrary bytes as a Shuttlebox image, with and without header, for
// each way of storing keywords, and encodes them as BASIC lines: nothing may
// crash or read outside the file, and what comes out keeps its shape.

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "basic/sbx_image.h"
#include "text/lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

// Codes whose bytes are a blank, a quote, a CR, the prefixes and the
// line-number mark, and keywords above 0xF7.
kx::CommandTables makeTables() {
    kx::CommandTables tables;
    tables.commands.fill(std::string(kx::kUnusedCode));
    tables.commands2.fill(std::string(kx::kUnusedCode));
    const std::pair<int, const char*> first[] = {
        {0x0D, "MEM$"}, {0x1F, "KEY"},   {0x20, "CSAVE"}, {0x22, "CLOSE"},   {0x2B, "GOTO"},
        {0x54, "THEN"}, {0x60, "PRINT"}, {0x62, "GOSUB"}, {0x66, "RESTORE"}, {0x10, "RUN"},
        {0xC6, "GOTO"}, {0xDE, "PRINT"}, {0xEF, "EF"},    {0xF9, "CFI"},     {0xFE, "FE"},
    };
    for (const auto& [code, text] : first) {
        tables.commands[code] = text;
    }
    tables.commands2[0xA1] = "XOR";
    tables.commands2[0x0D] = "CR";
    tables.commands2[0xFF] = "LAST";
    return tables;
}

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Every line of a decoded text ends in CR LF.
void checkText(std::string_view text) {
    check(text.empty() || text.ends_with("\r\n"));
}

// Where an image that ends early stopped lies inside the file.
void checkImage(const kx::DecodedImage& image, std::size_t fileSize) {
    checkText(image.text);
    check(!image.endedEarly || image.endOffset <= fileSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kx::CommandTables tables = makeTables();
    const std::span<const std::uint8_t> file(data, size);
    const kx::ModelProfile* models[] = {kx::findModel("1360"), kx::findModel("1350"),
                                        kx::findModel("1403")};

    if (const auto header = kx::readImageHeader(file)) {
        const kx::ModelProfile* named = header->model();
        const kx::ModelProfile& model = named ? *named : *models[0];
        checkImage(kx::decodeImageChecked(*header, true, model, tables,
                                          file.subspan(kx::kImageHeaderSize)),
                   size);
    }
    for (const kx::ModelProfile* model : models) {
        checkImage(kx::decodeImageChecked(kx::headerlessBasicHeader(), false, *model, tables, file),
                   size);
        checkText(kx::decodeRecord(*model, tables, file));
    }
    checkText(kx::decodeImage(kx::headerlessCodeHeader(0x4000), false, *models[0], tables, file));

    // The same bytes as BASIC text: every record's length byte counts its body.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const kx::ModelProfile* model : models) {
        const kx::BasicLineEncoder encoder(*model, tables);
        for (const std::string_view line : kx::splitLineViews(text)) {
            const kx::LineRecord record = encoder.encode(line);
            if (record.error != kx::LineStoreError::None || record.bytes.empty()) {
                continue;
            }
            // A record without line number says line 0.
            check(record.hasLineNumber || record.bytes.starts_with(std::string_view("\0\0", 2)));
            check(record.bytes.size() >= 3 && record.bytes.size() <= 257);
            check(static_cast<std::uint8_t>(record.bytes[2]) == record.bytes.size() - 2);
            check(encoder.recordSize(line) == record.bytes.size());
            // Typed text (printable ASCII) decodes to a line that encodes
            // to the same record: opening an image and saving it again
            // changes nothing.
            const bool typed = std::all_of(line.begin(), line.end(),
                                           [](char c) { return c >= 0x20 && c < 0x7F; });
            if (typed && record.hasLineNumber) {
                std::string closed = record.bytes + '\r';
                const std::string back = kx::decodeRecord(
                    *model, tables,
                    {reinterpret_cast<const std::uint8_t*>(closed.data()), closed.size()});
                const std::string_view decodedLine = std::string_view(back).substr(0, back.size() - 2);
                // A number below 10 with nothing behind it ("1 ") is shorter
                // than any line that has a record.
                if (decodedLine.size() >= 3) {
                    check(encoder.encode(decodedLine).bytes == record.bytes);
                }
            }
        }
    }
    return 0;
}
