#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace kx::cli {

// Ctrl+C (SIGINT) and SIGTERM end a transfer cleanly instead of killing the
// tool: a reception closes its file with every byte received, a send drops
// what waits for the port so closing it does not wait for a pocket computer
// that will never read. A second signal ends the tool at once, as usual.
class InterruptWatch {
public:
    // Installs the handlers; `onInterrupt` runs from the event loop.
    explicit InterruptWatch(std::function<void()> onInterrupt);
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    QTimer poll_;
    std::function<void()> onInterrupt_;
    bool reported_ = false;
};

} // namespace kx::cli
