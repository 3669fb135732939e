#pragma once

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "text/file_io.h"
#include "text/lines.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kx::test {

inline std::filesystem::path fixturePath(const std::string& relative) {
    return std::filesystem::path(KX_CORE_FIXTURES) / relative;
}

inline std::string readFixture(const std::filesystem::path& path) {
    std::string bytes;
    const FileResult result = readFileBytes(path, bytes);
    EXPECT_TRUE(result.ok) << path << ": " << result.error;
    return bytes;
}

// A file of the data folder that ships beside the program.
inline std::filesystem::path dataFile(std::string_view name) {
    return std::filesystem::path(KX_CORE_FIXTURES) / "../../../data" / std::string(name);
}

inline std::string readData(std::string_view name) {
    std::string bytes;
    const FileResult result = readFileBytes(dataFile(name), bytes);
    EXPECT_TRUE(result.ok) << name << ": " << result.error;
    return bytes;
}

// The BASIC command tables shipped for a model, read as the program reads them.
inline CommandTables shippedTables(const ModelProfile& model) {
    CommandTables tables;
    readCommandFile(tables, splitLines(readData(commandFileName(model.id))),
                    model.hasSecondTable());
    return tables;
}

// The same, read once per model for the whole test run.
inline const CommandTables& shippedTablesOf(const ModelProfile& model) {
    static std::map<std::string, CommandTables, std::less<>> cache;
    auto it = cache.find(model.id);
    if (it == cache.end()) {
        it = cache.emplace(std::string(model.id), shippedTables(model)).first;
    }
    return it->second;
}

// Every line, the last one included, ends with CR LF, and no CR or LF
// stands anywhere else.
inline void expectCrLfLines(std::string_view name, std::string_view bytes) {
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(bytes.ends_with("\r\n")) << name;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << name << " byte " << i;
        } else if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << " byte " << i;
        }
    }
}

// "02 05 37" -> bytes
inline std::vector<std::uint8_t> parseHexBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isxdigit(static_cast<unsigned char>(text[i]))) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

} // namespace kx::test
