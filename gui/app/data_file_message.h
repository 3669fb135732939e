#pragma once

#include "basic/data_file_check.h"

#include <QString>

namespace kx {

// The message for a data file whose layout is wrong: the file, the line and
// what is wrong there, in German or English, and that the file is not used.
QString dataFileProblemText(const QString& file, const DataFileCheck& check, bool german);

} // namespace kx
