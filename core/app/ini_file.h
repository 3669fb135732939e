#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// An INI file kept as its lines, so that writing a key changes that one line
// and leaves everything else (comments, other sections, order) as it was.
// Section and key names compare without regard to ASCII letter case.
class IniFile {
public:
    // Reads INI text (CR, LF or CR LF line ends).
    static IniFile parse(std::string_view text);

    // The value of `key` in `section`, or nothing when either is absent.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;

    // Replaces the key's line in place; a missing key is added at the end of
    // its section, a missing section at the end of the file.
    void write(std::string_view section, std::string_view key, std::string_view value);

    // Deletes every line of `key` in `section`, so no older copy of the key
    // shows through once it is gone; comments and other keys stay.
    void remove(std::string_view section, std::string_view key);

    // The file's text, every line ended by CR LF.
    std::string text() const;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

} // namespace kx
