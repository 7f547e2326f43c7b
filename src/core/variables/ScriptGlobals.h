// The store of the game's global variables, published to scripts as
// `globals`; its single file is globals.ptxt4 under the package mask "var".
//
// Cells that scripts assign are persistent and make up the store's block in
// saved games:
//   int32 count, then per persistent cell in pre-order: int32 path length,
//   the dotted path from the root's child down (no terminator, at most 1,023
//   bytes), int32 type, the value as in cell records.
// A cell named "root" adds nothing to a path, so the store's root never
// appears in one.
#pragma once

#include "core/variables/ScriptVariableTemplate.h"

#include <string>

namespace kv {

class ScriptGlobals final : public ScriptVariableTemplate {
public:
    int32_t typeId() const override { return 33; }
    const char* title() const override { return "Game global variables data"; }
    const char* packageMask() const override { return "var"; }
    const char* kindName() const override { return "globals"; }
    bool localized() const override { return false; }

    // The saved-game block. Bytes moved, or negative (logged).
    //
    // A persistent cell named "root" has no path of its own and is left out,
    // as is (logged) a cell whose path would exceed 1,023 bytes.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Values for paths the tree no longer has are logged and dropped; a saved
    // type replaces the cell's type. Persistent cells absent from the block
    // keep their values.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
