#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kx {

class Assembler;

// Which source line made the byte at an address, and where a line's code
// starts, from the last successful assembly.
class SourceMap {
public:
    SourceMap() = default;
    explicit SourceMap(const Assembler& assembler);

    // The editor line (from 0) of the statement that produced `address`.
    std::optional<std::size_t> lineOf(std::uint16_t address) const;
    // The first address a line's statement produced; none for lines
    // without code (comments, labels alone, EQU).
    std::optional<std::uint16_t> addressOf(std::size_t line) const;
    bool empty() const { return spans_.empty(); }

private:
    struct Span {
        std::uint16_t first;
        std::uint32_t length;
        std::size_t line;
    };
    std::vector<Span> spans_; // in address order
};

} // namespace kx
