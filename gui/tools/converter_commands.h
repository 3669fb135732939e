#pragma once

#include "tools/file_conversion.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QToolBar;

namespace kx {

class Workbench;
struct LanguageTexts;
class Tasc;
class Tbcd;
class Tdhb;

// The number converters and the code file conversions of the "&Extras"
// menu: the submenu "&Umrechner" with its three windows, the submenu
// "Dateien &konvertieren..." with its six conversions, and the three tool
// buttons of the converters.
class ConverterCommands : public QObject {
    Q_OBJECT

public:
    ConverterCommands(Workbench& form, QObject* parent);

    // Adds both submenus to `extras`.
    void addExtrasEntries(QMenu* extras);
    // Adds the three converter buttons to the tool bar.
    void addToolButtons(QToolBar* bar);
    void applyLanguage(const LanguageTexts& texts, bool german);

    Tdhb* dhbWindow() const { return dhb_; }
    Tbcd* bcdWindow() const { return bcd_; }
    Tasc* ascWindow() const { return asc_; }

    void HexDezBinClick();
    void DezBCDClick();
    void ASCIIByteClick();

    void BinrDezimal1Click() { convertFile(FileConversion::BinToDec, "BinrDezimal1"); }
    void BinrHexadezimal1Click() { convertFile(FileConversion::BinToHex, "BinrHexadezimal1"); }
    void DezimalBinr1Click() { convertFile(FileConversion::DecToBin, "DezimalBinr1"); }
    void DezimalHexadezimal1Click() {
        convertFile(FileConversion::DecToHex, "DezimalHexadezimal1");
    }
    void HexadezimalBinr1Click() { convertFile(FileConversion::HexToBin, "HexadezimalBinr1"); }
    void HexadezimalDezimal1Click() {
        convertFile(FileConversion::HexToDec, "HexadezimalDezimal1");
    }

private:
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut);
    // The common flow: input file, output file, overwrite question, the
    // conversion and its report.
    void convertFile(FileConversion conversion, const char* actionName);
    // Reads the input whole; reports a file it cannot read.
    std::optional<std::string> readInput(const QString& path);
    void reportError(const QString& text);

    Workbench& form_;
    Tdhb* dhb_ = nullptr;
    Tbcd* bcd_ = nullptr;
    Tasc* asc_ = nullptr;
    QMenu* umrechner_ = nullptr;
    QMenu* konvertieren_ = nullptr;
    QAction* dhbAction_ = nullptr;
    QAction* bcdAction_ = nullptr;
    QAction* ascAction_ = nullptr;
};

} // namespace kx
