#pragma once

namespace kx {

class Workbench;

// F7 and F8: machine code written as decimal byte lines in the editor back to
// assembler text, as an address listing in the Disassembler window or as
// source lines in the editor.
class DisasmCommands {
public:
    explicit DisasmCommands(Workbench& form) : form_(form) {}

    void Disassemblieren1Click();
    void InsFensterdisassemblieren1Click();

private:
    Workbench& form_;
};

} // namespace kx
