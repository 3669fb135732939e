/*
 * Builds the link settings for a command in two steps. takeLinkOptions pulls the link options out
 * of the shared Arguments and checks each one without touching the disk; resolveLink then reads
 * the settings file and lays the given values over it. An option that was not given stays nullopt
 * between the two, which is how resolveLink knows to keep the file's value. Bad command-line
 * values end in UsageError, a settings file that cannot be read in FileError. Two further
 * functions turn time-out texts into milliseconds and back.
 */
#include "link_options.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "serial/settings_location.h"
#include "text/ascii.h"
#include "text/cp1252.h"
#include "text/file_io.h"
#include "text/input_limits.h"
#include "transfer/link_rules.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

namespace kx::cli {
namespace {

// Changes a to z alone, whatever the locale: 'e' (101) becomes 'E' (69), and bytes outside that
// range, such as those of UTF-8 letters, pass unchanged.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

// One letter or digit out of a fixed set ("N", "E", "O"); letters in either case.
std::optional<std::string> choice(Arguments& arguments, std::string_view option,
                                  std::initializer_list<std::string_view> accepted,
                                  std::string_view meaning) {
    auto value = arguments.option(option);
    if (!value) {
        return std::nullopt;
    }
    // The upper-case form is compared and returned, so "e" is stored as "E"; the error message
    // quotes the value as it was typed.
    const std::string given = upper(*value);
    if (std::find(accepted.begin(), accepted.end(), given) == accepted.end()) {
        throw UsageError{std::string(option) + " takes " + std::string(meaning) + ", not '" +
                         shown(*value) + "'"};
    }
    return given;
}

// Either of two opposite flags, or neither.
std::optional<bool> onOff(Arguments& arguments, std::string_view on, std::string_view off) {
    const bool yes = arguments.flag(on);
    const bool no = arguments.flag(off);
    if (yes && no) {
        throw UsageError{std::string(on) + " and " + std::string(off) + " contradict each other"};
    }
    if (!yes && !no) {
        return std::nullopt;
    }
    // Exactly one flag is set here, so `yes` alone is the answer: --no-cts gives false, which is a
    // given value and not the same as nullopt.
    return yes;
}

// True for digits of any length, so the range is left to the caller. The empty test is needed
// because all_of is true for an empty text.
bool isPortNumber(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

} // namespace

LinkOptions takeLinkOptions(Arguments& arguments) {
    LinkOptions options;
    if (auto port = arguments.option("--port")) {
        if (port->empty()) {
            throw UsageError{"--port takes a device such as /dev/ttyUSB0 or a number 1 to 4"};
        }
        // A text of digits alone must be exactly one digit from 1 to 4: "3" passes, while "5",
        // "12" and "03" are refused instead of being taken for device names. Anything with another
        // character in it counts as a device. resolveLink relies on this when it tells the two
        // apart by digits only.
        const bool numberOneToFour = port->size() == 1 && (*port)[0] >= '1' && (*port)[0] <= '4';
        if (isPortNumber(*port) && !numberOneToFour) {
            throw UsageError{"--port takes a number 1 to 4 or a device such as /dev/ttyUSB0, "
                             "not '" +
                             shown(*port) + "'"};
        }
        options.port = std::move(port);
    }
    if (auto baud = arguments.option("--baud")) {
        const auto value = baudRateValue(*baud);
        if (!value) {
            throw UsageError{"--baud takes a whole number of bits per second from " +
                             std::to_string(kLowestBaudRate) + " to " +
                             std::to_string(kHighestBaudRate) + ", such as 1200 or 9600, not '" +
                             shown(*baud) + "'"};
        }
        // Stored as the parsed number written out again, not as typed, so the settings get its
        // plain decimal form.
        options.baud = std::to_string(*value);
    }
    options.dataBits = choice(arguments, "--data-bits", {"7", "8"}, "7 or 8");
    options.parity =
        choice(arguments, "--parity", {"N", "E", "O"}, "N (none), E (even) or O (odd)");
    options.stopBits = choice(arguments, "--stop-bits", {"1", "2"}, "1 or 2");
    options.lineEnd = choice(arguments, "--line-end", {"C", "L", "F", "I"},
                             "C (CR), L (LF), F (CR LF) or I (unchanged)");
    if (auto endCode = arguments.option("--end-code")) {
        if (!isUsableEndCode(*endCode)) {
            throw UsageError{"--end-code takes a byte &00 to &FF: & and one or two hexadecimal "
                             "digits (upper case) such as &1A, or a number 0 to 99 read as "
                             "hexadecimal, not '" +
                             shown(*endCode) + "'"};
        }
        options.endCode = std::move(endCode);
    }
    options.appendEndCode = onOff(arguments, "--append-end-code", "--no-append-end-code");
    options.cts = onOff(arguments, "--cts", "--no-cts");
    return options;
}

// Needs a living QCoreApplication, since the program's directory is asked from it. The file's
// values replace the whole of `link`, so they must be loaded before any option is applied.
LinkSettings resolveLink(const LinkOptions& options) {
    LinkSettings link;
    const std::filesystem::path file = settingsFileLocation(QCoreApplication::applicationDirPath());
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string bytes;
        const FileResult read = readFileBytes(file, bytes, kMaxDataFileBytes);
        if (!read.ok) {
            throw FileError{
                "cannot read the settings file " + shown(file.string()) + ": " +
                (read.tooLarge ? std::string("it is larger than a settings file is") : read.error)};
        }
        link =
            loadini(IniFile::parse(bytes), [](const std::string&) { return true; }).settings.link;
    }
    // A port number also clears Device, so a device named in the settings file does not remain
    // beside it. A device path leaves Comport as it was.
    if (options.port) {
        if (isPortNumber(*options.port)) {
            link.Comport = *options.port;
            link.Device.clear();
        } else {
            // The link keeps its texts as Windows-1252, as the settings file does.
            link.Device = utf8ToCp1252(*options.port).bytes;
        }
    }
    // Pairs each optional text with the setting it overrides. With --parity e alone, Parity
    // becomes "E" and the other five keep what the file or the start values gave them.
    const std::array<std::pair<const std::optional<std::string>*, std::string*>, 6> texts = {{
        {&options.baud, &link.Baudrate},
        {&options.dataBits, &link.Datenbits},
        {&options.parity, &link.Parity},
        {&options.stopBits, &link.Stoppbits},
        {&options.lineEnd, &link.Crtyp},
        {&options.endCode, &link.Endcode},
    }};
    for (const auto& [given, target] : texts) {
        if (*given) {
            *target = **given;
        }
    }
    link.Autoendcode = options.appendEndCode.value_or(link.Autoendcode);
    link.CTS = options.cts.value_or(link.CTS);
    return link;
}

// Reads the digits with whole-number arithmetic, so no rounding or locale comes in. "1.25" splits
// into "1" and "25": 1 * 1000 + 2 * 100 + 5 * 10 = 1250 ms.
std::chrono::milliseconds secondsOption(std::string_view option, std::string_view text) {
    const auto refuse = [&] {
        return UsageError{std::string(option) +
                          " takes seconds more than 0, such as 10 or 0.5, not '" +
                          shown(std::string(text)) + "'"};
    };
    constexpr std::int64_t kMostSeconds = 100'000;
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), isAsciiDigit);
    };
    // ".5" is accepted, but "5.", "." and an empty text are not; signs and exponents fail the
    // digit test. At most six digits before the point keep the sum below far from overflowing,
    // since 999999 gives 999,999,000 ms.
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction) ||
        (dot != std::string_view::npos && fraction.empty()) || whole.size() > 6) {
        throw refuse();
    }
    std::int64_t milliseconds = 0;
    for (const char c : whole) {
        milliseconds = milliseconds * 10 + (c - '0');
    }
    milliseconds *= 1000;
    // The scale runs 100, 10, 1 and then 0, so digits after the third add nothing: "0.1239" gives
    // 123 ms.
    std::int64_t scale = 100;
    for (const char c : fraction) {
        milliseconds += (c - '0') * scale;
        scale /= 10;
    }
    // Checked after the conversion, so "0.0009", which comes to 0 ms, is refused like "0".
    // "100000" is the highest value accepted; "100000.5" is over the limit.
    if (milliseconds <= 0 || milliseconds > kMostSeconds * 1000) {
        throw refuse();
    }
    return std::chrono::milliseconds(milliseconds);
}

std::string secondsText(std::chrono::milliseconds time) {
    const auto count = time.count();
    std::string text = std::to_string(count / 1000);
    if (count % 1000 != 0) {
        // Adding 1000 keeps the leading zeros of the remainder: 50 ms gives "1050", cut to "050",
        // then trimmed to "05" for "0.05 seconds". The trimming stops in time because the
        // remainder is not 0.
        std::string fraction = std::to_string(1000 + count % 1000).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += "." + fraction;
    }
    return text + (count == 1000 ? " second" : " seconds");
}

} // namespace kx::cli
