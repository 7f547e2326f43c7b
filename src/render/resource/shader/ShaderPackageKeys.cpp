/*
 * Lists shader programs by replaying two load passes, vertex then pixel, and records for each one
 * its lookup key, template name and macro definitions. A shader set is stepped through its
 * permutations, while a fixed slot gives at most one key, taken from the database. Both routes
 * append to one KeyList, so the order of calls is the order of the result. KeyList holds the
 * database and the settings by reference, so both must outlive it.
 */
#include "render/resource/shader/ShaderPackageKeys.h"

#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderVertexDebug.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderDatabase.h"

#include <array>
#include <memory>

namespace kv {

namespace {

constexpr std::array<std::string_view, 3> VERTEX_PROFILES {"vs_2_0", "vs_2_a", "vs_3_0"};
constexpr std::array<std::string_view, 4> PIXEL_PROFILES {"ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};

// An index outside the table, such as NO_SHADER_PROFILE (-1), gives an empty view instead of a
// fallback profile.
template <size_t N>
std::string_view profileAt(const std::array<std::string_view, N>& names, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? names[static_cast<size_t>(index)] : std::string_view();
}

// Copies the texts into owned strings. The macro list holds only pointers and is rebuilt for the
// next permutation, which frees the formatted values, so a key could not keep those pointers.
std::vector<ShaderDefine> definesOf(const ShaderMacroList& macros)
{
    std::vector<ShaderDefine> defines;
    defines.reserve(static_cast<size_t>(macros.count()));
    for (const ShaderMacro& macro : macros.entries()) {
        // The terminator is part of entries() and is dropped here by its null name.
        if (macro.name != nullptr) {
            defines.push_back({macro.name, macro.definition != nullptr ? macro.definition : "",
                macro.definition != nullptr});
        }
    }
    return defines;
}

class KeyList {
public:
    KeyList(const ShaderDatabase& database, const ShaderMacroSettings& settings)
        : database_(database), settings_(settings)
    {
    }

    // Adds one key for each permutation the set steps through in the given pass. The first step
    // restarts the set, so the same object can be walked for vertex programs and later for pixel
    // programs; the walk ends when a step returns false.
    void addSet(MultyShader& set, int32_t kind, const ShaderProfileIndices& profiles)
    {
        const bool vertex = kind == ShaderPackageKey::KIND_VERTEX;
        // The template depends on the set's slot, not on the permutation, so it is worked out once
        // for the whole walk.
        const std::string base = templateBase(vertex ? database_.vertexSource(set.vertexSlot())
                                                     : database_.pixelSource(set.pixelSlot()));
        ShaderMacroList macros;
        for (bool more = next(set, vertex, true, profiles); more; more = next(set, vertex, false, profiles)) {
            set.setupMacros(macros, settings_);
            // This reference holds only until the next emplace_back, which may move the keys, so
            // the key is filled completely within one turn of the loop.
            ShaderPackageKey& key = keys_.emplace_back();
            key.name = vertex ? set.vertexShaderName() : set.pixelShaderName();
            key.key = std::string(vertex ? profileAt(VERTEX_PROFILES, profiles.vertex)
                                         : profileAt(PIXEL_PROFILES, profiles.pixel))
                + key.name;
            key.kind = kind;
            key.templateName = base + (vertex ? "_vs" : "_ps");
            key.defines = definesOf(macros);
        }
    }

    void addFixed(int32_t kind, int32_t slot, std::string_view profile)
    {
        const bool vertex = kind == ShaderPackageKey::KIND_VERTEX;
        const int32_t source = vertex ? database_.vertexSource(slot) : database_.pixelSource(slot);
        if (source == ShaderDatabase::NO_SOURCE) {
            return; // a slot without a source is never looked up
        }
        ShaderMacroList macros;
        macros.setupGlobals(settings_);
        ShaderPackageKey& key = keys_.emplace_back();
        key.name = vertex ? database_.vertexName(slot) : database_.pixelName(slot);
        key.key = std::string(profile) + key.name;
        key.kind = kind;
        key.templateName = templateBase(source) + (vertex ? "_vs" : "_ps");
        key.defines = definesOf(macros);
        // A fixed program's own name comes after the global macros as a name without a value. Keys
        // added by addSet get no such extra definition.
        key.defines.push_back({key.name, "", false});
    }

    // Moves the keys out, so it is meant as the last call on the list.
    std::vector<ShaderPackageKey> take() { return std::move(keys_); }

private:
    static bool next(MultyShader& set, bool vertex, bool restart, const ShaderProfileIndices& profiles)
    {
        return vertex ? set.nextVertexPermutation(restart, profiles) : set.nextPixelPermutation(restart, profiles);
    }

    // Cuts a trailing ".fx": "water.fx" would give "water". The comparison needs only lower case
    // because the database lower-cases its file names. An unregistered source gives an empty base,
    // leaving just "_vs" or "_ps" as the template name.
    std::string templateBase(int32_t sourceId) const
    {
        const ShaderSource* source = database_.findSource(sourceId);
        std::string name = source != nullptr ? source->fileName : std::string();
        if (name.ends_with(".fx")) {
            name.resize(name.size() - 3);
        }
        return name;
    }

    const ShaderDatabase& database_;
    const ShaderMacroSettings& settings_;
    std::vector<ShaderPackageKey> keys_;
};

} // namespace

std::string_view vertexProfileName(int32_t index)
{
    return profileAt(VERTEX_PROFILES, index);
}

std::string_view pixelProfileName(int32_t index)
{
    return profileAt(PIXEL_PROFILES, index);
}

std::vector<ShaderPackageKey> listShaderPackageKeys(const ShaderMacroSettings& settings)
{
    const ShaderDatabase database;
    KeyList keys(database, settings);
    MultyShaderDynamic20 dynamic;
    MultyShaderWater20 water;
    MultyShaderWaterNorm20 waterNormal;
    MultyShaderVertexDebug vertexDebug;
    // Both passes walk the sets in this order, using the same four objects.
    const std::array<MultyShader*, 4> sets {&dynamic, &water, &waterNormal, &vertexDebug};

    const ShaderProfileIndices vertexPass {VERTEX_PASS_VERTEX_PROFILE, VERTEX_PASS_PIXEL_PROFILE};
    for (MultyShader* set : sets) {
        keys.addSet(*set, ShaderPackageKey::KIND_VERTEX, vertexPass);
    }
    // The bound is inclusive, so slots 0 to 22 are tried; addFixed skips those without a source
    // and the result may hold fewer keys than slots.
    for (int32_t slot = 0; slot <= LAST_LOADED_VERTEX_SLOT; ++slot) {
        keys.addFixed(ShaderPackageKey::KIND_VERTEX, slot, vertexProfileName(vertexPass.vertex));
    }

    const ShaderProfileIndices pixelPass {PIXEL_PASS_VERTEX_PROFILE, PIXEL_PASS_PIXEL_PROFILE};
    for (MultyShader* set : sets) {
        keys.addSet(*set, ShaderPackageKey::KIND_PIXEL, pixelPass);
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_PIXEL_SLOT; ++slot) {
        // A fixed pixel slot uses its own database profile, not the pass's: profile 1 gives a
        // "ps_2_a" key although the sets in this pass are keyed with "ps_2_0".
        keys.addFixed(ShaderPackageKey::KIND_PIXEL, slot, pixelProfileName(database.pixelProfile(slot)));
    }
    return keys.take();
}

} // namespace kv
