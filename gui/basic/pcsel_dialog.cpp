/*
 * Offers one radio button per entry of modelProfiles() and passes the picked model's id to a
 * callback. Each button is tied to its model twice: its group id is the index in that list, and
 * its object name is "PC" plus the model's id. OK goes from index to id, while showing the dialog
 * goes from id to button. The current model is asked for at every show, so the dialog keeps no
 * model of its own.
 */
#include "basic/pcsel_dialog.h"

#include "app/window_placement.h"
#include "basic/model_profile.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx {

Tpcsel::Tpcsel(std::function<std::string()> current, std::function<void(const std::string&)> choose,
               QWidget* parent)
    : QDialog(parent), current_(std::move(current)), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("Tpcsel"));
    setWindowTitle(QStringLiteral("Pocket Computer"));
    group_ = new QGroupBox(QStringLiteral("Pocket Computer"), this);
    buttons_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(group_);
    int index = 0;
    for (const ModelProfile& model : modelProfiles()) {
        auto* radio = new QRadioButton(QString::fromStdString(model.caption()), group_);
        radio->setObjectName(QStringLiteral("PC") + QString::fromStdString(std::string(model.id)));
        buttons_->addButton(radio, index);
        // Fills column by column, five buttons to a column: index 7 goes to row 2, column 1.
        grid->addWidget(radio, index % 5, index / 5);
        ++index;
    }
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("OKBtn"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel_->setObjectName(QStringLiteral("CancelBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_);
    row->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, [this] {
        const int checked = buttons_->checkedId();
        // checkedId() is -1 while no button is checked; OK then closes the dialog without choosing
        // a model.
        if (checked >= 0) {
            // The index only fits if modelProfiles() still has the order it had when the buttons
            // were built.
            choose_(std::string(modelProfiles()[static_cast<std::size_t>(checked)].id));
        }
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* Tpcsel::button(const std::string& model) const {
    // Null when no button carries that model's name, so callers must test the result.
    return findChild<QRadioButton*>(QStringLiteral("PC") + QString::fromStdString(model));
}

void Tpcsel::applyTexts(const QString& caption, const QString& ok, const QString& cancel) {
    setWindowTitle(caption);
    group_->setTitle(caption);
    ok_->setText(ok);
    cancel_->setText(cancel);
}

void Tpcsel::showEvent(QShowEvent* event) {
    // An id without a button leaves the check mark where it was.
    if (QRadioButton* radio = button(current_())) {
        radio->setChecked(true);
    }
    // The radio buttons alone make a box too narrow for "Pocket Computer" in
    // its title bar; grown, it is centred over the window that asks.
    growToFitTitle(*this);
    centreOver(*this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace kx
