#pragma once

namespace kx {

class TForm1;

// F7 and F8: machine code written as decimal byte lines in the editor back to
// assembler text, as an address listing in the Disassembler window or as
// source lines in the editor.
class DisasmCommands {
public:
    explicit DisasmCommands(TForm1& form) : form_(form) {}

    void Disassemblieren1Click();
    void InsFensterdisassemblieren1Click();

private:
    TForm1& form_;
};

} // namespace kx
