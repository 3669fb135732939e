// Writes a generated benchmark program, to time the command-line assembler
// as a whole process:  generate_program 16000 > prog.asm
//                      hyperfine 'kestrelix-cli asm --format bin -o /tmp/p.bin prog.asm'

#include "program_generator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int statements = argc > 1 ? std::atoi(argv[1]) : 16000;
    for (const auto& line : kx::bench::generateProgram(statements)) {
        std::printf("%s\r\n", line.c_str());
    }
    return 0;
}
