/*
 * Joins the tape layout and the signal code into one call for each direction. Writing goes from
 * the program through the encoded stream and the samples to WAV bytes; reading takes the same path
 * backwards and keeps only the first file found. A stage that fails puts its reason in the
 * result's problem text and ends the run, so progress then stops short of 100.
 */
#include "tape/cassette.h"

#include <cstdio>

namespace kx::tape {
namespace {

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string hexByte(std::uint8_t value) {
    char text[8];
    // Two digits at least, so 10 becomes "0x0A".
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

} // namespace

CassetteWrite cassetteWav(const TapeFile& file, const FormatOptions& format,
                          const SignalOptions& signal, const CassetteProgress& progress) {
    // The callback is empty by default, and calling an empty std::function throws, hence the test.
    const auto report = [&progress](int percent, std::string_view step) {
        if (progress) {
            progress(percent, step);
        }
    };
    CassetteWrite result;
    report(0, "layout");
    EncodedTape encoded = encodeTapeFile(file, format);
    // Taken over before the stream is checked, so a failed result still carries its warnings.
    result.warnings = std::move(encoded.warnings);
    if (!encoded.stream) {
        result.problem = encoded.problem;
        return result;
    }
    result.seconds = signalSeconds(*encoded.stream);
    // The percentage is what lies behind when the named step starts, not when it ends.
    report(10, "signal");
    const PcmSignal samples = modulate(*encoded.stream, signal);
    report(80, "file");
    result.wav = wavBytes(samples);
    report(100, "file");
    return result;
}

CassetteRead readCassette(std::string_view wavFile, std::optional<Family> family,
                          const CassetteProgress& progress) {
    const auto report = [&progress](int percent, std::string_view step) {
        if (progress) {
            progress(percent, step);
        }
    };
    CassetteRead result;
    report(0, "file");
    WavReadResult wav = readWav(wavFile);
    result.warnings = std::move(wav.warnings);
    if (!wav.ok) {
        result.problem = wav.error;
        return result;
    }
    report(20, "signal");
    // Without a family, demodulate() picks one from the first steady tone.
    const DemodResult signal =
        demodulate(wav.samples.data(), wav.samples.size(), wav.sampleRate, family);
    report(90, "blocks");
    if (signal.files.empty()) {
        result.problem = signal.problem ? "at " + secondsText(signal.problem->seconds) + ": " +
                                              signal.problem->reason
                                        : std::string("no recording of a file was found");
        return result;
    }
    // Cannot wrap below zero, since an empty list has returned above; three files give 2.
    result.moreFiles = signal.files.size() - 1;
    if (signal.problem) {
        // The first file was read whole; what follows it is not.
        result.warnings.push_back("after the first file, at " +
                                  secondsText(signal.problem->seconds) + ": " +
                                  signal.problem->reason);
    }
    DecodedTape decoded = decodeTapeStream(signal.files.front());
    // Appended, because the list may already hold warnings from the WAV reader and the signal.
    result.warnings.insert(result.warnings.end(), decoded.warnings.begin(), decoded.warnings.end());
    if (!decoded.file) {
        result.problem = decoded.problem ? tapeProblemText(*decoded.problem)
                                         : std::string("the recording holds no file");
        return result;
    }
    result.file = std::move(decoded.file);
    report(100, "blocks");
    return result;
}

std::string tapeProblemText(const TapeProblem& problem) {
    std::string text = "at " + secondsText(problem.seconds) + ", ";
    // Block 0 is the header, so data blocks count from 1.
    text +=
        problem.block == 0 ? std::string("header") : "data block " + std::to_string(problem.block);
    text += ": " + problem.reason;
    // The byte pair is added only when both values are present; a checksum mismatch might end in
    // "(expected 0x5D, found 0x5C)".
    if (problem.expected && problem.found) {
        text +=
            " (expected " + hexByte(*problem.expected) + ", found " + hexByte(*problem.found) + ")";
    }
    return text;
}

} // namespace kx::tape
