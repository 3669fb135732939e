#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

inline constexpr std::uint8_t kCR = 13;
inline constexpr std::uint8_t kLF = 10;

// The line end of `Crtyp` on the pocket computer's side: CR for "C", LF for
// "L", CR LF for "F", nothing for "I" or any other value.
std::string lineEndBytes(std::string_view crtyp);

// The line-end conversion applied to every byte that is sent: CR or LF
// becomes the line end of `Crtyp` ("I" lets them pass unchanged); every other
// byte passes as it is. Gives the zero to two bytes to write.
std::string sendbyte(std::uint8_t byte, std::string_view crtyp);

// What one received byte becomes in its target under `Crtyp`:
//   "I" every byte; "C" all but LF; "L" all but CR;
//   "F" and "E" (the editor) CR as CR LF, LF dropped, any other byte as is.
// An unknown value keeps every byte, so nothing received is lost.
std::string receiveByte(std::uint8_t byte, std::string_view crtyp);

// `receiveByte` over a run of received bytes, in order.
std::string receiveBytes(std::string_view received, std::string_view crtyp);

// The connection test's bytes: TEST and the line end of `Crtyp`.
std::string connectionTestBytes(std::string_view crtyp);

// Without CTS the pocket computer cannot hold the PC back while it stores a
// line, so every CR or LF written is followed by this pause.
inline constexpr std::chrono::milliseconds kLineEndPause{500};
bool pausesAfter(std::uint8_t writtenByte, bool cts);

// A byte write that takes longer than this means the pocket computer held
// CTS inactive: the user is asked whether to stop.
inline constexpr std::chrono::milliseconds kStallThreshold{1000};
bool isStalledWrite(std::chrono::milliseconds writeTime);

} // namespace kx
