/*
 * Composes a sound statement from a note, an octave, a tempo and a length and shows it in an
 * output line. The controls lead to updatebeep, which gathers their current values and hands them
 * to composeBeep; the presets, the dotting box and the tempo arrows do so by changing a text
 * field, whose textChanged signal triggers it. Until a note is selected the output line stays as
 * it is. Musical rules such as stepping a tempo or dotting a length are left to helper functions,
 * while this class keeps the widgets in step.
 */
#include "tools/music_designer_window.h"

#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "tools/music_designer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace kx {
namespace {

// Returns the widget with its own type, so a new control can be named and stored in one
// expression.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Auto-repeat makes a held button emit clicked again and again, so the tempo keeps moving. Without
// focus of its own the button leaves the cursor in the field being edited.
QToolButton* arrowButton(Qt::ArrowType arrow, const char* name, QWidget* parent) {
    auto* button = named(new QToolButton(parent), name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The window flags leave out the maximise button, which fits the fixed size set at the end.
TMusikdesigner::TMusikdesigner(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TMusikdesigner"));
    setWindowTitle(QStringLiteral("Musikdesigner"));

    groupTon = named(new QGroupBox(QStringLiteral("Ton"), this), "groupTon");
    groupOktave = named(new QGroupBox(QStringLiteral("Oktave"), groupTon), "groupOktave");
    auto* octaveLayout = new QHBoxLayout(groupOktave);
    const char* const octaveNames[] = {"Oktave1", "Oktave2", "Oktave3", "Oktave4", "Oktave5"};
    // octaveNames must have a name for each element of octaves, as the loop runs over the latter.
    // The captions "&1", "&2" and so on make the digits access keys.
    for (std::size_t i = 0; i < octaves.size(); ++i) {
        octaves[i] =
            named(new QRadioButton(QStringLiteral("&%1").arg(i + 1), groupOktave), octaveNames[i]);
        octaveLayout->addWidget(octaves[i]);
        connect(octaves[i], &QRadioButton::clicked, this, &TMusikdesigner::updatebeep);
    }
    // The second octave is the default, the same one octave() falls back to. setChecked does not
    // emit clicked, so nothing is composed yet.
    octaves[1]->setChecked(true);
    Tonklick = named(new QListWidget(groupTon), "Tonklick");
    for (std::string_view name : kNoteNames) {
        // The row becomes the note number given to composeBeep, so the list must keep the order of
        // kNoteNames.
        Tonklick->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // No note is chosen at first, which keeps updatebeep from writing a statement nobody asked
    // for.
    Tonklick->setCurrentRow(-1);
    // A click on the note chosen already plays it again: the statement is
    // recomputed on every click, not only on a change.
    connect(Tonklick, &QListWidget::itemClicked, this, &TMusikdesigner::updatebeep);
    // Covers moves with the keyboard, which cause no click. Clicking a different note fires both
    // signals and simply computes the same text twice.
    connect(Tonklick, &QListWidget::currentRowChanged, this, &TMusikdesigner::updatebeep);
    auto* tonLayout = new QVBoxLayout(groupTon);
    tonLayout->addWidget(groupOktave);
    tonLayout->addWidget(Tonklick);

    groupLaenge = named(new QGroupBox(QStringLiteral("L\u00e4nge"), this), "groupLaenge");
    const char* const presetNames[] = {"Ganze", "Halbe", "Viertel", "Achtel", "Sechzehntel"};
    const char* const presetCaptions[] = {"&Ganze", "&Halbe", "&Viertel", "&Achtel",
                                          "&Sechzehntel"};
    auto* laengeLayout = new QGridLayout(groupLaenge);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        presets[i] =
            named(new QRadioButton(QLatin1String(presetCaptions[i]), groupLaenge), presetNames[i]);
        laengeLayout->addWidget(presets[i], static_cast<int>(i), 0, 1, 2);
        // The index is captured by value; a reference would dangle once the loop has ended.
        connect(presets[i], &QRadioButton::clicked, this, [this, i] { presetClicked(i); });
    }
    presets.back()->setChecked(true);
    Punktiert = named(new QCheckBox(QStringLiteral("&Punktiert"), groupLaenge), "Punktiert");
    connect(Punktiert, &QCheckBox::clicked, this, &TMusikdesigner::dottingClicked);
    editlen =
        named(new QLineEdit(QString::fromLatin1(kDefaultLengthText.data(),
                                                static_cast<qsizetype>(kDefaultLengthText.size())),
                            groupLaenge),
              "editlen");
    lenLabel = named(new QLabel(QStringLiteral("&L\u00e4nge:"), groupLaenge), "lenLabel");
    // The access key in the label moves the focus to its buddy, the length field.
    lenLabel->setBuddy(editlen);
    const int row = static_cast<int>(presets.size());
    laengeLayout->addWidget(Punktiert, row, 0, 1, 2);
    laengeLayout->addWidget(lenLabel, row + 1, 0);
    laengeLayout->addWidget(editlen, row + 1, 1);

    editbpm =
        named(new QLineEdit(QString::fromLatin1(kDefaultTempoText.data(),
                                                static_cast<qsizetype>(kDefaultTempoText.size())),
                            this),
              "editbpm");
    // Lets eventFilter take the up and down keys before the field sees them.
    editbpm->installEventFilter(this);
    bpmLabel = named(new QLabel(QStringLiteral("&BPM:"), this), "bpmLabel");
    bpmLabel->setBuddy(editbpm);
    bpmUp = arrowButton(Qt::UpArrow, "bpmUp", this);
    bpmDown = arrowButton(Qt::DownArrow, "bpmDown", this);
    connect(bpmUp, &QToolButton::clicked, this, [this] { stepTempo(1); });
    connect(bpmDown, &QToolButton::clicked, this, [this] { stepTempo(-1); });
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(bpmUp);
    arrows->addWidget(bpmDown);
    auto* tempoRow = new QHBoxLayout;
    tempoRow->addWidget(bpmLabel);
    tempoRow->addWidget(editbpm);
    tempoRow->addLayout(arrows);
    tempoRow->addStretch();

    // These two connections also serve changes made in code: setText emits textChanged when the
    // text really differs.
    connect(editbpm, &QLineEdit::textChanged, this, &TMusikdesigner::updatebeep);
    connect(editlen, &QLineEdit::textChanged, this, &TMusikdesigner::updatebeep);

    Outp = named(new QLineEdit(this), "Outp");

    auto* groups = new QHBoxLayout;
    groups->addWidget(groupTon);
    groups->addWidget(groupLaenge);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(tempoRow);
    layout->addWidget(Outp);
    // Ties the window to its layout's size hint, so it adapts when translated captions need more
    // or less room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Centres the window only when it is hidden, so one the user has moved stays in place; showNormal
// also brings back a minimised window.
void TMusikdesigner::showOver(const QWidget* over) {
    if (!isVisible()) {
        centreOver(*this, over);
    }
    showNormal();
    raise();
    activateWindow();
}

// The note names depend on the german flag alone and change even without a full language file. The
// other captions need all their lines, so an incomplete file leaves them as they are.
void TMusikdesigner::applyLanguage(const LanguageTexts& language, bool german) {
    // Indexed by list row, so it needs an entry for each note in the order of kNoteNames.
    static constexpr std::array<const char*, 12> kEnglishNames = {
        "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int i = 0; i < Tonklick->count(); ++i) {
        const std::string_view name = german ? kNoteNames[static_cast<std::size_t>(i)]
                                             : kEnglishNames[static_cast<std::size_t>(i)];
        // Renaming the items in place, not refilling the list, keeps the chosen note selected.
        Tonklick->item(i)->setText(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    if (!language.complete()) {
        return;
    }
    const auto line = [&language](std::size_t n) { return fromCp1252(language.line(n)); };
    // Line 214 is also the menu entry: the title shows it without its "&".
    setWindowTitle(withoutAmpersands(line(214)));
    groupTon->setTitle(line(215));
    groupOktave->setTitle(line(216));
    groupLaenge->setTitle(line(217));
    // The length group's title also names the length field, as a label
    // with its access key and a colon.
    QString label = line(217);
    // A title "Length" becomes the label "&Length:", while one that already has an access key or a
    // colon is not given a second.
    if (!label.contains(QLatin1Char('&'))) {
        label.prepend(QLatin1Char('&'));
    }
    if (!label.endsWith(QLatin1Char(':'))) {
        label.append(QLatin1Char(':'));
    }
    lenLabel->setText(label);
    bpmLabel->setText(line(218));
    for (std::size_t i = 0; i < presets.size(); ++i) {
        // The presets take the lines from 219 on in their array order, longest note first; with
        // five of them the last is 223, just before the dotting box.
        presets[i]->setText(line(219 + i));
    }
    Punktiert->setText(line(224));
    // Comes after the new title has been set, since the width depends on it.
    growToFitTitle(*this);
}

// Button i stands for kLowestOctave + i; the return after the loop covers the case that none is
// checked.
int TMusikdesigner::octave() const {
    for (std::size_t i = 0; i < octaves.size(); ++i) {
        if (octaves[i]->isChecked()) {
            return kLowestOctave + static_cast<int>(i);
        }
    }
    return kLowestOctave + 1;
}

void TMusikdesigner::updatebeep() {
    const int note = Tonklick->currentRow();
    // A list can have a current row that is not selected, for instance after merely receiving the
    // focus, so both are required before the output is replaced.
    if (note < 0 || !Tonklick->currentItem() || !Tonklick->currentItem()->isSelected()) {
        return;
    }
    // The two fields are passed on as typed, without a check here; the output shows whatever text
    // composeBeep returns for them.
    const BeepResult result =
        composeBeep(note, octave(), editbpm->text().toStdString(), editlen->text().toStdString());
    Outp->setText(QString::fromStdString(result.text));
}

// Works from the typed text together with the last position, then stores the result for the next
// step. Writing the field recomputes the statement through textChanged.
void TMusikdesigner::stepTempo(int steps) {
    tempoPosition_ = steppedTempo(editbpm->text().toStdString(), tempoPosition_, steps);
    editbpm->setText(QString::number(tempoPosition_));
}

void TMusikdesigner::presetClicked(std::size_t index) {
    editlen->setText(
        QString::fromLatin1(presetLength(kNoteLengths[index], Punktiert->isChecked()).data()));
    // Needed when the preset's length is already in the field: setText then emits nothing, yet the
    // click should still refresh the output. After a real change it repeats the same result.
    updatebeep();
}

// When dottedLength gives no value the field keeps its text; otherwise the changed text triggers
// updatebeep, so no call is needed here.
void TMusikdesigner::dottingClicked(bool checked) {
    if (const std::optional<std::string> length =
            dottedLength(editlen->text().toStdString(), checked)) {
        editlen->setText(QString::fromStdString(*length));
    }
}

bool TMusikdesigner::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys in the tempo field work its arrows.
    if (watched == editbpm && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // A held key sends repeated presses and so keeps stepping, as a held arrow button
            // does.
            stepTempo(key == Qt::Key_Up ? 1 : -1);
            // Marks the key as handled so that the line edit does not process it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kx
