#include "shell/help_window.h"

#include "app/window_placement.h"

#include <QUrl>

namespace kx {

THelpWindow::THelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::Window);
    // Links to other sites go to the browser where there is one; the page's
    // own links are followed here.
    setOpenExternalLinks(true);
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(documentTitle().isEmpty() ? QStringLiteral("Kestrelix") : documentTitle());
    });
    resize(760, 560);
}

void THelpWindow::showPage(const QString& file) {
    const QUrl page = QUrl::fromLocalFile(file);
    if (source().adjusted(QUrl::RemoveFragment) != page) {
        setSource(page);
    }
    if (!isVisible()) {
        centreOver(*this, parentWidget());
    }
    show();
    raise();
    activateWindow();
}

} // namespace kx
