#pragma once

#include <string>

namespace kx {

// The serial link to the pocket computer, each setting named after its key
// in the settings file.
struct LinkSettings {
    std::string Comport = "1"; // "1" to "4"
    std::string Baudrate = "1200";
    std::string Datenbits = "8"; // "7" or "8"
    std::string Parity = "N";    // "N", "E" or "O"
    std::string Stoppbits = "1"; // "1" or "2"
    std::string Crtyp = "C"; // line end: "C", "L", "F" or "I" ("E" while receiving into the editor)
    std::string Endcode = "&1A"; // program end code
    bool Autoendcode = false;    // append the end code after sending
    bool CTS = true;             // hardware flow control
    // A device chosen by path or name (/dev/ttyUSB0, COM7); wins over
    // `Comport` when set. Today's cables are USB adapters, which no port
    // number 1 to 4 reaches.
    std::string Device;
};

} // namespace kx
