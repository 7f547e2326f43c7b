// Variable files (.ptxt4 single files and .txt4 per-resource files) and the
// globals block of saved games.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "SavedGlobalsTree.h"

#include "core/variables/ScriptGlobals.h"
#include "core/variables/ScriptLocales.h"
#include "core/variables/VariableDump.h"
#include "core/xml/XmlDocument.h"

namespace kv::fuzz {
namespace {

// What the engine does with a loaded tree: scripts read every cell as each
// type, the console dumps it as XML and a save writes its persistent cells.
void useTree(const ScriptVariable& cell, int32_t depth)
{
    (void)cell.asBool();
    (void)cell.asNumber();
    (void)cell.asText();
    (void)cell.asWideText();
    (void)cell.countPersistent();
    if (depth >= ScriptVariable::MAX_DEPTH)
        return;
    for (int32_t i = 0; i < cell.childCount(); ++i)
        useTree(*cell.childAt(i), depth + 1);
}

void useStore(ScriptGlobals& globals)
{
    const ScriptVariable* root = globals.root();
    if (!root)
        return;
    useTree(*root, 0);
    XmlDocument dump;
    buildVariableDump(*root, dump);
    MemoryStream xml;
    (void)dump.write(xml, "", VARIABLE_DUMP_STYLESHEET);
    MemoryStream saved;
    (void)globals.write(saved);
}

} // namespace

void buildSavedGlobalsTree(ScriptGlobals& globals)
{
    ScriptVariable& root = globals.ensureRoot();
    root.clear();
    ScriptVariable& system = root.appendChild("system", VARIABLE_ARRAY);
    system.appendChild("SF_ui_title", VARIABLE_STRING).setText("Bellmoray");
    system.appendChild("volume", VARIABLE_NUMBER).setNumber(0.75f);
    system.appendChild("windowed", VARIABLE_BOOLEAN).setBool(true);
    ScriptVariable& story = root.appendChild("story", VARIABLE_ARRAY);
    story.appendChild("greeting", VARIABLE_WSTRING).setWideText(u"Good evening");
    story.appendChild("visits", VARIABLE_NUMBER).setNumber(2.0f);
    ScriptVariable& levels = story.appendChild("levels", VARIABLE_2D_ARRAY);
    levels.appendChild("", VARIABLE_ARRAY).appendChild("", VARIABLE_NUMBER).setNumber(1.0f);
    root.appendChild("nothing", VARIABLE_EMPTY);
    root.appendChild("broken", VARIABLE_INVALID);
    for (const char* path : {"system.volume", "story.greeting", "story.visits", "story.levels"})
        globals.root()->get(path)->setPersistent(true);
}

void fuzzVariableStore(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    ScriptGlobals globals;
    MemoryStream stream = input.stream();
    if (globals.readSingle(stream, "globals") >= 0)
        useStore(globals);
}

void fuzzVariableResource(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    ScriptGlobals globals;
    globals.ensureRoot();
    // Twice: the second file attaches where the first already made cells.
    for (int pass = 0; pass < 2; ++pass) {
        MemoryStream stream = input.stream();
        (void)globals.readResource(stream, "resource");
    }
    useStore(globals);
}

void fuzzSavedGlobals(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    ScriptGlobals globals;
    buildSavedGlobalsTree(globals);
    MemoryStream stream = input.stream();
    if (globals.read(stream) >= 0)
        useStore(globals);
}

} // namespace kv::fuzz
