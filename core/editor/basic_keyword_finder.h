#pragma once

// The BASIC colour rule's keywords as the pocket computer's tokenizer reads
// them, so that the editor shows as keywords exactly the words the image will
// hold as tokens.

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "editor/color_rules.h"

namespace kx {

// A finder that reads every line with the model's command tables. It keeps
// its own copy of the tables: the editor's rules outlive any one load of a
// model, and copies of the rules share the finder.
TKeywordFinder basicKeywordFinder(const ModelProfile& model, CommandTables tables);

// Rule kRuleBasic of the main editor's rules colours what the model's reader
// calls a keyword; the keyword list is left as it is.
void setBasicKeywordReader(TDrawRules& rules, const ModelProfile& model, CommandTables tables);

} // namespace kx
