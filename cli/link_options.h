#pragma once

#include "cli_support.h"
#include "transfer/link_settings.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace kx::cli {

// The link settings a command line gives, each checked as the settings
// dialog and the settings file check it. What is not given comes from the
// IDE's settings file.
struct LinkOptions {
    std::optional<std::string> port; // a device path, or "1" to "4"
    std::optional<std::string> baud;
    std::optional<std::string> dataBits;
    std::optional<std::string> parity;
    std::optional<std::string> stopBits;
    std::optional<std::string> lineEnd;
    std::optional<std::string> endCode;
    std::optional<bool> appendEndCode;
    std::optional<bool> cts;
};

// Takes the link options out of the arguments; a value the link cannot use
// (--baud 12a or 200000, --data-bits 9, --end-code &1a or ZZ) is a UsageError
// that names the option and what it takes.
LinkOptions takeLinkOptions(Arguments& arguments);

// The settings of the IDE's settings file (the start values when there is
// none) with the options applied on top. An unreadable file: FileError.
LinkSettings resolveLink(const LinkOptions& options);

// "--stall-timeout 10", "--idle 0.5": seconds more than 0, whole or with a
// fraction, at most a day and a bit. UsageError otherwise.
std::chrono::milliseconds secondsOption(std::string_view option, std::string_view text);

// "10 seconds", "1 second", "0.5 seconds".
std::string secondsText(std::chrono::milliseconds time);

} // namespace kx::cli
