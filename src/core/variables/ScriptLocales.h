// The store of the per-language texts, published to scripts as `locales`;
// its single file is locale.ptxt4 under the package mask "loc", which the
// resource database resolves to the current language.
#pragma once

#include "core/variables/ScriptVariableTemplate.h"

namespace kv {

class ScriptLocales final : public ScriptVariableTemplate {
public:
    int32_t typeId() const override { return 34; }
    const char* title() const override { return "Game locales variables data"; }
    const char* packageMask() const override { return "loc"; }
    const char* kindName() const override { return "locale"; }
    bool localized() const override { return true; }
};

} // namespace kv
