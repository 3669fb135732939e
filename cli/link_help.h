#pragma once

#include <string>
#include <string_view>

namespace kx::cli {

// The whole help of kestrelix-link: every command, the link options and
// where settings not given come from.
std::string linkOverallHelp(std::string_view version);

// The help of one command ("send", "receive", "open-text", "ports"); empty
// for an unknown name.
std::string linkCommandHelp(std::string_view command);

// The usage line of a command, shown under a usage error.
std::string linkCommandUsage(std::string_view command);

} // namespace kx::cli
