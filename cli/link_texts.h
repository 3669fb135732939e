#pragma once

#include <string>

namespace kx {
struct PortProblem;
}

namespace kx::cli {

// The tool speaks English, as every command-line tool of Kestrelix does; the
// reasons are the program's own, in the words of a terminal user.

// Why the port failed: "no such device (is the cable plugged in?)".
std::string portReason(const PortProblem& problem);

// "cannot open /dev/ttyUSB0: <reason>" (without the tool's name).
std::string portOpenFailed(const PortProblem& problem);

} // namespace kx::cli
