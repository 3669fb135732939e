#include "app/loading_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kx {

Tloading::Tloading(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("Tloading"));
    setStyleSheet(QStringLiteral("QDialog#Tloading { background: white; border: 1px solid #777; }"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Loading Kestrelix..."), this);
    QFont bigger = title->font();
    bigger.setPointSize(bigger.pointSize() + 4);
    bigger.setBold(true);
    title->setFont(bigger);
    procs_ = new QLabel(this);
    procs_->setObjectName(QStringLiteral("procs"));
    lb_ = new QProgressBar(this);
    lb_->setObjectName(QStringLiteral("lb"));
    lb_->setRange(0, 100);
    lb_->setTextVisible(false);
    layout->addWidget(title);
    layout->addWidget(procs_);
    layout->addWidget(lb_);
    setFixedSize(320, 110);
}

void Tloading::step(int value, const QString& label) {
    lb_->setValue(value);
    if (!label.isNull()) {
        procs_->setText(label);
    }
    history_.append({value, procs_->text()});
    if (isVisible()) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace kx
