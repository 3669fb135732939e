#include "app/ini_file.h"

#include "text/ascii.h"
#include "text/lines.h"

#include <cstddef>

namespace kx {
namespace {

bool isBlankChar(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
    return trimmedBy(text, isBlankChar);
}

// Setting names are plain ASCII; the file's other bytes are Windows-1252.
bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

// "[Name]" (blanks around the brackets and the name allowed) gives Name.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trim(trimmed.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// "key=value"; a comment line (";") is never a key, whatever it holds.
std::optional<KeyLine> keyLine(std::string_view line) {
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{trim(line.substr(0, equals)), line.substr(equals + 1)};
}

bool isBlankLine(std::string_view line) {
    return trim(line).empty();
}

// The lines of a section: its header line and the lines up to the next
// section line (exclusive).
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// Only the first section of a name counts, so a file edited by hand into
// two "[Kestrelix]" sections reads and writes one consistent set of values.
std::optional<SectionRange> findSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || !sameName(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) {
            ++end;
        }
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<std::string>& lines, SectionRange range,
                                   std::string_view key) {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto entry = keyLine(lines[i]);
        if (entry && sameName(entry->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string makeKeyLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key);
    line.push_back('=');
    line.append(value);
    return line;
}

} // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile file;
    file.lines_ = splitLines(text);
    return file;
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) const {
    const auto range = findSection(lines_, section);
    if (!range) {
        return std::nullopt;
    }
    const auto index = findKey(lines_, *range, key);
    if (!index) {
        return std::nullopt;
    }
    return std::string(keyLine(lines_[*index])->value);
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    const auto range = findSection(lines_, section);
    if (!range) {
        std::string header;
        header.reserve(section.size() + 2);
        header.push_back('[');
        header.append(section);
        header.push_back(']');
        lines_.push_back(std::move(header));
        lines_.push_back(makeKeyLine(key, value));
        return;
    }
    if (const auto index = findKey(lines_, *range, key)) {
        lines_[*index] = makeKeyLine(key, value);
        return;
    }
    // After the section's last non-blank line, so that the blank lines that
    // set the next section apart stay in front of it.
    std::size_t insertAt = range->end;
    while (insertAt > range->header + 1 && isBlankLine(lines_[insertAt - 1])) {
        --insertAt;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), makeKeyLine(key, value));
}

void IniFile::remove(std::string_view section, std::string_view key) {
    const auto range = findSection(lines_, section);
    if (!range) {
        return;
    }
    std::size_t end = range->end;
    for (std::size_t i = range->header + 1; i < end;) {
        const auto entry = keyLine(lines_[i]);
        if (entry && sameName(entry->key, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
        } else {
            ++i;
        }
    }
}

std::string IniFile::text() const {
    return joinLines(lines_);
}

} // namespace kx
