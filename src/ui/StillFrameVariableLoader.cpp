/*
 * Connects script variables to the creation and replacement of still-frame items. Each entry point
 * ends in loadRow, which looks up the target item and hands the description and row number to
 * StillFrameRowLoad. Script calls arrive through hooks that build a short-lived loader over the
 * installed layer.
 */
#include "ui/StillFrameVariableLoader.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableScriptClass.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameRowLoad.h"

#include <string>

namespace kv {

namespace {

ScriptVariable* findDescription(ScriptVariable& variable)
{
    ScriptVariable* const sf = variable.get("sf");
    if (!sf)
        logger().error("Can't find variable child [sf]");
    return sf;
}

// Not owned, and read by the hooks at call time, so the layer must stay alive until another is
// installed or null removes the hooks.
StillFrameData* installedLayer = nullptr;

} // namespace

bool StillFrameVariableLoader::createAll(ScriptVariable& variable)
{
    ScriptVariable* const sf = findDescription(variable);
    if (!sf)
        return false;
    // The first column alone decides the number of rows; without it there are none, and createAll
    // answers true.
    const ScriptVariable* const first = sf->childAt(0);
    const int32_t rows = first ? first->childCount() : 0;
    bool every = true;
    // loadRow stands left of the && so that a failed row does not keep later rows from being
    // tried.
    for (int32_t row = 1; row <= rows; ++row)
        every = loadRow(variable, {}, row, true) && every;
    return every;
}

bool StillFrameVariableLoader::replaceElement(ScriptVariable& variable, std::string_view name,
    std::string_view element, bool flag)
{
    ScriptVariable* const sf = findDescription(variable);
    if (!sf)
        return false;
    const int32_t index = sf->findInFirstChild(element);
    if (index < 0) {
        const std::string itemName = name.data() ? std::string(name) : std::string("NULL");
        ScriptVariable::reportError(&variable, "Can't replace SF image [%s] : element [%s] not found",
            itemName.c_str(), std::string(element).c_str());
        return false;
    }
    // The index counts from 0 and rows from 1, so the first cell is row 1.
    return loadRow(variable, name, index + 1, flag);
}

bool StillFrameVariableLoader::loadRow(ScriptVariable& variable, std::string_view name, int32_t row, bool flag)
{
    StillFrameScriptDataItem* existing = nullptr;
    // An empty name skips the lookup, so the row makes a new item.
    if (!name.empty())
        existing = layer_.get(std::string(name).c_str());
    ScriptVariable* const sf = variable.get("sf");
    if (!sf) {
        ScriptVariable::reportError(&variable, "Can't find stillframe root node [sf]");
        return false;
    }
    return StillFrameRowLoad(layer_, variable, *sf, row, flag).run(existing);
}

void installStillFrameVariableLoader(StillFrameData* layer)
{
    installedLayer = layer;
    if (!layer) {
        setVariableImageHooks({});
        return;
    }
    VariableImageHooks hooks;
    hooks.create = [](ScriptVariable& cell) { return StillFrameVariableLoader(*installedLayer).createAll(cell); };
    hooks.replaceByElement = [](ScriptVariable& cell, std::string_view name, std::string_view element, bool flag) {
        return StillFrameVariableLoader(*installedLayer).replaceElement(cell, name, element, flag);
    };
    hooks.replaceByRow = [](ScriptVariable& cell, std::string_view name, int32_t row, bool flag) {
        return StillFrameVariableLoader(*installedLayer).loadRow(cell, name, row, flag);
    };
    setVariableImageHooks(hooks);
}

} // namespace kv
