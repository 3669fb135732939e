/*
 * Redraws one line by returning to its start with "\r" and writing over it. What was drawn last is
 * remembered between calls, so other output to standard error should come after end().
 */
#include "link_progress.h"

#include "text/terminal_text.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kx::cli {

bool isTerminal(int fd) {
#ifdef _WIN32
    return _isatty(fd) != 0;
#else
    return ::isatty(fd) != 0;
#endif
}

ProgressLine::ProgressLine(bool wanted) : enabled_(wanted && isTerminal(2)) {}

ProgressLine::~ProgressLine() {
    end();
}

void ProgressLine::show(const std::string& text, bool now) {
    if (!enabled_ || text == last_) {
        return;
    }
    if (shown_ && !now && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < 100) {
        return;
    }
    // Blanks over the rest of a longer line drawn before.
    std::string line = "\r" + terminalText(text);
    // The 1 stands for the "\r": after a text of 10 characters, one of 7 makes a line of 8, padded
    // to 11.
    if (line.size() < last_.size() + 1) {
        line.append(last_.size() + 1 - line.size(), ' ');
    }
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    last_ = text;
    shown_ = true;
    sinceDrawn_.start();
}

void ProgressLine::end() {
    if (shown_) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
        shown_ = false;
        last_.clear();
    }
}

} // namespace kx::cli
