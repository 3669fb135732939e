#pragma once

#include <QDialog>

namespace kx {

// The About window: the program's name and version and where to read more.
class TInfo : public QDialog {
    Q_OBJECT

public:
    // `german`: the window's own line in German, else in English.
    TInfo(const QString& helpPage, bool german, QWidget* parent = nullptr);
};

} // namespace kx
