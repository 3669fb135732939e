/*
 * Runs the modeless window in which a macro library is browsed and edited and a macro is chosen
 * for insertion. treeupdate fills the tree from a MacroLibrary and library() reads it back; in
 * between, the tree items are where the window keeps the entries. Selecting an item decodes its
 * record into current_ and the two text panes, and openDesigner starts from these, so the item it
 * gets must be the selected one. An empty record marks a folder throughout. Code that alters items
 * blocks the tree's signals, so that nameEdited answers only to names typed in place.
 */
#include "macros/macro_window.h"

#include "app/language_file.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "macros/macro_designer.h"
#include "macros/macro_tree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace kx {
namespace {

QString shownText(std::string_view bytes) {
    QString text = fromCp1252(bytes);
    // The pair has to go first: otherwise "a\r\nb" would end up with two line breaks. The second
    // step then catches a carriage return standing alone.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string storedText(const QString& text) {
    return toCp1252(text).bytes;
}

QPlainTextEdit* pane(const QString& objectName, QWidget* parent) {
    auto* shown = new QPlainTextEdit(parent);
    shown->setObjectName(objectName);
    shown->setReadOnly(true);
    shown->setFrameShape(QFrame::NoFrame);
    // The colour of a menu: a text to read, not a field to fill.
    QPalette colours = shown->palette();
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    // Set for each colour group, so that the pane looks the same when the window is inactive or
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, menu);
    }
    shown->setPalette(colours);
    shown->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return shown;
}

void setPaneText(QPlainTextEdit* shown, const QString& text, int scrollLines) {
    // The number of blocks is the number of line breaks plus one: "a\nb" has 2 and an empty text
    // has 1. Wrapped lines do not add to it, so the choice below does not depend on the pane's
    // width.
    shown->setPlainText(text);
    // Long texts show their scroll bar at once; shorter ones only when
    // wrapping makes them taller than the pane.
    shown->setVerticalScrollBarPolicy(shown->document()->blockCount() >= scrollLines
                                          ? Qt::ScrollBarAlwaysOn
                                          : Qt::ScrollBarAsNeeded);
}

// Counts the entries of each level, folders included, to match the one step of progress that
// treeupdate makes per entry.
int countEntries(const std::vector<MacroEntry>& entries) {
    int count = 0;
    for (const MacroEntry& entry : entries) {
        count += 1 + countEntries(entry.children);
    }
    return count;
}

// The macros an entry and everything under it hold.
int countMacros(const QTreeWidgetItem* item) {
    // A macro can have sub-entries of its own, so its record and its children both count: a macro
    // with two macros below it gives 3.
    int count = MacroTree::record(item).isEmpty() ? 0 : 1;
    for (int i = 0; i < item->childCount(); ++i) {
        count += countMacros(item->child(i));
    }
    return count;
}

// The reverse of what treeupdate does for one entry: fills `entry` from the item and then its
// children in the same order.
void collect(const QTreeWidgetItem* item, MacroEntry& entry) {
    entry.name = storedText(item->text(0));
    const QByteArray record = MacroTree::record(item);
    // The length is passed along, so a zero byte within a record would not cut it short.
    entry.record.assign(record.constData(), static_cast<std::size_t>(record.size()));
    // Resized once before the recursion, so the references to the children stay valid while they
    // are being filled.
    entry.children.resize(static_cast<std::size_t>(item->childCount()));
    for (int i = 0; i < item->childCount(); ++i) {
        collect(item->child(i), entry.children[static_cast<std::size_t>(i)]);
    }
}

} // namespace

// The window keeps references to `form` and `designer`, so both have to outlive it.
TMakro::TMakro(Workbench& form, TMakrodesigner& designer, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), form_(form), designer_(designer) {
    setObjectName(QStringLiteral("Makro"));
    setWindowTitle(QStringLiteral("Makro"));
    setModal(false);
    test1 = new MacroTree(this);
    test1->setContextMenuPolicy(Qt::CustomContextMenu);
    test1->setExpandsOnDoubleClick(false);
    B = pane(QStringLiteral("B"), this);
    E = pane(QStringLiteral("E"), this);
    // Creates the group boxes and their controls, which the layout below needs to exist.
    buildOptions();
    Einsetzen = new QPushButton(QStringLiteral("&Einsetzen"), this);
    Einsetzen->setObjectName(QStringLiteral("Einsetzen"));
    Einsetzen->setDefault(true);
    abr = new QPushButton(QStringLiteral("&Schlie\u00dfen"), this);
    abr->setObjectName(QStringLiteral("abr"));
    // Push buttons in a dialog are auto-default and take over the Return key when focused;
    // switching this off leaves Return to the insert button.
    abr->setAutoDefault(false);

    auto* options = new QGridLayout;
    options->addWidget(Vers, 0, 0);
    options->addWidget(StrZahl, 0, 1);
    options->addWidget(Daten, 1, 0, 1, 2);
    options->addWidget(orreg, 2, 0);
    options->addWidget(inh, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Einsetzen);
    buttons->addWidget(abr);
    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(B, 5);
    column->addWidget(E, 6);
    column->addLayout(options);
    column->addLayout(buttons);
    auto* split = new QSplitter(this);
    split->addWidget(test1);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    // Neither side can be dragged down to nothing, so the tree and the panes stay reachable.
    split->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(split);
    // Room for the long descriptions and for entry names without cutting.
    resize(920, 660);
    // The two widths make up the 920 of the window, close to the stretch factors of 1 to 2 that
    // share out later changes of size.
    split->setSizes({300, 620});

    makedmen = new QMenu(this);
    makedmen->setObjectName(QStringLiteral("makedmen"));
    bearbeiten_ = makedmen->addAction(QStringLiteral("&Bearbeiten"));
    bearbeiten_->setObjectName(QStringLiteral("makedBearbeiten"));
    entfernen_ = makedmen->addAction(QStringLiteral("&Entfernen"));
    entfernen_->setObjectName(QStringLiteral("makedEntfernen"));
    makedmen->addSeparator();
    neu_ = makedmen->addAction(QStringLiteral("&Neu..."));
    neu_->setObjectName(QStringLiteral("makedNeu"));

    connect(bearbeiten_, &QAction::triggered, this, &TMakro::BearbeitenClick);
    connect(entfernen_, &QAction::triggered, this, &TMakro::EntfernenClick);
    connect(neu_, &QAction::triggered, this, &TMakro::NeuClick);
    // The signal gives a point within the viewport, so that widget, and not the tree around it,
    // has to translate it to the screen.
    connect(test1, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { makedmen->popup(test1->viewport()->mapToGlobal(at)); });
    connect(test1, &QTreeWidget::itemSelectionChanged, this,
            [this] { select(test1->selectedEntry()); });
    connect(test1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openDesigner(item); });
    // itemChanged comes for changes of the icon and of stored data as well as of the text;
    // nameEdited sorts out the real renames.
    connect(test1, &QTreeWidget::itemChanged, this, &TMakro::nameEdited);
    connect(test1, &MacroTree::deleteRequested, this, &TMakro::EntfernenClick);
    connect(test1, &MacroTree::entryMoved, this, [this] { emit libraryChanged(); });
    connect(Einsetzen, &QPushButton::clicked, this, &TMakro::insertRequested);
    connect(abr, &QPushButton::clicked, this, &QWidget::close);
    // Nothing is selected yet, so there is nothing to insert and no option to choose.
    disablemakro();
}

void TMakro::buildOptions() {
    const auto group = [this](const char* name, const QString& title) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    // Radio buttons with the same parent exclude one another. Giving each its group box as parent
    // keeps the three choices independent.
    const auto radio = [](const char* name, const QString& caption, QGroupBox* box) {
        auto* button = new QRadioButton(caption, box);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    const auto check = [](const char* name, const QString& caption, QGroupBox* box) {
        auto* button = new QCheckBox(caption, box);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    Vers = group("Vers", QStringLiteral("ROM Version"));
    vers0 = radio("vers0", QStringLiteral("Version &0"), Vers);
    vers1 = radio("vers1", QStringLiteral("Version &1"), Vers);
    vers1->setChecked(true);
    StrZahl = group("StrZahl", QStringLiteral("Vergleichsart"));
    Zahl = radio("Zahl", QStringLiteral("&Zahl"), StrZahl);
    Strng = radio("Strng", QStringLiteral("&String"), StrZahl);
    Zahl->setChecked(true);
    Daten = group("Daten", QStringLiteral("Daten"));
    deinb = radio("deinb", QStringLiteral("Daten ins Programm &einbauen"), Daten);
    dhol = radio("dhol", QStringLiteral("Daten aus dem Speicher &holen"), Daten);
    deinb->setChecked(true);
    orreg = group("orreg", QStringLiteral("Operationsregister"));
    xein = check("xein", QStringLiteral("&X einlesen"), orreg);
    yein = check("yein", QStringLiteral("&Y einlesen"), orreg);
    inh = group("inh", QStringLiteral("Inhalt wiederherstellen"));
    orrecover = check("orrecover", QStringLiteral("Operationsregister &retten"), inh);
    // The order in each list is the order from top to bottom within the box.
    const std::pair<QGroupBox*, std::vector<QWidget*>> boxes[] = {{Vers, {vers0, vers1}},
                                                                  {StrZahl, {Zahl, Strng}},
                                                                  {Daten, {deinb, dhol}},
                                                                  {orreg, {xein, yein}},
                                                                  {inh, {orrecover}}};
    for (const auto& [box, controls] : boxes) {
        auto* stack = new QVBoxLayout(box);
        for (QWidget* control : controls) {
            stack->addWidget(control);
        }
    }
}

void TMakro::clearTree() {
    {
        // This silences only the tree's own signals; its model still tells the view that the items
        // are gone. The selection is then dealt with once, by the call to select below.
        const QSignalBlocker quiet(test1);
        test1->clear();
    }
    select(nullptr);
}

void TMakro::treeupdate(const MacroLibrary& library, const std::function<void(int)>& progress) {
    // Blocked to the end of the function, so that neither selection changes nor item changes call
    // back into the window while the tree is half built.
    const QSignalBlocker quiet(test1);
    test1->clear();
    // Kept at 1 or more because it is used as a divisor.
    const int total = std::max(1, countEntries(library.entries));
    int done = 0;
    // Starts below 0 so that the first value is reported even if it is 0.
    int shown = -1;
    // A std::function, because the lambda has to call itself for the children and needs a name to
    // do so.
    const std::function<void(const MacroEntry&, QTreeWidgetItem*)> add =
        [&](const MacroEntry& entry, QTreeWidgetItem* parent) {
            QTreeWidgetItem* item = MacroTree::makeEntry(
                fromCp1252(entry.name),
                QByteArray(entry.record.data(), static_cast<qsizetype>(entry.record.size())));
            if (parent) {
                parent->addChild(item);
            } else {
                test1->addTopLevelItem(item);
            }
            // The picture depends on whether the entry has a parent, so it is set only after the
            // entry has been attached.
            test1->refreshImage(item);
            ++done;
            const int percent = done * 100 / total;
            // Reports each percentage once. With 300 entries the first gives 0, the second gives 0
            // again and is passed over, and the third gives 1; in all, 101 calls rather than 300.
            if (progress && percent != shown) {
                shown = percent;
                progress(percent);
            }
            for (const MacroEntry& child : entry.children) {
                add(child, item);
            }
        };
    for (const MacroEntry& entry : library.entries) {
        add(entry, nullptr);
    }
    if (QTreeWidgetItem* first = test1->topLevelItem(0)) {
        first->setExpanded(true);
        // The blocked signals keep itemExpanded from doing this.
        test1->refreshImage(first);
    }
    // Clearing the tree dropped the selection without a signal, so the decoded macro, the panes
    // and the controls are reset by hand.
    current_ = {};
    showTexts({}, {});
    disablemakro();
}

// Builds a fresh copy from the tree at each call, so it reflects renames, moves and deletions made
// up to then.
MacroLibrary TMakro::library() const {
    MacroLibrary library;
    library.entries.resize(static_cast<std::size_t>(test1->topLevelItemCount()));
    for (int i = 0; i < test1->topLevelItemCount(); ++i) {
        collect(test1->topLevelItem(i), library.entries[static_cast<std::size_t>(i)]);
    }
    return library;
}

InsertionOptions TMakro::options() const {
    InsertionOptions options;
    options.romVersion = vers0->isChecked() ? 0 : 1;
    // Disabling a group leaves its choice as it was, so this can be true for a macro without a
    // comparison.
    options.stringVariant = Strng->isChecked();
    options.dataFromMemory = dhol->isChecked();
    options.readX = xein->isChecked();
    options.readY = yein->isChecked();
    options.restore = orrecover->isChecked();
    return options;
}

// Reads current_, so the macro has to be decoded or filled in before this is called.
void TMakro::enablemakro() {
    for (QWidget* control :
         {static_cast<QWidget*>(Vers), static_cast<QWidget*>(Daten), static_cast<QWidget*>(orreg),
          static_cast<QWidget*>(inh), static_cast<QWidget*>(Einsetzen)}) {
        control->setEnabled(true);
    }
    // Only a macro with a comparison has a string variant to choose.
    StrZahl->setEnabled(current_.comparison());
}

void TMakro::disablemakro() {
    for (QWidget* control : {static_cast<QWidget*>(Vers), static_cast<QWidget*>(StrZahl),
                             static_cast<QWidget*>(Daten), static_cast<QWidget*>(orreg),
                             static_cast<QWidget*>(inh), static_cast<QWidget*>(Einsetzen)}) {
        control->setEnabled(false);
    }
}

void TMakro::showTexts(const QString& description, const QString& result) {
    setPaneText(B, description, kDescriptionScrollLines);
    setPaneText(E, result, kResultScrollLines);
}

void TMakro::select(QTreeWidgetItem* item) {
    if (item) {
        emit libraryChanged();
    }
    // No entry and a folder both give an empty record here and are treated alike: empty panes and
    // disabled controls.
    const QByteArray stored = item ? MacroTree::record(item) : QByteArray();
    if (stored.isEmpty()) {
        current_ = {};
        showTexts({}, {});
        disablemakro();
        return;
    }
    // The view points into `stored`, which lives until the function returns.
    current_ = decodeMacroRecord(std::string_view(stored.constData(), stored.size()));
    showTexts(shownText(current_.description), shownText(current_.result));
    enablemakro();
}

// The name comes from the item, but the texts and the code come from the panes and current_. For a
// folder these are empty, so the designer opens with only the name filled in.
void TMakro::openDesigner(QTreeWidgetItem* item) {
    if (!item) {
        return;
    }
    MacroDesign design;
    design.name = item->text(0);
    design.description = B->toPlainText();
    design.result = E->toPlainText();
    design.comparison = current_.comparison();
    for (std::size_t version = 0; version < 2; ++version) {
        design.codeA[version] = shownText(current_.codeA[version]);
        design.codeB[version] = shownText(current_.codeB[version]);
    }
    designer_.load(design);
    // Up to here only the designer has been filled, so cancelling leaves the entry and current_ as
    // they were.
    if (form_.prompter().execDialog(designer_) != QDialog::Accepted) {
        return;
    }
    design = designer_.design();
    // Starts from an empty record, so that a string variant does not live on after the comparison
    // has been switched off.
    current_ = {};
    current_.description = storedText(design.description);
    current_.result = storedText(design.result);
    current_.kind = design.comparison ? "1" : "0";
    for (std::size_t version = 0; version < 2; ++version) {
        current_.codeA[version] = storedText(design.codeA[version]);
        if (design.comparison) {
            current_.codeB[version] = storedText(design.codeB[version]);
        }
    }
    showTexts(design.description, design.result);
    // Without code A there is nothing to insert: the entry becomes a folder.
    const bool macro = !current_.codeA[0].empty() || !current_.codeA[1].empty();
    // One version with code A is enough for a macro. With both empty the record is empty too,
    // which is how the rest of the window recognises a folder.
    const std::string record = macro ? encodeMacroRecord(current_) : std::string();
    {
        // Without this, setText would call nameEdited while kNameRole still holds the old name,
        // and the change would be handled as a rename in place.
        const QSignalBlocker quiet(test1);
        item->setText(0, design.name);
        item->setData(0, MacroTree::kNameRole, design.name);
        MacroTree::setRecord(item,
                             QByteArray(record.data(), static_cast<qsizetype>(record.size())));
        test1->refreshImage(item);
    }
    test1->viewport()->update();
    // The designer can turn a folder into a macro or the reverse while the selection stays the
    // same, so select does not run and the controls are set here.
    if (macro) {
        enablemakro();
    } else {
        disablemakro();
    }
    emit libraryChanged();
}

void TMakro::nameEdited(QTreeWidgetItem* item, int column) {
    const QString accepted = item->data(0, MacroTree::kNameRole).toString();
    // The text equals the accepted name when only the icon or the record has changed, or when
    // editing ended without a change.
    if (column != 0 || item->text(0) == accepted) {
        return;
    }
    const QString name = item->text(0);
    // An empty name has a message of its own and is tested first; macroNameProblem judges the
    // others.
    const QString problem = name.isEmpty() ? fromCp1252(form_.state().Texts.FieldsMissing)
                                           : macroNameProblem(name, form_.germanTexts());
    // Both outcomes below change the item, which would call this slot again. Only the tree is
    // silenced: libraryChanged is a signal of the window and still goes out.
    const QSignalBlocker quiet(test1);
    if (!problem.isEmpty()) {
        // The old name is put back before the message is shown, so the tree does not display a
        // refused name behind it.
        item->setText(0, accepted);
        tellUser(problem);
        return;
    }
    item->setData(0, MacroTree::kNameRole, name);
    emit libraryChanged();
}

// The new entry goes under the selected one. With nothing selected it joins the level of the
// topmost visible entry, and with no entry there it goes to the top level.
void TMakro::NeuClick() {
    QTreeWidgetItem* parent = test1->selectedEntry();
    if (!parent) {
        // The level of the topmost entry in view.
        if (QTreeWidgetItem* top = test1->itemAt(QPoint(1, 1))) {
            parent = top->parent();
        }
    }
    // depth(parent) + 1 is the depth of the new entry, counted from 0. A parent at depth 6 gives
    // 7, the eighth level, and is accepted; one at depth 7 gives 8 and is refused.
    if (parent && MacroTree::depth(parent) + 1 >= MacroTree::kDepthLimit) {
        tellUser(text("Die Makrodatei hat h\u00f6chstens acht Ebenen; unter diesem Eintrag hat "
                      "kein weiterer Platz.",
                      "The macro file has eight levels at most; this entry can hold no further "
                      "one."));
        return;
    }
    // The empty record makes it a folder until the designer gives it code.
    QTreeWidgetItem* item =
        MacroTree::makeEntry(fromCp1252(form_.state().Texts.NewMacroName), QByteArray());
    {
        // Setting the picture changes item data, which would otherwise call nameEdited.
        const QSignalBlocker quiet(test1);
        if (parent) {
            parent->addChild(item);
        } else {
            test1->addTopLevelItem(item);
        }
        test1->refreshImage(item);
    }
    if (parent) {
        // Done once the signals are free again, so that itemExpanded can give the parent its open
        // folder.
        parent->setExpanded(true);
    }
    // Selecting the entry runs select, which empties current_ and the panes. openDesigner relies
    // on that: otherwise it would offer the texts and code of the entry selected before.
    test1->setCurrentItem(item);
    test1->scrollToItem(item);
    // Sent before the designer opens, because the new entry stays in the tree even if the designer
    // is cancelled.
    emit libraryChanged();
    openDesigner(item);
}

void TMakro::BearbeitenClick() {
    openDesigner(test1->selectedEntry());
}

void TMakro::EntfernenClick() {
    QTreeWidgetItem* item = test1->selectedEntry();
    if (!item) {
        return;
    }
    // A deleted entry cannot be brought back, and the library is written
    // at the next save: nothing goes without the user saying so.
    if (form_.prompter().message(
            deletionQuestion(item), fromCp1252(form_.state().Texts.WarningCaption),
            Prompter::Icon::Warning, Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        return;
    }
    // Read before the deletion, after which the item can no longer be asked.
    QTreeWidgetItem* parent = item->parent();
    // Deleting the item takes it out of the tree and deletes its sub-entries with it.
    delete item;
    if (parent) {
        // The parent may have lost its last child and so no longer count as an open folder. Its
        // expansion has not changed, so no signal would refresh the picture.
        test1->refreshImage(parent);
    }
    emit libraryChanged();
}

QString TMakro::deletionQuestion(const QTreeWidgetItem* item) const {
    const bool german = form_.germanTexts();
    const QString name = german ? QStringLiteral("\u201e%1\u201c").arg(item->text(0))
                                : QStringLiteral("\u201c%1\u201d").arg(item->text(0));
    // Only a macro without sub-entries is called a macro. One that has some is worded as a folder,
    // and its own record is in the count: with one macro below it the question speaks of 2.
    if (item->childCount() == 0 && !MacroTree::record(item).isEmpty()) {
        return text("Das Makro %1 l\u00f6schen?", "Delete the macro %1?").arg(name);
    }
    const int macros = countMacros(item);
    // Reached by an empty folder and by one that holds nothing but folders.
    if (macros == 0) {
        return text("Den Ordner %1 l\u00f6schen? Er enth\u00e4lt keine Makros.",
                    "Delete the folder %1? It holds no macros.")
            .arg(name);
    }
    if (macros == 1) {
        return text("Den Ordner %1 mit dem Makro darin l\u00f6schen?",
                    "Delete the folder %1 with the macro it holds?")
            .arg(name);
    }
    return text("Den Ordner %1 mit allen %2 Makros darin l\u00f6schen?",
                "Delete the folder %1 with all %2 macros it holds?")
        .arg(name)
        .arg(macros);
}

void TMakro::tellUser(const QString& message) {
    form_.prompter().message(message, fromCp1252(form_.state().Texts.ErrorCaption),
                             Prompter::Icon::Error, Prompter::Buttons::Ok);
}

QString TMakro::text(const char* german, const char* english) const {
    // Reads the literals as UTF-8, so the umlauts written as escapes need UTF-8 as the compiler's
    // execution character set.
    return QString::fromUtf8(form_.germanTexts() ? german : english);
}

void TMakro::applyLanguage(const LanguageTexts& texts) {
    // A line the file leaves out keeps the text in force.
    const auto line = [&texts](std::size_t n, const QString& fallback) {
        // An empty line counts as left out. The callers pass the caption now shown as the
        // fallback, so it simply stays.
        const QString shown = fromCp1252(texts.line(n));
        return shown.isEmpty() ? fallback : shown;
    };
    setWindowTitle(line(124, windowTitle()));
    // The numbers are line numbers in the language file. A group's title is followed by the
    // captions of its controls: 125 is the title of Vers, 126 and 127 belong to vers0 and vers1,
    // and 128 begins the next group.
    const std::pair<QGroupBox*, std::size_t> groups[] = {
        {Vers, 125}, {StrZahl, 128}, {Daten, 131}, {orreg, 134}, {inh, 137}};
    for (const auto& [box, n] : groups) {
        box->setTitle(line(n, box->title()));
    }
    const std::pair<QAbstractButton*, std::size_t> controls[] = {
        {vers0, 126}, {vers1, 127}, {Zahl, 129},      {Strng, 130}, {deinb, 132},    {dhol, 133},
        {xein, 135},  {yein, 136},  {orrecover, 138}, {abr, 148},   {Einsetzen, 149}};
    for (const auto& [control, n] : controls) {
        control->setText(line(n, control->text()));
    }
    bearbeiten_->setText(line(145, bearbeiten_->text()));
    entfernen_->setText(line(146, entfernen_->text()));
    neu_->setText(line(147, neu_->text()));
}

} // namespace kx
