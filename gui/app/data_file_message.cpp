/*
 * Builds the message shown when a data file is refused: the path in native form, one sentence on
 * what is wrong, and a closing line. The German sentence is chosen here from the problem code and
 * the line number, while the English one is the text already held in check.error.
 */
#include "app/data_file_message.h"

#include "app/text_bridge.h"

#include <QDir>

namespace kx {
namespace {

QString germanDetail(const DataFileCheck& check) {
    const QString line = QString::number(check.errorLine);
    switch (check.problem) {
    case DataFileProblem::Empty:
        return QStringLiteral("Die Datei ist leer.");
    case DataFileProblem::NotText:
        return QStringLiteral("Zeile %1 enth\u00e4lt ein Steuerzeichen: das ist keine Textdatei.")
            .arg(line);
    case DataFileProblem::WrongCode:
        return QStringLiteral("Zeile %1 beginnt nicht mit ihrem Code: dar\u00fcber fehlt eine "
                              "Zeile oder steht eine zu viel.")
            .arg(line);
    case DataFileProblem::TooFewLines:
        return QStringLiteral("Die Datei endet nach Zeile %1; eine Befehlstabelle hat eine Zeile "
                              "f\u00fcr jeden der 256 Codes.")
            .arg(line);
    case DataFileProblem::NotOneWord:
        return QStringLiteral("Zeile %1 enth\u00e4lt mehr als ein Wort; eine "
                              "Vervollst\u00e4ndigungsliste hat eines je Zeile.")
            .arg(line);
    case DataFileProblem::BadLine:
        return QStringLiteral("Zeile %1 folgt nicht dem Aufbau \"Index TAB Mnemonic TAB "
                              "L\u00e4nge Beschreibung\".")
            .arg(line);
    // None has no sentence and gives an empty string, which would leave a blank middle line in the
    // German message.
    case DataFileProblem::None:
        break;
    }
    return {};
}

} // namespace

QString dataFileProblemText(const QString& file, const DataFileCheck& check, bool german) {
    const QString name = QDir::toNativeSeparators(file);
    // Both values go into one arg call, so a "%2" inside a file name is not taken for a
    // placeholder. The English pattern adds the full stop itself; the German sentences bring their
    // own.
    return german
               ? QStringLiteral("%1\n%2\nDie Datei wird nicht verwendet.")
                     .arg(name, germanDetail(check))
               : QStringLiteral("%1\n%2.\nThe file is not used.").arg(name, shownLine(check.error));
}

} // namespace kx
