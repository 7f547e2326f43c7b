/*
 * Connects a cell with files outside its tree: an XML dump, the packaged file behind its store,
 * and a section of an INI file. Dump and restore first locate the cell in its store, one to name
 * the output and the other to find its counterpart in a freshly loaded copy. The INI pair walks
 * the leaves with the same key building in both directions, so values saved from a cell are found
 * again with the same section and prefix.
 */
#include "core/variables/VariableFileMembers.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "core/variables/SingleFileLoader.h"
#include "core/variables/VariableDump.h"
#include "core/variables/VariablesCore.h"

#include <functional>
#include <memory>

namespace kv {
namespace {

using LeafVisitor = std::function<void(ScriptVariable& leaf, const std::string& key)>;

// Every cell without children below (and including) `cell`, with its key.
void forEachLeaf(ScriptVariable& cell, const std::string& parentKey, const LeafVisitor& visit)
{
    // Prefix "ai", cell "speed" and child "max" give "ai.speed.max"; an empty prefix adds no
    // leading dot and gives "speed.max".
    const std::string key = parentKey + (parentKey.empty() ? "" : ".") + cell.name();
    if (cell.childCount() == 0) {
        visit(cell, key);
        return;
    }
    for (int32_t i = 0; i < cell.childCount(); ++i)
        forEachLeaf(*cell.childAt(i), key, visit);
}

// The path of `cell` below `root` without the root's own name: "" for the
// root itself, null when the cell is not in the tree.
bool relativePath(const ScriptVariable* root, const ScriptVariable& cell, std::string& out)
{
    std::string path;
    // A path cut at the limit could name another cell.
    if (!root || !root->fullPath(cell, path) || path.size() >= ScriptVariable::MAX_PATH)
        return false;
    // For root "root" and path ".root.a.b" skip is 5, and the text from position 6 is "a.b". The
    // root's own path ".root" is no longer than skip and gives an empty string.
    const size_t skip = 1 + root->name().size(); // ".root"
    out = path.size() > skip ? path.substr(skip + 1) : std::string();
    return true;
}

} // namespace

bool dumpVariable(ScriptVariable& cell, bool valueFile, PathTable& paths, const VariablesCore& core)
{
    std::string fullPath;
    if (!core.pathOf(cell, fullPath)) {
        logger().info("Could locate current variable");
        return false;
    }
    logger().info("Dump script variable [%s]", cell.name().c_str());
    // Set before the log path is looked up below, because the dump file is named after the cell's
    // path.
    paths.set(PATH_VARIABLE_DUMP, variableDumpName(fullPath));
    // The last name of a cell path is no extension: keep it when the dump
    // gets its ".xml".
    const std::string file =
        valueFile ? paths.get(PATH_VARIABLE_VALUE_LOG) : paths.get(PATH_VARIABLE_LOG) + ".xml";
    return saveVariableDump(cell, file);
}

bool restoreFromResource(ScriptVariable& cell, const VariablesCore& core, ResourceDB& resources)
{
    std::string path;
    std::unique_ptr<ScriptVariableTemplate> fresh;
    // The store that contains the cell decides which kind is loaded afresh; the live store is not
    // reloaded.
    if (relativePath(core.globals().root(), cell, path))
        fresh = std::make_unique<ScriptGlobals>();
    else if (relativePath(core.locales().root(), cell, path))
        fresh = std::make_unique<ScriptLocales>();
    else
        return false;
    // Up to the clear below each failure returns with the cell untouched, so a missing file or
    // path costs no data.
    if (!initSubsystemsFromSingleFile(resources, *fresh, 0) || !fresh->root())
        return false;
    ScriptVariable* const source = path.empty() ? fresh->root() : fresh->root()->get(path);
    if (!source)
        return false;
    // The cell starts empty, so copying the file's subtree is the whole
    // merge; siblings with the same name all come back.
    cell.clear();
    for (int32_t i = 0; i < source->childCount(); ++i)
        cell.appendCopy(*source->childAt(i));
    // The children and the cell's own value are copied separately into the existing cell, so
    // pointers to the cell itself stay valid. The source belongs to fresh and dies with it on
    // return, which is why copies are needed.
    cell.assignFrom(*source);
    return true;
}

bool toolsSave(ScriptVariable& cell, const std::string& section, const std::string& prefix,
               const std::string& iniPath)
{
    IniConfig tools;
    // A missing file is no error when saving: the configuration starts empty. An existing one is
    // read first so that its other keys are written back too.
    if (fileExists(iniPath) && tools.readFile(iniPath, false) < 0)
        return logger().error("Failed read INI data from [%s]", iniPath.c_str());
    IniCategory& category = tools.category(section);
    forEachLeaf(cell, prefix, [&category](ScriptVariable& leaf, const std::string& key) {
        category.variable(key, false).setValue(leaf.asText());
    });
    if (tools.writeFile(iniPath, false) < 0)
        return logger().error("Failed write INI data to [%s]", iniPath.c_str());
    return true;
}

bool toolsLoad(ScriptVariable& cell, const std::string& section, const std::string& prefix,
               const std::string& iniPath)
{
    if (!fileExists(iniPath))
        return logger().error("Can't read tools variable: [tools.ini] NOT exist");
    IniConfig tools;
    if (tools.readFile(iniPath, false) < 0)
        return logger().error("Failed read INI data from [%s]", iniPath.c_str());
    IniCategory& category = tools.category(section);
    forEachLeaf(cell, prefix, [&category](ScriptVariable& leaf, const std::string& key) {
        const IniVariable& value = category.variable(key, true);
        // The leaf's present type decides how the INI text is read, so loading does not change
        // types. Leaves of other types, wstring included, are passed over.
        switch (leaf.type()) {
        case VARIABLE_BOOLEAN: {
            bool out = leaf.boolean();
            // The present value serves as the fallback, so a missing key writes the same value
            // back; the string and number cases do likewise.
            value.readBool(out, leaf.boolean());
            leaf.setBool(out);
            break;
        }
        case VARIABLE_STRING: {
            std::string out;
            value.readText(out, leaf.text());
            leaf.setText(out);
            break;
        }
        case VARIABLE_NUMBER: {
            float out = leaf.number();
            value.readFloat(out, leaf.number());
            leaf.setNumber(out);
            break;
        }
        default: break;
        }
    });
    return true;
}

} // namespace kv
