#pragma once

#include "app/prompter.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kx {

// The 150 x 32 area the picture is shown in at its real size, on white.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent);
    void setImage(const QImage* image) {
        image_ = image;
        update();
    }
    QPoint lastPosition() const { return last_; }

signals:
    void clicked(QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const QImage* image_ = nullptr;
    QPoint last_;
};

// The picture converter: a black-and-white picture of 150 x 32 pixels as the
// display's band bytes, four lines of hexadecimal or decimal values.
class TFormpp : public QWidget {
    Q_OBJECT
public:
    TFormpp(Prompter& prompter, bool german, QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    // The kind the picture is saved in: that of the loaded file.
    const QByteArray& pictureKind() const { return kind_; }
    QPlainTextEdit* textBox() const { return text_; }
    PictureArea* area() const { return area_; }
    QRadioButton* hexButton() const { return hex_; }
    QRadioButton* decimalButton() const { return decimal_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* saveButton() const { return save_; }

    void convert();
    // Inverts the pixel at `at`: exactly white becomes black, anything else white.
    void invertPixel(QPoint at);
    // Loads a picture file; false (with a message, the picture kept) when it
    // cannot be read or edited pixel by pixel.
    bool loadPicture(const QString& name);
    bool savePicture(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString say(const QString& german, const QString& english) const;
    void complain(const QString& text);

    Prompter& prompter_;
    QString pictureFilter(const QList<QByteArray>& formats) const;
    bool german_;
    QImage picture_;
    QByteArray kind_ = QByteArrayLiteral("bmp");
    PictureArea* area_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QRadioButton* hex_ = nullptr;
    QRadioButton* decimal_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace kx
