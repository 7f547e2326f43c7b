// The XML view of a variable subtree, written for people debugging scripts:
//
//   <globals>
//     <var id='name' type='number'>
//       ...the children's var elements...
//       <value>2.500000</value>
//     </var>
//   </globals>
//
// Cells of type "empty" have no value element.
#pragma once

#include <string>
#include <string_view>

namespace kv {

class ScriptVariable;
class XmlDocument;

inline constexpr const char* VARIABLE_DUMP_STYLESHEET = "variables.xsl";

// Adds the globals root with the cell's var element to the document.
void buildVariableDump(const ScriptVariable& cell, XmlDocument& document);
// Builds and saves the dump at `path` (its extension becomes ".xml").
[[nodiscard]] bool saveVariableDump(const ScriptVariable& cell, const std::string& path);
// A cell's full path made safe as one file name: '/' and '\' become '_' and
// ".." becomes "__", so cell names never lead out of the dump folder.
std::string variableDumpName(std::string_view fullPath);

} // namespace kv
