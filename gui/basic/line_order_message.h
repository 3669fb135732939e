#pragma once

#include "basic/sbx_image.h"

#include <QString>
#include <span>

namespace kx {

// What the user is about to do with an image whose lines are filed in
// another order than the editor shows them: save it, or go on to a recording.
enum class LineOrderStep { Save, Continue };

// The question asked before such an image is written: each repeated or
// out-of-order line with its editor line (from 1) and its line number, what
// becomes of it, and whether to go on. Long lists are cut so that the box
// stays on the screen.
QString lineOrderQuestion(std::span<const LineOrderNote> notes, bool german, LineOrderStep step);

} // namespace kx
