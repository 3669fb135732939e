#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli wav encode --model M [--name NAME] [--address ADDR] [signal options]
//                          [--asm | --basic | --code-list | --binary] [--data DIR] INPUT -o OUT.wav
// kestrelix-cli wav decode [--model M] [--text] [--data DIR] [-o OUT] IN.wav
// kestrelix-cli wav tap encode (the inputs of wav encode) [-o OUT.txt] INPUT
// kestrelix-cli wav tap decode [--family F] [--model M] [--text] [--data DIR] [-o OUT] IN.txt
// kestrelix-cli wav tap wav [--family F] [signal options] -o OUT.wav IN.txt
int runWav(std::vector<std::string> args);

extern const char* const kWavEncodeUsage;
extern const char* const kWavDecodeUsage;
extern const char* const kWavTapEncodeUsage;
extern const char* const kWavTapDecodeUsage;
extern const char* const kWavTapWavUsage;

} // namespace kx::cli
