#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace kx {

// The assembly report: symbols and the address listing of the last run.
class TReportForm : public QWidget {
    Q_OBJECT

public:
    explicit TReportForm(QWidget* parent = nullptr);

    QPlainTextEdit* asmreport;
    QPushButton* closeButton;
    QPushButton* sendButton;

    // Shows the report centred over `owner`.
    void showReport(const QString& text, QWidget* owner);

signals:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kx
