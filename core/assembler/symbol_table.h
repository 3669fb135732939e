#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

// One symbol: a label (value: its address as decimal text) or an EQU
// definition (value: the word exactly as written, "&1F" stays "&1F").
struct EQUIVAL_TYPE {
    std::string name;
    std::string value;
};

// Symbols in source order. A name may be defined more than once by EQU; a
// look-up takes the last definition, so after pass 1 the last one in the
// source holds for every use. The hash index keeps look-ups constant-time
// however many symbols a program defines.
class EquivalTable {
public:
    static constexpr std::size_t kCapacity = 8193;

    void clear();
    // Appends a definition; false when the table is full.
    bool append(std::string name, std::string value);

    // Value text of the last definition of `name`, or nullptr.
    const std::string* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    const std::vector<EQUIVAL_TYPE>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<EQUIVAL_TYPE> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> lastIndex_;
};

} // namespace kx
