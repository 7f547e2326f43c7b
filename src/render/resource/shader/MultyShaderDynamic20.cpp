/*
 * Enumerates, names and indexes the permutations of the surface shader set, all from the twelve
 * flags in setup_. During a build the next...Permutation() methods write a valid combination into
 * setup_, and the name and entry index are then read back from it. At draw time the same index
 * methods map the flags the caller has set to a program. The radices in an enumeration must
 * therefore agree with those in the matching index, and the index radices with the table sizes in
 * the header.
 */
#include "render/resource/shader/MultyShaderDynamic20.h"

#include <algorithm>
#include <array>

namespace kv {

void MultyShaderDynamic20::Setup::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    *major = parallax > 1 ? 3 : 2;
    *minor = 0;
}

void MultyShaderDynamic20::Setup::pixelShaderVersion(int32_t* major, int32_t* minor) const
{
    // Goes through the virtual vertex version, so a Setup that overrides that one changes both
    // kinds together.
    vertexShaderVersion(major, minor);
}

// Bones and wave are not read here, so each valid combination of the other flags is built for all
// 5 bone counts and 3 waves in the vertex pass. The checks build on each other: later ones rely on
// what earlier ones have ruled out.
bool MultyShaderDynamic20::Setup::valid() const
{
    if (ambient == AMBIENT_TILE && terrain != 0) {
        return false;
    }
    if (parallax > PARALLAX_YES) {
        return false; // occlusion and relief parallax are never built
    }
    // A depth permutation keeps only the choice between ambient 0 and 1; bones and wave stay free.
    if (depth == DEPTH_YES
        && (ambient > AMBIENT_BASE || parallax != 0 || normalmap != 0 || terrain != 0 || envmap != 0 || specular != 0
            || lmode != 0 || lmask != 0 || light != 0)) {
        return false;
    }
    if (parallax == PARALLAX_YES && (envmap != 0 || (terrain != 0 && ambient > 0 && light != 0))) {
        return false;
    }
    // An environment map excludes light masks and the attenuation map, light on terrain, and
    // specular on terrain 2.
    if (envmap != 0
        && (lmask != 0 || lmode == LMODE_ATTENMAP || (light != 0 && terrain != 0) || (specular != 0 && terrain == 2))) {
        return false;
    }
    if (light == LIGHT_NONE && (lmask != 0 || lmode != 0)) {
        return false;
    }
    if (ambient == AMBIENT_SKIN) {
        return false;
    }
    // Without a light or an environment map, a normal map is allowed only with AMBIENT_LM.
    if (normalmap != 0 && envmap == 0 && light == 0 && ambient != AMBIENT_LM) {
        return false;
    }
    if (ambient == AMBIENT_UNIT) {
        return false;
    }
    if (terrain != 0 && (lmask != 0 || lmode == LMODE_ATTENMAP)) {
        return false;
    }
    if (light != 0) {
        return true;
    }
    // Only unlit combinations get here, and lmask and lmode are already known to be 0, so specular
    // decides: it needs AMBIENT_LM.
    return lmask == 0 && lmode == 0 && (specular == 0 || ambient == AMBIENT_LM);
}

void MultyShaderDynamic20::setupMacros(ShaderMacroList& macros, const ShaderMacroSettings& settings) const
{
    macros.setupGlobals(settings);
    macros.add("BONES", "%i", static_cast<int>(setup_.bones));
    macros.add("LIGHT", "%i", static_cast<int>(setup_.light));
    macros.add("ENVMAP", "%i", static_cast<int>(setup_.envmap));
    macros.add("LMASK", "%i", static_cast<int>(setup_.lmask));
    macros.add("LMODE", "%i", static_cast<int>(setup_.lmode));
    macros.add("AMBIENT", "%i", static_cast<int>(setup_.ambient));
    macros.add("SPECULAR", "%i", static_cast<int>(setup_.specular));
    macros.add("PARALLAX", "%i", static_cast<int>(setup_.parallax));
    macros.add("NORMALMAP", "%i", static_cast<int>(setup_.normalmap));
    macros.add("TERRAIN", "%i", static_cast<int>(setup_.terrain));
    macros.add("DEPTH", "%i", static_cast<int>(setup_.depth));
    macros.add("WAVE", "%i", static_cast<int>(setup_.wave));
}

std::string MultyShaderDynamic20::vertexShaderName() const
{
    using namespace shader_suffix;
    const Setup& s = setup_;
    // The order of the suffixes is part of the key. Light 1, ambient 1 and normalmap 1 with the
    // rest at 0 give "vs-dyn20-+P[B]N"; the pixel name, which leaves out bones and wave, is
    // "ps-dyn20+P[B]N".
    return joinName("vs-dyn20", {bones(s.bones), terrain(s.terrain), envmap(s.envmap), light(s.light),
        lmask(s.lmask), ambient(s.ambient), specular(s.specular), normalmap(s.normalmap), parallax(s.parallax),
        lmode(s.lmode), depth(s.depth), wave(s.wave)});
}

std::string MultyShaderDynamic20::pixelShaderName() const
{
    using namespace shader_suffix;
    const Setup& s = setup_;
    return joinName("ps-dyn20", {terrain(s.terrain), envmap(s.envmap), light(s.light), lmask(s.lmask),
        ambient(s.ambient), specular(s.specular), normalmap(s.normalmap), parallax(s.parallax), lmode(s.lmode),
        depth(s.depth)});
}

int32_t MultyShaderDynamic20::vertexEntryIndex() const
{
    // The vertex programs do not tell the environment masks nor the
    // specular maps apart: those differ in the pixel program only.
    const Setup& s = setup_;
    // The radices multiply to VERTEX_TABLE_SIZE, so changing one moves the entries and the size
    // together. Wave weighs 1 and light 1728, so light 1 with wave 2 and the rest at 0 is entry
    // 1730. Specular 2 is folded onto 1 and finds the program built for 1.
    const std::array<ShaderIndexDigit, 12> digits {{{s.bones, 5}, {s.depth, 2}, {s.terrain, 3},
        {std::min(s.envmap, 4), 5}, {s.light, 3}, {s.lmask, 2}, {s.ambient, 6}, {std::min(s.specular, 1), 2},
        {s.normalmap, 2}, {s.parallax, 4}, {s.lmode, 3}, {s.wave, 3}}};
    return entryIndex(digits);
}

int32_t MultyShaderDynamic20::pixelEntryIndex() const
{
    const Setup& s = setup_;
    const std::array<ShaderIndexDigit, 10> digits {{{s.depth, 2}, {s.terrain, 3}, {s.envmap, 5}, {s.light, 3},
        {s.lmask, 2}, {s.ambient, 6}, {s.specular, 3}, {s.normalmap, 2}, {s.parallax, 4}, {s.lmode, 3}}};
    return entryIndex(digits);
}

bool MultyShaderDynamic20::nextVertexPermutation(bool restart, const ShaderProfileIndices&)
{
    Setup& s = setup_;
    // The counting order differs from the digit order of the index, which is harmless because the
    // index is computed from the values. Specular runs over 2 values, as in the vertex index, so
    // no entry is built twice.
    const std::array<ShaderFlagDigit, 12> digits {{{&s.normalmap, 2}, {&s.wave, 3}, {&s.lmode, 3}, {&s.ambient, 6},
        {&s.envmap, 5}, {&s.light, 3}, {&s.lmask, 2}, {&s.specular, 2}, {&s.depth, 2}, {&s.bones, 5},
        {&s.terrain, 3}, {&s.parallax, 4}}};
    const std::array<int32_t*, 12> reset {&s.depth, &s.parallax, &s.bones, &s.terrain, &s.normalmap, &s.envmap,
        &s.ambient, &s.light, &s.lmask, &s.lmode, &s.specular, &s.wave};
    return nextValid(restart, true, digits, reset, [&s] { return s.valid(); });
}

bool MultyShaderDynamic20::nextPixelPermutation(bool restart, const ShaderProfileIndices&)
{
    Setup& s = setup_;
    const std::array<ShaderFlagDigit, 10> digits {{{&s.depth, 2}, {&s.parallax, 4}, {&s.terrain, 3},
        {&s.normalmap, 2}, {&s.envmap, 5}, {&s.ambient, 6}, {&s.light, 3}, {&s.lmask, 2}, {&s.lmode, 3},
        {&s.specular, 3}}};
    // Wave is reset but not counted, so it stays 0 throughout the pixel pass. Bones is neither
    // reset nor counted; the validity rule, the pixel name and the pixel index do not read it.
    const std::array<int32_t*, 11> reset {&s.depth, &s.parallax, &s.terrain, &s.normalmap, &s.envmap, &s.ambient,
        &s.light, &s.lmask, &s.lmode, &s.specular, &s.wave};
    return nextValid(restart, true, digits, reset, [&s] { return s.valid(); });
}

void MultyShaderDynamic20::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    setup_.vertexShaderVersion(major, minor);
}

void MultyShaderDynamic20::pixelShaderVersion(int32_t* major, int32_t* minor) const
{
    setup_.pixelShaderVersion(major, minor);
}

} // namespace kv
