/*
 * Shows a text in a read-only tool window that can be closed or sent on. showReport may be called
 * again while the window is open: it replaces the text and raises the window. Send only emits
 * sendRequested, so the sending itself is up to whoever connects to that signal.
 */
#include "assembler/report_window.h"

#include "app/window_placement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

TReportForm::TReportForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TReportForm"));
    setWindowTitle(QStringLiteral("ReportForm"));
    asmreport = new QPlainTextEdit(this);
    asmreport->setObjectName(QStringLiteral("asmreport"));
    asmreport->setReadOnly(true);
    asmreport->setLineWrapMode(QPlainTextEdit::NoWrap);
    asmreport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    asmreport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The style hint makes Qt fall back to another fixed-width font where Courier New is absent,
    // which keeps columns aligned.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(15);
    asmreport->setFont(font);

    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    sendButton = new QPushButton(QStringLiteral("&Send"), this);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    sendButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(sendButton, &QPushButton::clicked, this, &TReportForm::sendRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sendButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(asmreport);
    layout->addLayout(buttons);
    resize(640, 420);
}

void TReportForm::showReport(const QString& text, QWidget* owner) {
    asmreport->setPlainText(text);
    // Only a hidden window is centred; an open one stays where the user has moved it.
    if (!isVisible() && owner) {
        centreOver(*this, owner);
    }
    show();
    raise();
}

void TReportForm::keyPressEvent(QKeyEvent* event) {
    // Escape is the Close button's key, as in a dialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Other keys keep their usual handling.
    QWidget::keyPressEvent(event);
}

} // namespace kx
