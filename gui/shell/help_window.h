#pragma once

#include <QTextBrowser>

namespace kx {

// The help page in a window of the program's own, for a system that has no
// program to show it (no browser, no launcher for addresses). One window for
// the whole run: asking for help again brings it to the front.
class THelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent);

    // Loads the page (unless it shows already), shows the window and raises it.
    void showPage(const QString& file);
};

} // namespace kx
