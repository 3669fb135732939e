/*
 * Builds the whole About dialog in its constructor: name and version, a line of model numbers, the
 * Qt version, a link to the help page when a path for it is given, and an OK button.
 */
#include "shell/info_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace kx {

TInfo::TInfo(const QString& helpPage, bool german, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TInfo"));
    setWindowTitle(QStringLiteral("Kestrelix"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Kestrelix %1").arg(QStringLiteral(KX_VERSION)), this);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name);
    layout->addWidget(
        new QLabel((german ? QStringLiteral("Entwicklungsumgebung f\u00fcr Sharp Pocket Computer")
                           : QStringLiteral("Development environment for Sharp pocket computers")) +
                       QStringLiteral("\nPC-1350, 1360, 1403, 1475, E500, 1260, 1401, 1402, 1421"),
                   this));
    layout->addWidget(
        new QLabel(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())), this));
    if (!helpPage.isEmpty()) {
        // A link label: the desktop opens the help page in the browser.
        auto* link = new QLabel(this);
        link->setObjectName(QStringLiteral("helpLink"));
        link->setTextFormat(Qt::RichText);
        // Both values go in with one arg() call, so a percent sequence in the encoded address is
        // not taken for a place marker: a file "a b.html" gives "a%20b.html", and the %20 stays.
        // The file name is escaped because the label reads its text as HTML.
        link->setText(QStringLiteral("<a href=\"%1\" style=\"color:navy\">%2</a>")
                          .arg(QUrl::fromLocalFile(helpPage).toString(QUrl::FullyEncoded),
                               QFileInfo(helpPage).fileName().toHtmlEscaped()));
        link->setOpenExternalLinks(true);
        layout->addWidget(link);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Ties the window to the layout's size hint, so it fits its labels and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace kx
