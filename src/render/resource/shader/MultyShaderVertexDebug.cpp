/*
 * Enumerates, names and indexes the 40 vertex permutations of a debug set with two flags, 5 bone
 * counts by 8 displayed vectors. The pixel side has a single permutation and leaves the Setup
 * alone.
 */
#include "render/resource/shader/MultyShaderVertexDebug.h"

#include <array>

namespace kv {

void MultyShaderVertexDebug::Setup::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    *major = 1;
    *minor = 1;
}

void MultyShaderVertexDebug::setupMacros(ShaderMacroList& macros, const ShaderMacroSettings& settings) const
{
    macros.setupGlobals(settings);
    macros.add("BONES", "%i", static_cast<int>(setup_.bones));
    macros.add("VERTEXDEBUG", "%i", static_cast<int>(setup_.vertexDebug));
}

std::string MultyShaderVertexDebug::vertexShaderName() const
{
    return joinName("vs-vd", {shader_suffix::bones(setup_.bones), shader_suffix::vertexDebug(setup_.vertexDebug)});
}

int32_t MultyShaderVertexDebug::vertexEntryIndex() const
{
    // Bones 2 with vertexDebug 3 is entry 2 * 8 + 3 = 19, named "vs-vd-2-dLight". vertexDebug also
    // turns fastest in the enumeration, so a build fills entries 0 to 39 in order.
    const std::array<ShaderIndexDigit, 2> digits {{{setup_.bones, 5}, {setup_.vertexDebug, 8}}};
    return entryIndex(digits);
}

bool MultyShaderVertexDebug::nextVertexPermutation(bool restart, const ShaderProfileIndices&)
{
    const std::array<ShaderFlagDigit, 2> digits {{{&setup_.vertexDebug, 8}, {&setup_.bones, 5}}};
    const std::array<int32_t*, 2> reset {&setup_.bones, &setup_.vertexDebug};
    // Every combination is valid, so the restart need not test the first one.
    return nextValid(restart, false, digits, reset, [] { return true; });
}

bool MultyShaderVertexDebug::nextPixelPermutation(bool restart, const ShaderProfileIndices&)
{
    // One permutation: the restart yields it, the next step ends.
    return restart;
}

void MultyShaderVertexDebug::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    setup_.vertexShaderVersion(major, minor);
}

} // namespace kv
