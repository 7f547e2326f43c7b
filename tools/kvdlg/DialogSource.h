// The text form kvdlg compiles into a .dlg package, one statement a line
// (a line whose first character other than blanks is '#' is a comment):
//
//   label NAME                         starts a label
//   phrase ID DELAY                    starts a phrase of the label
//   command DELAY KIND OBJECT [TEXT]   appends to the phrase's program
//   skip DELAY KIND OBJECT [TEXT]      appends to the phrase's skip program
//
// KIND is a command kind's name ("voice", "camera", "script", ...); OBJECT
// is "-" for none; TEXT is the rest of the line, blanks inside kept. Label
// names are lower-cased and the labels sorted, as the engine's lookup needs.
#pragma once

#include "story/DialogData.h"

#include <string>

namespace kv::tools {

// The package the text describes; an empty string, or "line N: problem".
std::string dialogFromSource(const std::string& text, KvDialogData& out);

} // namespace kv::tools
