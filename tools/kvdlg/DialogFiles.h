// What kvdlg does with files: compile a text form into a .dlg file, and dump
// a .dlg file as XML, both through the engine's own writer and reader.
#pragma once

#include "story/DialogData.h"

#include <string>

namespace kv::tools {

// Writes the package's file; false, with `error` set, when the engine's
// writer refuses it or the file cannot be written.
bool writeDialogFile(const KvDialogData& data, const std::string& path, std::string& error);
// Reads a .dlg file with the engine's reader; false, with `error` set, when
// it cannot be read or is refused.
bool readDialogFile(const std::string& path, KvDialogData& data, std::string& error);
// The XML document of the package: a "root" element holding its "package".
std::string dialogXml(const KvDialogData& data);

} // namespace kv::tools
