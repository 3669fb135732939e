#pragma once

#include <QDialog>

namespace kx {

// The About window: the program's name and version and where to read more.
class TInfo : public QDialog {
    Q_OBJECT

public:
    explicit TInfo(const QString& helpPage, QWidget* parent = nullptr);
};

} // namespace kx
