#pragma once

#include "app/language_file.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace kx {

// The music designer: a note picked from the list, its octave, length and
// tempo give the BEEP statement in `Outp`, ready to be copied into a BASIC
// program. One window for the whole run; closing it only hides it.
class TMusikdesigner : public QWidget {
    Q_OBJECT
public:
    explicit TMusikdesigner(QWidget* parent = nullptr);

    // Shows the window centred over `over` when it was hidden, and brings it
    // to the front.
    void showOver(const QWidget* over);
    // Lines 214 to 224 of a complete language file.
    // The texts of a language file; the note names follow `german` (German
    // names Cis ... H, English C# ... B), which no language line holds.
    void applyLanguage(const LanguageTexts& language, bool german = true);

    // Recomputes `Outp` from the chosen note, octave, tempo and length;
    // without a chosen note it leaves `Outp` as it is.
    void updatebeep();

    QGroupBox* groupTon = nullptr;
    QGroupBox* groupOktave = nullptr;
    QGroupBox* groupLaenge = nullptr;
    std::array<QRadioButton*, 5> octaves{}; // "&1" to "&5"
    QListWidget* Tonklick = nullptr;
    QLabel* bpmLabel = nullptr;
    QLineEdit* editbpm = nullptr;
    QToolButton* bpmUp = nullptr;
    QToolButton* bpmDown = nullptr;
    std::array<QRadioButton*, 5> presets{}; // "&Ganze" to "&Sechzehntel"
    QCheckBox* Punktiert = nullptr;
    QLabel* lenLabel = nullptr;
    QLineEdit* editlen = nullptr;
    QLineEdit* Outp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepTempo(int steps);
    void presetClicked(std::size_t index);
    void dottingClicked(bool checked);
    int octave() const;

    // Where the tempo arrows stood last: they go on from there while the
    // field holds no whole number.
    int tempoPosition_ = 110;
};

} // namespace kx
