#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kx {

// Keeps copies of many short texts in a few large blocks. The views it hands
// out stay valid until clear(), however many texts follow: a table of
// thousands of small strings costs a handful of allocations instead of one
// each.
class TextArena {
public:
    std::string_view store(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        if (blocks_.empty() || used_ + text.size() > blockSize_) {
            blockSize_ = std::max(kBlockSize, text.size());
            blocks_.push_back(std::make_unique<char[]>(blockSize_));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, text.data(), text.size());
        used_ += text.size();
        return {at, text.size()};
    }

    void clear() {
        blocks_.clear();
        used_ = 0;
        blockSize_ = 0;
    }

private:
    static constexpr std::size_t kBlockSize = 16 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t blockSize_ = 0;
};

} // namespace kx
