#pragma once

#include <string>

namespace kx {

// The serial link to the pocket computer, as the settings file stores it.
struct LinkSettings {
    std::string port = "1";      // Comport: "1" to "4"
    std::string baudRate = "1200";
    std::string dataBits = "8";  // "7" or "8"
    std::string parity = "N";    // "N", "E" or "O"
    std::string stopBits = "1";  // "1" or "2"
    std::string lineEnd = "C";   // Crtyp: "C", "L", "F" or "I"
    std::string endCode = "&1A"; // program end code
    bool autoEndCode = false;
    bool cts = true;
};

} // namespace kx
