// Still-frame descriptions in a variable file (.ptxt4): every "sf" found in
// the tree is built by image_Create's loader, then each of its rows is
// applied again to an existing item, with and without its text.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "VariableSource.h"

#include "core/variables/ScriptGlobals.h"
#include "core/variables/VariablesCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameVariableLoader.h"

namespace kv::fuzz {
namespace {

// Enough to reach every key of a few rows without letting a hostile count
// of rows make the replaces quadratic.
constexpr int32_t REPLACED_ROWS = 16;

void buildDescriptions(ScriptVariable& cell, int32_t depth)
{
    if (depth >= ScriptVariable::MAX_DEPTH)
        return;
    if (cell.find("sf")) {
        StillFrameData layer(nullptr);
        StillFrameVariableLoader loader(layer);
        (void)loader.createAll(cell);
        (void)layer.create("fuzz_replaced");
        (void)layer.create("fuzz_replaced_text");
        for (int32_t row = 0; row <= REPLACED_ROWS; ++row)
            (void)loader.loadRow(cell, "fuzz_replaced", row, row % 2 == 0);
        (void)loader.replaceElement(cell, "fuzz_replaced", "button", true);
    }
    for (int32_t i = 0; i < cell.childCount(); ++i)
        buildDescriptions(*cell.childAt(i), depth + 1);
}

// Three rows: named by tag, with a text and a zero divisor, and skipped;
// one more with a parent and a base resolution below one.
constexpr const char* SEED_SOURCE = R"(screen array
  sf 2d-array
    name array
      button string "button"
      label string ""
      gone string "gone"
      child string "child"
    image array
      button string "procwhitemap"
      label string "procwhitemap"
      gone string ""
      child string "procwhitemap"
    u array
      button number 0
      label number 1
      gone number 0
      child number 0
    du array
      button number 64
      label number 2
      gone number 1
      child number 1
    v array
      button number 0
      label number 1
      gone number 0
      child number 0
    dv array
      button number 64
      label number 2
      gone number 1
      child number 1
    image_dx array
      button number 64
      label number 0
      gone number 1
      child number 1
    image_dy array
      button number 64
      label number 4
      gone number 1
      child number 1
    tag array
      button number 3
      label empty
      gone empty
      child number 2.5
    text array
      button string "menu.start"
      label string "menu.label"
      gone empty
      child empty
    x_base array
      button number 512
      label empty
      gone empty
      child number 0.5
    parent array
      button empty
      label string "button3"
      gone empty
      child string "label"
    rgb array
      button string "FF8000"
      label string "80FF8000"
      gone empty
      child string "zz"
    particle_play_effect array
      button string "Show"
      label empty
      gone empty
      child empty
    anim_frames array
      button number 1
      label number 0
      gone empty
      child empty
)";

} // namespace

void fuzzStillFrameDescription(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    ScopedVariablesCore variables;
    // The seed's texts are found, so their items are built too.
    ScriptVariable& locales = variables->locales().ensureRoot();
    for (const char* path : {"menu.start", "menu.label"}) {
        if (locales.create(path))
            locales.get(path)->setWideText(u"Start");
    }
    ScriptGlobals globals;
    MemoryStream stream = input.stream();
    if (globals.readSingle(stream, "globals") >= 0 && globals.root())
        buildDescriptions(*globals.root(), 0);
}

int32_t writeStillFrameDescriptionSeed(DataStream& out)
{
    ScriptVariable root("root", VARIABLE_ARRAY);
    VariableSourceError error;
    if (!parseVariableSource(SEED_SOURCE, root, error))
        return -1;
    return root.write(out);
}

} // namespace kv::fuzz
