// Names that reach the file system from data files and scripts (resource
// names, loose-folder lookups, package names of the rules file) are joined
// below a folder the engine chose. Such a name must stay inside that folder:
// it is relative, names no drive and never climbs with "..".
#pragma once

#include <string_view>

namespace kv {

// True when `name` is a non-empty relative path that stays inside its folder.
// Both '/' and '\' separate components.
bool isContainedPath(std::string_view name);

// isContainedPath, and when it fails logs "Refused path [%s]: it leaves its
// folder" through Logger::error and returns false.
bool checkContainedPath(std::string_view name);

} // namespace kv
