#pragma once

#include <QObject>

class QKeySequence;
class QWidget;

namespace kx {

// Gives a tool dialog's own "&" keys precedence over its owner window's.
// Qt keeps the owner's window shortcuts alive while one of its tool windows
// is active, so Alt+A in the search dialog reaches both "&Abbrechen" and the
// main window's menu of the same letter, and Qt hands such an ambiguous key
// to whichever of them it finds first. While the dialog has the focus, its
// own letters are settled here instead: a single button is pressed, a label
// focuses its field, and a letter used twice in the dialog moves the focus
// between its owners, as Qt does with letters shared inside one window.
// Letters the dialog does not use still reach the owner's menus.
class DialogMnemonics : public QObject {
public:
    // Watches `dialog` and every widget in it at this time; a child of it.
    explicit DialogMnemonics(QWidget& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a shown widget of the dialog has `key` as its mnemonic.
    bool isOwn(const QKeySequence& key) const;
    void trigger(const QKeySequence& key);

    QWidget& dialog_;
};

} // namespace kx
