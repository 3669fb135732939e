/*
 * Keeps symbols in source order beside a hash index from name to latest position, so lookups
 * return the newest definition while earlier duplicates stay listed.
 */
#include "assembler/symbol_table.h"

namespace kx {

void EquivalTable::clear() {
    entries_.clear();
    lastIndex_.clear();
}

bool EquivalTable::append(std::string name, std::string value) {
    if (entries_.size() >= kCapacity) {
        return false;
    }
    const std::size_t index = entries_.size();
    // Copies the name into the index before the next statement moves it away.
    lastIndex_.insert_or_assign(name, index);
    entries_.push_back({std::move(name), std::move(value)});
    return true;
}

const std::string* EquivalTable::find(std::string_view name) const {
    const auto it = lastIndex_.find(name);
    return it == lastIndex_.end() ? nullptr : &entries_[it->second].value;
}

} // namespace kx
