#pragma once

#include "text/file_io.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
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
