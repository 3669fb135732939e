#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <array>

class QMimeData;

namespace kx {

// The pictures of the tree's entries.
enum class MacroImage { Group, Macro, ClosedFolder, OpenFolder };

// Where a dragged entry goes when it is dropped.
struct MacroDrop {
    enum class Kind {
        None,         // onto itself, into its own sub-entries, or deeper than the library allows
        LastChild,    // onto an entry's name or icon
        Before,       // onto the indentation left of an entry: before it, under its parent
        LastTopLevel, // onto empty space
    };
    Kind kind = Kind::None;
    QTreeWidgetItem* target = nullptr;
};

// The macro tree `test1`: one item per library entry, its name in the
// first column, its stored record and picture in item data. Entries are
// renamed in place with F2, deleted with the Delete key and moved by drag
// and drop.
class MacroTree : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kRecordRole = Qt::UserRole;    // QByteArray: the record as stored
    static constexpr int kImageRole = Qt::UserRole + 1; // int: MacroImage
    static constexpr int kNameRole = Qt::UserRole + 2;  // QString: the last accepted name
    // While dragging: the entry under the pointer opens after resting this
    // long, and the tree scrolls while the pointer is this close to an edge.
    static constexpr int kExpandDelayMs = 1000;
    static constexpr int kScrollMargin = 8;
    // The file keeps eight levels.
    static constexpr int kDepthLimit = 8;

    explicit MacroTree(QWidget* parent = nullptr);

    // A new entry with its accepted name, record and picture, not yet in the tree.
    static QTreeWidgetItem* makeEntry(const QString& name, const QByteArray& record);
    static QByteArray record(const QTreeWidgetItem* item);
    static void setRecord(QTreeWidgetItem* item, const QByteArray& record);
    static MacroImage image(const QTreeWidgetItem* item);
    // Depth from 0 (top level).
    static int depth(const QTreeWidgetItem* item);
    // Levels the entry and its sub-entries take (1 for an entry without any).
    static int height(const QTreeWidgetItem* item);
    static bool isWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor);

    QTreeWidgetItem* selectedEntry() const;
    // Whether a name is being edited in place.
    bool editingName() const { return state() == QAbstractItemView::EditingState; }
    // Sets the picture from the entry's place, record and expansion.
    void refreshImage(QTreeWidgetItem* item);
    void refreshImages(QTreeWidgetItem* item); // and of all its sub-entries
    const QIcon& icon(MacroImage image) const { return icons_[static_cast<std::size_t>(image)]; }

    // What dropping `dragged` at `position` (viewport coordinates) does.
    MacroDrop dropAt(QPoint position, const QTreeWidgetItem* dragged) const;
    // Moves the entry as `drop` says, keeping its sub-entries, their
    // expansion and the selection on it; false when it stays where it was.
    bool moveEntry(QTreeWidgetItem* dragged, const MacroDrop& drop);

    // The drag data naming an entry of this tree, and the entry it names.
    QMimeData* dragData(QTreeWidgetItem* item) const;
    QTreeWidgetItem* draggedEntry(const QMimeData* data) const;
    // The entry highlighted under the pointer while dragging.
    QTreeWidgetItem* dropHighlight() const;
    const QTimer& expandTimer() const { return expandTimer_; }

signals:
    // The Delete key, pressed while no name is being edited.
    void deleteRequested();
    // An entry was moved by drag and drop.
    void entryMoved(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void setHighlight(QTreeWidgetItem* item);
    void scrollNearEdge(QPoint position);

    std::array<QIcon, 4> icons_;
    QPersistentModelIndex highlight_;
    QTimer expandTimer_;
};

} // namespace kx
