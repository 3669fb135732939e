#pragma once

#include <QElapsedTimer>
#include <string>

namespace kx::cli {

// A status line on standard error, redrawn in place ("sending prog.bas: 42%"),
// shown only where a person watches: when standard error is a terminal. A
// script reading standard error sees nothing but the messages.
class ProgressLine {
public:
    // `wanted`: false keeps the line off even on a terminal.
    explicit ProgressLine(bool wanted = true);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Redraws the line; a text that changes faster than the eye follows is
    // drawn at most ten times a second unless `now`.
    void show(const std::string& text, bool now = false);
    // Ends the line, so a message that follows starts on a line of its own.
    void end();

private:
    bool enabled_;
    bool shown_ = false;
    std::string last_;
    QElapsedTimer sinceDrawn_;
};

// Whether the stream is a terminal (standard error 2, standard output 1).
bool isTerminal(int fd);

} // namespace kx::cli
