#include "editor/color_memo.h"

// The editor's properties, the caret queries, and which text changes, keys,
// mouse actions and scrolls ask for a colour repaint of what. The painting
// itself is in color_memo_paint.cpp.

#include "app/text_bridge.h"
#include "editor/line_bytes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Keypad arrows carry the keypad flag; it is no modifier a user holds.
Qt::KeyboardModifiers heldModifiers(const QInputEvent* event) {
    return event->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

TColorMemo::TColorMemo(QWidget* parent) : QPlainTextEdit(parent) {
    onDrawKey_ = &TColorMemo::drawKeywordBold;
    connect(this, &QPlainTextEdit::textChanged, this, &TColorMemo::onTextChanged);
    storedLines_ = document()->blockCount();
    storedTextEnd_ = textEnd();
}

TColorMemo::~TColorMemo() = default;

void TColorMemo::setColorRules(const TDrawRules& rules) {
    rules_ = rules;
    paintColors(false);
}

void TColorMemo::setHotSpot(const THotSpot& hotSpot) {
    hotSpot_ = hotSpot;
    if (hotSpot_.Active) {
        // The pointer follows hot spots without a button held.
        viewport()->setMouseTracking(true);
    } else if (overHotSpot_) {
        restorePointer();
    }
    paintColors(false);
}

void TColorMemo::setRedrawAlways(bool on) {
    if (redrawAlways_ != on) {
        redrawAlways_ = on;
        paintColors(false);
    }
}

void TColorMemo::setColorLimMax(int count) {
    events_.ColorLimMax = std::max(count, 0);
}

void TColorMemo::setOnDraw(TDrawEvent handler) {
    events_.OnDraw = std::move(handler);
}

void TColorMemo::setOnDrawKey(DrawKeyHandler handler) {
    onDrawKey_ = std::move(handler);
    paintColors(false);
}

// Both of the selection start, whichever end of the selection the caret is at.
int TColorMemo::caretLine() const {
    return document()->findBlock(textCursor().selectionStart()).blockNumber();
}

int TColorMemo::caretColumn() const {
    const int start = textCursor().selectionStart();
    return start - document()->findBlock(start).position();
}

int TColorMemo::firstVisibleLine() const {
    return firstVisibleBlock().blockNumber();
}

void TColorMemo::paintColors(bool currentLineOnly) {
    if (!currentLineOnly) {
        viewport()->update();
        return;
    }
    const QTextBlock block = textCursor().block();
    const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
    const int top = static_cast<int>(std::floor(geometry.top()));
    const int bottom = static_cast<int>(std::ceil(geometry.bottom()));
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

std::int32_t TColorMemo::textEnd() const {
    // Qt counts the final paragraph separator and one character per break.
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

void TColorMemo::onTextChanged() {
    const int lines = document()->blockCount();
    const std::int32_t end = textEnd();
    if (redrawAlways_) {
        paintColors(false);
    } else {
        // One character typed without a line break: only its line changed
        // colour. Enter, delete, paste or a replaced selection can move
        // colours on every visible line (a quote opens or closes a string).
        paintColors(lines == storedLines_ && end == storedTextEnd_ + 1);
    }
    storedLines_ = lines;
    storedTextEnd_ = end;
}

void TColorMemo::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (dy != 0) {
        emit vScrolled();
    }
    if (dx != 0) {
        emit hScrolled();
    }
    // Scrolling moves the look-back and the partly visible bottom line: the
    // colours of the moved pixels may no longer hold.
    paintColors(false);
}

void TColorMemo::keyPressEvent(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && heldModifiers(event) == Qt::NoModifier &&
        isNavigationKey(event->key())) {
        // The selection collapses to its end; the key then moves from there.
        cursor.setPosition(cursor.selectionEnd());
        setTextCursor(cursor);
        paintColors(false);
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TColorMemo::keyReleaseEvent(QKeyEvent* event) {
    // Shift let go ends a keyboard selection: the runs around it change.
    if (event->key() == Qt::Key_Shift &&
        (heldModifiers(event) & ~Qt::ShiftModifier) == Qt::NoModifier) {
        paintColors(false);
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void TColorMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && heldModifiers(event) == Qt::NoModifier) {
        paintColors(false);
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TColorMemo::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        paintColors(false);
    }
    if (overHotSpot_) {
        if (const auto text = hotSpotTextAt(event->position().toPoint())) {
            emit hotSpotClicked(fromCp1252(*text));
        }
    }
}

void TColorMemo::mouseMoveEvent(QMouseEvent* event) {
    if (hotSpot_.Active) {
        updateHotSpotPointer(event->position().toPoint());
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

std::optional<std::string> TColorMemo::hotSpotTextAt(const QPoint& position) const {
    const QTextCursor cursor = cursorForPosition(position);
    std::string line;
    toLineBytes(cursor.block().text(), line);
    return HotSpotTextAt(line, static_cast<std::size_t>(cursor.positionInBlock()), hotSpot_);
}

void TColorMemo::updateHotSpotPointer(const QPoint& position) {
    const bool over = hotSpotTextAt(position).has_value();
    if (over && !overHotSpot_) {
        savedPointer_ = viewport()->cursor();
        pointerSaved_ = true;
        viewport()->setCursor(Qt::PointingHandCursor);
    } else if (!over && overHotSpot_) {
        restorePointer();
    }
    overHotSpot_ = over;
}

void TColorMemo::restorePointer() {
    if (pointerSaved_) {
        viewport()->setCursor(savedPointer_);
        pointerSaved_ = false;
    }
    overHotSpot_ = false;
}

} // namespace kx
