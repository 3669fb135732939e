#pragma once

#include "app/prompter.h"
#include "tools/graphic_designer.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kx {

struct LanguageTexts;

// The captions of the designer window, German until a language file says else.
struct GraphicDesignerTexts {
    QString caption = QStringLiteral("&Grafikdesigner");
    QString group = QStringLiteral("Grafik");
    QString hex = QStringLiteral("&Hex");
    QString decimal = QStringLiteral("&Dezimal");
    QString allOnOff = QStringLiteral("&Alle an/aus");
    QString invert = QStringLiteral("&Invertieren");
    QString load = QStringLiteral("&Laden");
    QString save = QStringLiteral("&Speichern");
    bool german = true; // for the messages the program words itself
};

// The captions from the language texts; a line that is missing keeps its default.
GraphicDesignerTexts graphicDesignerTexts(const LanguageTexts& texts, bool german);

// The 64 x 8 cells of the designer, drawn as 9 x 9 squares eight pixels apart,
// so neighbouring cells share their border line.
class GraphicGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPitch = 8;
    static constexpr int kCell = 9;

    explicit GraphicGrid(QWidget* parent);

    const GraphicBytes& bytes() const { return bytes_; }
    void setBytes(const GraphicBytes& bytes);
    bool black(int column, int row) const;
    // Where cell (column, row) stands in the grid.
    static QRect cellRect(int column, int row);

signals:
    void cellToggled(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    GraphicBytes bytes_{};
};

// The graphics designer: a drawing of 64 x 8 pixels and its 64 bytes as text.
class TGrafikd : public QWidget {
    Q_OBJECT
public:
    TGrafikd(Prompter& prompter, Prompter::FileRequest openRequest,
             Prompter::FileRequest saveRequest, const GraphicDesignerTexts& texts,
             QWidget* parent = nullptr);

    GraphicGrid* grid() const { return grid_; }
    QPlainTextEdit* outp() const { return outp_; }
    QRadioButton* hexButton() const { return hex_; }
    QRadioButton* decimalButton() const { return decimal_; }
    QCheckBox* allButton() const { return all_; }
    QPushButton* invertButton() const { return invert_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* saveButton() const { return save_; }

    // Grid to text: the bytes in the chosen form into Outp, all selected.
    void readout();
    // Text to grid, as after every key released in Outp.
    void interpret();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setAll(bool black);
    void invertAll();
    void loadFile();
    void saveFile();
    QString say(const QString& german, const QString& english) const;

    Prompter& prompter_;
    Prompter::FileRequest openRequest_;
    Prompter::FileRequest saveRequest_;
    GraphicDesignerTexts texts_;
    QGroupBox* group_ = nullptr;
    GraphicGrid* grid_ = nullptr;
    QRadioButton* hex_ = nullptr;
    QRadioButton* decimal_ = nullptr;
    QCheckBox* all_ = nullptr;
    QPushButton* invert_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
    QPlainTextEdit* outp_ = nullptr;
};

} // namespace kx
