#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace kx {

class Workbench;

// BASIC commands of the main window: renumbering, the line limit and the
// program size.
class BasicCommands : public QObject {
    Q_OBJECT

public:
    explicit BasicCommands(Workbench& form);

    QAction* lineLimitAction() const { return lineLimit_; }

    void BasicRENUM1Click();
    void Zeilenbeschrnkung1Click();
    void Programmgreberechnen1Click();
    // After every change of the editor text: beeps when the caret's BASIC
    // line is longer than the pocket computer takes.
    void checkLineLimit();

signals:
    void beeped();

private:
    Workbench& form_;
    QAction* lineLimit_ = nullptr;
    bool missingTableReported_ = false;
};

} // namespace kx
