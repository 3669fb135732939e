/*
 * Holds the macro library as tree items and lets the user rearrange them by dragging. A drag
 * carries a textual address rather than a pointer; the drag events turn it back into an item with
 * draggedEntry, dropAt judges the pointer position, and moveEntry carries out the result before
 * dropEvent reports it with entryMoved. The highlighted index is shared state: the drag events set
 * it, while the expand timer, the edge scrolling and drawRow read it. An item's picture is derived
 * from its place, record and expansion, so code that changes the place or the record has to call
 * refreshImage afterwards.
 */
#include "macros/macro_tree.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringList>
#include <vector>

namespace kx {
namespace {

// draggedEntry turns down data without this format, so files or text dragged in from elsewhere are
// ignored.
const QString kDragType = QStringLiteral("application/x-kestrelix-macro-entry");

QPixmap blankPixmap() {
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined pixels; without the fill the area around the drawing would show
    // rubbish.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon groupIcon() {
    QPixmap pixmap = blankPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three drawers of a cabinet: a top-level group of folders.
    painter.setPen(QColor(20, 40, 110));
    // The drawers start at y = 1.5, 6 and 10.5 and are 4 high, which leaves gaps of 0.5 and ends
    // at 14.5, inside the 16 pixels.
    for (int row = 0; row < 3; ++row) {
        painter.setBrush(QColor(90, 120, 200));
        painter.drawRoundedRect(QRectF(1.5, 1.5 + row * 4.5, 13, 4), 1, 1);
    }
    return QIcon(pixmap);
}

QIcon macroIcon() {
    QPixmap pixmap = blankPixmap();
    QPainter painter(&pixmap);
    // A chip with its legs: a routine of machine code.
    painter.setPen(QColor(60, 60, 60));
    // The legs at x = 5, 8 and 11 run from top to bottom. The body is drawn over them afterwards,
    // so only their ends stick out above and below.
    for (int leg = 0; leg < 3; ++leg) {
        painter.drawLine(5 + leg * 3, 1, 5 + leg * 3, 14);
    }
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRect(3, 3, 9, 9);
    painter.setPen(QColor(230, 200, 60));
    painter.drawPoint(5, 5);
    return QIcon(pixmap);
}

QIcon folderIcon(bool open) {
    QPixmap pixmap = blankPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(150, 110, 20));
    painter.setBrush(QColor(240, 200, 80));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(8, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    painter.drawPath(back);
    if (open) {
        // The front flap tilted down.
        painter.setBrush(QColor(250, 225, 130));
        QPainterPath flap;
        flap.moveTo(3.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.5, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        painter.drawPath(flap);
    }
    return QIcon(pixmap);
}

// The place of an entry: its row at each level from the top.
QStringList pathOf(const QTreeWidgetItem* item, const QTreeWidget& tree) {
    QStringList rows;
    for (; item; item = item->parent()) {
        // Qt's row lookups take a non-const pointer but only compare it; the item is not changed.
        auto* entry = const_cast<QTreeWidgetItem*>(item);
        // The walk goes upwards, so each row is put in front: the third child of the second
        // top-level entry gives "1", "2".
        rows.prepend(QString::number(item->parent() ? item->parent()->indexOfChild(entry)
                                                    : tree.indexOfTopLevelItem(entry)));
    }
    return rows;
}

// Goes on below a collapsed entry too, because its sub-entries keep their own expanded state while
// hidden.
void collectExpanded(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
    if (item->isExpanded()) {
        out.push_back(item);
    }
    for (int i = 0; i < item->childCount(); ++i) {
        collectExpanded(item->child(i), out);
    }
}

} // namespace

MacroTree::MacroTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("test1"));
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible while another control has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    // A double click opens the designer; only F2 edits a name in place.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The target is marked by drawRow instead, which paints the highlighted entry as if it were
    // selected.
    setDropIndicatorShown(false);
    // Scrolling while dragging follows the tree's own rule near its edges.
    setAutoScroll(false);
    // The order must match the enumerators of MacroImage, since icon() uses their values as
    // indexes.
    icons_ = {groupIcon(), macroIcon(), folderIcon(false), folderIcon(true)};
    expandTimer_.setSingleShot(true);
    expandTimer_.setInterval(kExpandDelayMs);
    // The highlight is looked up when the timer fires, not when it was started. If the entry has
    // gone by then, dropHighlight gives null and nothing opens.
    connect(&expandTimer_, &QTimer::timeout, this, [this] {
        if (QTreeWidgetItem* item = dropHighlight()) {
            item->setExpanded(true);
        }
    });
    // These two keep the picture right after expanding and collapsing. While the tree's signals
    // are blocked they do not run, so code that expands an entry then has to call refreshImage
    // itself.
    connect(this, &QTreeWidget::itemExpanded, this, &MacroTree::refreshImage);
    connect(this, &QTreeWidget::itemCollapsed, this, &MacroTree::refreshImage);
}

QTreeWidgetItem* MacroTree::makeEntry(const QString& name, const QByteArray& record) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    item->setText(0, name);
    // The name is kept twice: editing changes the text, while this copy stays as the name to
    // compare with and to go back to. The icon is left to refreshImage, which needs to know the
    // entry's parent.
    item->setData(0, kNameRole, name);
    item->setData(0, kRecordRole, record);
    return item;
}

QByteArray MacroTree::record(const QTreeWidgetItem* item) {
    return item->data(0, kRecordRole).toByteArray();
}

void MacroTree::setRecord(QTreeWidgetItem* item, const QByteArray& record) {
    item->setData(0, kRecordRole, record);
}

MacroImage MacroTree::image(const QTreeWidgetItem* item) {
    return static_cast<MacroImage>(item->data(0, kImageRole).toInt());
}

int MacroTree::depth(const QTreeWidgetItem* item) {
    int levels = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent()) {
        ++levels;
    }
    return levels;
}

int MacroTree::height(const QTreeWidgetItem* item) {
    int below = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        // An entry without children keeps 0 here and returns 1; a chain of entry, child and
        // grandchild returns 3.
        below = std::max(below, height(item->child(i)));
    }
    return below + 1;
}

// An entry counts as within itself, which is what refuses a drop onto the dragged entry. A null
// item is within nothing.
bool MacroTree::isWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (; item; item = item->parent()) {
        if (item == ancestor) {
            return true;
        }
    }
    return false;
}

QTreeWidgetItem* MacroTree::selectedEntry() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void MacroTree::refreshImage(QTreeWidgetItem* item) {
    MacroImage picture = MacroImage::ClosedFolder;
    const bool hasRecord = !record(item).isEmpty();
    if (!item->parent()) {
        // A group keeps its picture, open or closed.
        picture = hasRecord ? MacroImage::Macro : MacroImage::Group;
    } else if (item->isExpanded() && item->childCount() > 0) {
        // Expansion wins over a record: a macro with sub-entries shows an open folder while
        // expanded and the macro picture when collapsed. The child count is tested as well,
        // because an entry can still count as expanded after losing its last child.
        picture = MacroImage::OpenFolder;
    } else if (hasRecord) {
        picture = MacroImage::Macro;
    }
    // Unchanged pictures are not written again, which avoids needless itemChanged signals. An
    // entry without a stored picture reads as 0, the same as Group, so the missing icon is what
    // shows that it has never been set.
    if (item->data(0, kImageRole).toInt() != static_cast<int>(picture) || item->icon(0).isNull()) {
        item->setData(0, kImageRole, static_cast<int>(picture));
        item->setIcon(0, icon(picture));
    }
}

void MacroTree::refreshImages(QTreeWidgetItem* item) {
    refreshImage(item);
    for (int i = 0; i < item->childCount(); ++i) {
        refreshImages(item->child(i));
    }
}

// `dragged` must not be null. A refusal is a default MacroDrop, with kind None and no target.
MacroDrop MacroTree::dropAt(QPoint position, const QTreeWidgetItem* dragged) const {
    MacroDrop drop;
    QTreeWidgetItem* over = itemAt(position);
    int newDepth = 0;
    if (!over) {
        drop.kind = MacroDrop::Kind::LastTopLevel;
    } else {
        // The row's indentation lies left of the entry's own rectangle,
        // which starts at its icon.
        const QRect entry = visualItemRect(over);
        // In a right-to-left layout the indentation lies on the other side, so the comparison is
        // mirrored.
        const bool onIndentation =
            isRightToLeft() ? position.x() > entry.right() : position.x() < entry.left();
        drop.kind = onIndentation ? MacroDrop::Kind::Before : MacroDrop::Kind::LastChild;
        drop.target = over;
        // The dragged entry takes its sub-entries along, so neither it nor one of them can serve
        // as the place to go to.
        if (isWithin(over, dragged)) {
            return {};
        }
        newDepth = depth(over) + (onIndentation ? 0 : 1);
    }
    // newDepth counts from 0 and the height from 1, so their sum is the number of levels used. For
    // an entry of height 2 and a target at depth 6, a drop on the name gives 7 + 2 = 9 and is
    // refused; on the indentation it gives 6 + 2 = 8 and is allowed.
    if (newDepth + height(dragged) > kDepthLimit) {
        return {};
    }
    return drop;
}

// Repeats the check against moving an entry into itself, since taking it out would detach the
// target too. The depth limit is not repeated: `drop` is expected to come from dropAt.
bool MacroTree::moveEntry(QTreeWidgetItem* dragged, const MacroDrop& drop) {
    if (!dragged || drop.kind == MacroDrop::Kind::None ||
        (drop.target && isWithin(drop.target, dragged))) {
        return false;
    }
    // The old place has to be read before the entry is taken out, because afterwards it has no
    // parent or row.
    QTreeWidgetItem* oldParent = dragged->parent();
    const int oldRow = oldParent ? oldParent->indexOfChild(dragged) : indexOfTopLevelItem(dragged);
    // The view forgets expansion and selection when an entry leaves the tree, so both are noted
    // first.
    std::vector<QTreeWidgetItem*> expanded;
    collectExpanded(dragged, expanded);
    const bool wasSelected = dragged->isSelected();

    if (oldParent) {
        oldParent->takeChild(oldRow);
    } else {
        takeTopLevelItem(oldRow);
    }
    QTreeWidgetItem* newParent = nullptr;
    int row = 0;
    // The new row is worked out after the removal, so it already allows for the gap. With A, B, C,
    // D as siblings, moving A before D finds D at row 2 and gives B, C, A, D. Moving A before B
    // finds B at row 0, A's old row, and so counts as no move.
    switch (drop.kind) {
    case MacroDrop::Kind::LastChild:
        newParent = drop.target;
        row = newParent->childCount();
        break;
    case MacroDrop::Kind::Before:
        newParent = drop.target->parent();
        row = newParent ? newParent->indexOfChild(drop.target) : indexOfTopLevelItem(drop.target);
        break;
    case MacroDrop::Kind::LastTopLevel:
    case MacroDrop::Kind::None:
        row = topLevelItemCount();
        break;
    }
    if (newParent) {
        newParent->insertChild(row, dragged);
    } else {
        insertTopLevelItem(row, dragged);
    }
    // Only an entry that is in a tree can be expanded, so this has to follow the insertion.
    for (QTreeWidgetItem* item : expanded) {
        item->setExpanded(true);
    }
    // Changing between top level and a lower level changes the choice of picture even if nothing
    // was expanded. The old parent may have lost its last child and the new one gained its first,
    // so both are refreshed as well.
    refreshImages(dragged);
    if (oldParent) {
        refreshImage(oldParent);
    }
    if (newParent) {
        refreshImage(newParent);
    }
    if (wasSelected) {
        setCurrentItem(dragged);
    }
    scrollToItem(dragged);
    return newParent != oldParent || row != oldRow;
}

QMimeData* MacroTree::dragData(QTreeWidgetItem* item) const {
    // The caller owns the object until it passes it on; startDrag gives it to QDrag, which then
    // deletes it.
    auto* data = new QMimeData;
    // The tree and the program it belongs to, then the entry's place: a
    // drop from another window or program is not taken for one of ours.
    const QString owner = QStringLiteral("%1:%2")
                              .arg(QApplication::applicationPid())
                              .arg(reinterpret_cast<quintptr>(this));
    // The whole reads like "4711:93824;1/2": process, tree, then the rows from the top.
    data->setData(kDragType,
                  (owner + QLatin1Char(';') + pathOf(item, *this).join(QLatin1Char('/'))).toUtf8());
    return data;
}

QTreeWidgetItem* MacroTree::draggedEntry(const QMimeData* data) const {
    if (!data || !data->hasFormat(kDragType)) {
        return nullptr;
    }
    const QString text = QString::fromUtf8(data->data(kDragType));
    const QString owner = QStringLiteral("%1:%2")
                              .arg(QApplication::applicationPid())
                              .arg(reinterpret_cast<quintptr>(this));
    const qsizetype split = text.indexOf(QLatin1Char(';'));
    if (split < 0 || text.left(split) != owner) {
        return nullptr;
    }
    QTreeWidgetItem* item = nullptr;
    // Each row is checked against the present number of entries, since the tree may have changed
    // after the drag began. An empty path gives one empty part, which toInt refuses.
    for (const QString& part : text.mid(split + 1).split(QLatin1Char('/'))) {
        bool ok = false;
        const int row = part.toInt(&ok);
        const int count = item ? item->childCount() : topLevelItemCount();
        if (!ok || row < 0 || row >= count) {
            return nullptr;
        }
        item = item ? item->child(row) : topLevelItem(row);
    }
    return item;
}

QTreeWidgetItem* MacroTree::dropHighlight() const {
    return highlight_.isValid() ? itemFromIndex(highlight_) : nullptr;
}

void MacroTree::setHighlight(QTreeWidgetItem* item) {
    // A persistent index follows its entry when rows shift and turns invalid when the entry is
    // deleted, so no stale pointer is kept.
    const QPersistentModelIndex index(item ? indexFromItem(item) : QModelIndex());
    if (index != highlight_) {
        highlight_ = index;
        viewport()->update();
    }
}

void MacroTree::keyPressEvent(QKeyEvent* event) {
    // While a name is edited the key belongs to the edited text.
    if (event->key() == Qt::Key_Delete && !editingName()) {
        emit deleteRequested();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void MacroTree::startDrag(Qt::DropActions) {
    QTreeWidgetItem* item = selectedEntry();
    if (!item) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(item));
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // The drop moves the entry itself; nothing is left to remove afterwards.
    drag->exec(Qt::MoveAction);
    // exec returns when the drag is over, with the drop already handled. This clears up after a
    // drag that was cancelled or ended outside the tree.
    setHighlight(nullptr);
    expandTimer_.stop();
}

void MacroTree::dragEnterEvent(QDragEnterEvent* event) {
    // Only the origin is judged here, not the position: a drag refused on entry would get no move
    // events, and so could not reach a valid place.
    if (draggedEntry(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MacroTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* dragged = draggedEntry(event->mimeData());
    if (!dragged) {
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    // Has to come before scrollNearEdge, which starts from the highlighted entry.
    setHighlight(itemAt(position));
    // Starting a running timer restarts it, so the entry opens only once the moves have paused for
    // the full delay.
    expandTimer_.start();
    scrollNearEdge(position);
    // Judged after the scrolling, which may have brought another entry under the pointer.
    if (dropAt(position, dragged).kind == MacroDrop::Kind::None) {
        event->ignore();
    } else {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

// Brings one neighbouring entry into view for each call. In a viewport 300 high, it scrolls up
// above y = 8 and down below y = 292.
void MacroTree::scrollNearEdge(QPoint position) {
    QTreeWidgetItem* over = dropHighlight();
    if (!over) {
        return;
    }
    if (position.y() < kScrollMargin) {
        if (QTreeWidgetItem* above = itemAbove(over)) {
            scrollToItem(above);
        }
    } else if (position.y() > viewport()->height() - kScrollMargin) {
        if (QTreeWidgetItem* below = itemBelow(over)) {
            scrollToItem(below);
        }
    }
}

void MacroTree::dragLeaveEvent(QDragLeaveEvent* event) {
    setHighlight(nullptr);
    expandTimer_.stop();
    event->accept();
}

void MacroTree::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* dragged = draggedEntry(event->mimeData());
    setHighlight(nullptr);
    expandTimer_.stop();
    if (!dragged) {
        event->ignore();
        return;
    }
    const MacroDrop drop = dropAt(event->position().toPoint(), dragged);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // A refused drop has kind None, for which moveEntry returns false; so does a drop that leaves
    // the entry in its place. Neither emits entryMoved.
    if (moveEntry(dragged, drop)) {
        emit entryMoved(dragged);
    }
}

void MacroTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    if (highlight_.isValid() && index == highlight_) {
        // The mark goes on a copy of the option. Really selecting the target would emit
        // itemSelectionChanged and lose the user's own selection.
        QStyleOptionViewItem marked = option;
        marked.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, marked, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

} // namespace kx
