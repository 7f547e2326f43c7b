// A dialog request names a dialog file and the label to start at:
// "dialog.label", compared in lower case.
#pragma once

#include <string>

namespace kv {

// Splits a lower-cased copy of the request at its first "." into the dialog
// name and the label (which may hold further dots). A request without "."
// logs "Invalid dialog label Name: must be [dialog.label], but [%s]" and
// gives false, leaving both outputs as they were.
[[nodiscard]] bool parseDialogRequest(const std::string& request, std::string& dialog, std::string& label);

} // namespace kv
