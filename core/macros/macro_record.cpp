#include "macros/macro_record.h"

#include <vector>

namespace kx {

std::string expandLineBreaks(std::string_view stored) {
    std::string text;
    text.reserve(stored.size());
    for (std::size_t k = 0; k < stored.size(); ++k) {
        if (stored[k] == '\\' && k + 1 < stored.size() &&
            (stored[k + 1] == 'n' || stored[k + 1] == 'N')) {
            text += "\r\n";
            ++k;
        } else {
            text += stored[k];
        }
    }
    return text;
}

MacroRecord decodeMacroRecord(std::string_view stored) {
    const std::string text = expandLineBreaks(stored);
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < text.size() && fields.size() < 7) {
        const std::size_t bar = text.find('|', start);
        // A field without its closing "|" keeps every character up to the
        // end, rather than losing its last one.
        const std::size_t end = bar == std::string::npos ? text.size() : bar;
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    fields.resize(7);
    MacroRecord record;
    record.description = fields[0];
    record.result = fields[1];
    record.kind = fields[2];
    record.codeA = {fields[3], fields[4]};
    if (record.comparison()) {
        record.codeB = {fields[5], fields[6]};
    }
    return record;
}

std::string encodeMacroRecord(const MacroRecord& record) {
    std::string joined;
    for (const std::string* field :
         {&record.description, &record.result, &record.kind, &record.codeA[0], &record.codeA[1],
          &record.codeB[0], &record.codeB[1]}) {
        joined += *field;
        joined += '|';
    }
    std::string stored;
    stored.reserve(joined.size());
    for (std::size_t k = 0; k < joined.size(); ++k) {
        // A lone CR or LF is a line break too: written raw it would end the
        // library line in the middle of the record.
        if (joined[k] == '\r' || joined[k] == '\n') {
            stored += "\\N";
            if (joined[k] == '\r' && k + 1 < joined.size() && joined[k + 1] == '\n') {
                ++k;
            }
        } else {
            stored += joined[k];
        }
    }
    return stored;
}

} // namespace kx
