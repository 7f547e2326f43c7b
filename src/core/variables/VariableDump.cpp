/*
 * Mirrors a cell's subtree as nested XML elements by recursion and saves the document, with a
 * separate helper that flattens a cell path into a file name.
 */
#include "core/variables/VariableDump.h"

#include "core/variables/ScriptVariable.h"
#include "core/xml/XmlDocument.h"

namespace kv {
namespace {

void addCell(const ScriptVariable& cell, XmlTag& parent)
{
    XmlTag& tag = parent.addChild("var");
    // The name is passed as an argument to "%s", so a percent sign in it is not taken as a format.
    tag.setAttribute("id", "%s", cell.name().c_str());
    tag.setAttribute("type", "%s", variableTypeName(cell.type()));
    for (int32_t i = 0; i < cell.childCount(); ++i)
        addCell(*cell.childAt(i), tag);
    if (cell.type() != VARIABLE_EMPTY)
        tag.addValueChild("value", "%s", cell.asText().c_str());
}

} // namespace

void buildVariableDump(const ScriptVariable& cell, XmlDocument& document)
{
    addCell(cell, document.addRoot("globals"));
}

bool saveVariableDump(const ScriptVariable& cell, const std::string& path)
{
    XmlDocument document;
    buildVariableDump(cell, document);
    return document.save(path, true, {}, VARIABLE_DUMP_STYLESHEET);
}

std::string variableDumpName(std::string_view fullPath)
{
    std::string name;
    name.reserve(fullPath.size());
    for (size_t i = 0; i < fullPath.size(); ++i) {
        const char c = fullPath[i];
        if (c == '/' || c == '\\') {
            name += '_';
        } else if (c == '.' && i + 1 < fullPath.size() && fullPath[i + 1] == '.') {
            // Both dots are used up at once, so "..\a/b" becomes "___a_b" and "..." becomes "__.";
            // a single dot stays.
            name += "__";
            ++i;
        } else {
            name += c;
        }
    }
    return name;
}

} // namespace kv
