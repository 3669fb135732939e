#include "editor/dialog_mnemonics.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <algorithm>
#include <iterator>
#include <optional>

namespace kx {
namespace {

// Alt and a key, as a key event carries them; nothing for any other chord.
std::optional<QKeySequence> altKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::AltModifier || event.key() == Qt::Key_Alt) {
        return std::nullopt;
    }
    return QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(event.key())));
}

struct Owner {
    QWidget* widget = nullptr; // the button, or the label
    QWidget* target = nullptr; // what takes the focus: the button, or the label's buddy
};

std::optional<Owner> ownerOf(QWidget* widget, const QKeySequence& key) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (QKeySequence::mnemonic(button->text()) == key) {
            return Owner{button, button};
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->buddy() && QKeySequence::mnemonic(label->text()) == key) {
            return Owner{label, label->buddy()};
        }
    }
    return std::nullopt;
}

// The shown owners of `key`, in the order Tab visits them.
QList<Owner> ownersOf(QWidget& dialog, const QKeySequence& key) {
    QList<Owner> owners;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain()) {
        if (!w->isVisible() || w->window() != &dialog) {
            continue;
        }
        if (const auto owner = ownerOf(w, key)) {
            owners.append(*owner);
        }
    }
    return owners;
}

bool usable(const Owner& owner) {
    return owner.widget->isEnabled() && owner.target->isEnabled() && owner.target->isVisible();
}

} // namespace

DialogMnemonics::DialogMnemonics(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool DialogMnemonics::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto key = altKey(*static_cast<QKeyEvent*>(event));
    if (!key || !isOwn(*key)) {
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::ShortcutOverride) {
        // Claimed as a key of its own: no shortcut of any window sees it,
        // and it comes back here as a key press.
        event->accept();
        return true;
    }
    trigger(*key);
    return true;
}

bool DialogMnemonics::isOwn(const QKeySequence& key) const {
    return !ownersOf(dialog_, key).isEmpty();
}

void DialogMnemonics::trigger(const QKeySequence& key) {
    QList<Owner> owners = ownersOf(dialog_, key);
    owners.removeIf([](const Owner& owner) { return !usable(owner); });
    if (owners.isEmpty()) {
        return; // a disabled button keeps its letter: the key does nothing
    }
    if (owners.size() == 1) {
        const Owner& owner = owners.front();
        if (owner.target != owner.widget) {
            owner.target->setFocus(Qt::ShortcutFocusReason);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(owner.target)) {
            button->animateClick();
        }
        return;
    }
    // A letter used twice: each press takes the focus on to the next owner.
    const QWidget* focus = dialog_.focusWidget();
    const auto current = std::find_if(owners.begin(), owners.end(), [focus](const Owner& owner) {
        return owner.target == focus;
    });
    const auto next = current == owners.end() || std::next(current) == owners.end()
                          ? owners.begin()
                          : std::next(current);
    next->target->setFocus(Qt::ShortcutFocusReason);
}

} // namespace kx
