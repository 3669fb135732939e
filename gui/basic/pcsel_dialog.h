#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kx {

// The model dialog: one radio button per pocket computer. OK selects the
// checked model, so an image without header can be read for it.
class Tpcsel : public QDialog {
    Q_OBJECT

public:
    // `current` gives the model to check when the dialog is shown,
    // `choose` selects a model on OK.
    Tpcsel(std::function<std::string()> current, std::function<void(const std::string&)> choose,
           QWidget* parent = nullptr);

    QRadioButton* button(const std::string& model) const;
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Caption of the dialog and its group ("Pocket Computer"), OK and cancel texts.
    void applyTexts(const QString& caption, const QString& ok, const QString& cancel);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<std::string()> current_;
    std::function<void(const std::string&)> choose_;
    QGroupBox* group_;
    QButtonGroup* buttons_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kx
