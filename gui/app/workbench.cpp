/*
 * Tells BASIC sources by the last suffix of the file name, in any letter case: "A.B.BAS" counts.
 */
#include "app/workbench.h"

#include <QFileInfo>

namespace kx {

bool isBasicExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("sbx") || suffix == QLatin1String("bas") ||
           suffix == QLatin1String("prg") || suffix == QLatin1String("sub");
}

} // namespace kx
