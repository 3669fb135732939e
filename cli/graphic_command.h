#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli graphic: the graphics designer's bytes. With FILE, the text
// the designer shows after loading that graphics file; with --text, the
// graphics file for the text a person types into the designer.
int runGraphic(std::vector<std::string> args);

// kestrelix-cli picture: the picture converter's four band lines of a PNG
// picture (its top-left 150 x 32 pixels; only opaque black counts as set).
int runPicture(std::vector<std::string> args);

extern const char* const kGraphicUsage;
extern const char* const kGraphicTextUsage;
extern const char* const kPictureUsage;

} // namespace kx::cli
