/*
 * Describes the water programs by seven small integers in setup_ and turns that one state into
 * macros, names, table entries and the next combination to build. An enumeration call steps the
 * fields until valid accepts them; the macros, name and entry read afterwards then belong to that
 * combination. The normal-mapped set reuses the macros, the entries and the rule, but counts LMODE
 * in its vertex enumeration and asks for shader version 2.0 instead of 1.1.
 */
#include "render/resource/shader/MultyShaderWater20.h"

#include <array>

namespace kv {

void MultyShaderWater20::Setup::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    *major = 1;
    *minor = 1;
}

// Judges the combination now in setup_ without changing it. Fields it does not look at, namely
// bones, water and wave, can never make a combination invalid.
bool MultyShaderWater20::valid(const ShaderProfileIndices& profiles, bool needAmbientWithoutLight) const
{
    const Setup& s = setup_;
    // The enumerations count ambient with radix 6, but just these three values are accepted; the
    // others are stepped over.
    if (s.ambient != AMBIENT_NO && s.ambient != AMBIENT_BASE && s.ambient != AMBIENT_SKIN) {
        return false;
    }
    if (s.lmode > LMODE_ATTEN) {
        return false;
    }
    // Ambient and light may be combined in one program only when both profile indices are nonzero.
    // With vertex 0 and pixel 1, a lit program must have ambient 0.
    const bool bothProfiles = profiles.vertex != 0 && profiles.pixel != 0;
    if (!bothProfiles && s.ambient != 0 && s.light != 0) {
        return false;
    }
    // Without a light, attenuation mode and specular would have nothing to act on, so both must be
    // 0. This keeps unlit duplicates out of the tables.
    if (s.light == LIGHT_NONE && ((needAmbientWithoutLight && s.ambient == 0) || s.lmode != 0 || s.specular != 0)) {
        return false;
    }
    return true;
}

// All seven fields are written in both passes, also those the pass does not enumerate, so a value
// left over from other work would reach the program's macros.
void MultyShaderWater20::setupMacros(ShaderMacroList& macros, const ShaderMacroSettings& settings) const
{
    macros.setupGlobals(settings);
    macros.add("WATER", "%i", static_cast<int>(setup_.water));
    macros.add("BONES", "%i", static_cast<int>(setup_.bones));
    macros.add("AMBIENT", "%i", static_cast<int>(setup_.ambient));
    macros.add("LIGHT", "%i", static_cast<int>(setup_.light));
    macros.add("LMODE", "%i", static_cast<int>(setup_.lmode));
    macros.add("SPECULAR", "%i", static_cast<int>(setup_.specular));
    macros.add("WAVE", "%i", static_cast<int>(setup_.wave));
}

// LMODE is left out of this name, which fits nextVertexPermutation: it does not count LMODE
// either.
std::string MultyShaderWater20::vertexShaderName() const
{
    using namespace shader_suffix;
    const Setup& s = setup_;
    return joinName(vertexBaseName(), {water(s.water), bones(s.bones), ambient(s.ambient), light(s.light),
        specular(s.specular), wave(s.wave)});
}

// Bones and wave concern the vertex side only and are missing here. The base name is virtual, so
// the normal-mapped set gets its own names from this same code.
std::string MultyShaderWater20::pixelShaderName() const
{
    using namespace shader_suffix;
    const Setup& s = setup_;
    return joinName(pixelBaseName(),
        {water(s.water), ambient(s.ambient), light(s.light), specular(s.specular), lmode(s.lmode)});
}

int32_t MultyShaderWater20::vertexEntryIndex() const
{
    // The radices multiply to 6 * 5 * 3 * 2 * 3 * 3 = 1620, which is VERTEX_TABLE_SIZE; a changed
    // radix needs a changed table size.
    const Setup& s = setup_;
    const std::array<ShaderIndexDigit, 6> digits {
        {{s.ambient, 6}, {s.bones, 5}, {s.light, 3}, {s.specular, 2}, {s.water, 3}, {s.wave, 3}}};
    return entryIndex(digits);
}

int32_t MultyShaderWater20::pixelEntryIndex() const
{
    // Here 6 * 3 * 3 * 3 * 3 = 486, which is PIXEL_TABLE_SIZE. Specular has three values on the
    // pixel side but two on the vertex side.
    const Setup& s = setup_;
    const std::array<ShaderIndexDigit, 5> digits {
        {{s.ambient, 6}, {s.light, 3}, {s.lmode, 3}, {s.specular, 3}, {s.water, 3}}};
    return entryIndex(digits);
}

bool MultyShaderWater20::nextVertexPermutation(bool restart, const ShaderProfileIndices& profiles)
{
    Setup& s = setup_;
    const std::array<ShaderFlagDigit, 6> digits {
        {{&s.ambient, 6}, {&s.bones, 5}, {&s.light, 3}, {&s.specular, 2}, {&s.wave, 3}, {&s.water, 3}}};
    // The reset list also names lmode, which is no digit here: a value left by a pixel enumeration
    // would otherwise make valid reject every unlit combination.
    const std::array<int32_t*, 7> reset {&s.ambient, &s.bones, &s.light, &s.lmode, &s.specular, &s.water, &s.wave};
    return nextValid(restart, true, digits, reset, [this, &profiles] { return valid(profiles, true); });
}

bool MultyShaderWater20::nextPixelPermutation(bool restart, const ShaderProfileIndices& profiles)
{
    // The restart takes the all-zero combination untested: the bare river
    // program is built although the rule rejects it.
    Setup& s = setup_;
    const std::array<ShaderFlagDigit, 5> digits {
        {{&s.ambient, 6}, {&s.light, 3}, {&s.lmode, 3}, {&s.specular, 3}, {&s.water, 3}}};
    // Bones and wave are reset although they are not counted, so that values from the vertex pass
    // do not leak into the pixel macros.
    const std::array<int32_t*, 7> reset {&s.ambient, &s.bones, &s.light, &s.lmode, &s.specular, &s.water, &s.wave};
    return nextValid(restart, false, digits, reset, [this, &profiles] { return valid(profiles, true); });
}

void MultyShaderWater20::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    setup_.vertexShaderVersion(major, minor);
}

std::string MultyShaderWaterNorm20::vertexShaderName() const
{
    using namespace shader_suffix;
    const Setup& s = setup_;
    return joinName(vertexBaseName(), {water(s.water), bones(s.bones), ambient(s.ambient), light(s.light),
        specular(s.specular), lmode(s.lmode), wave(s.wave)});
}

bool MultyShaderWaterNorm20::nextVertexPermutation(bool restart, const ShaderProfileIndices& profiles)
{
    // LMODE takes part in the name but not in the entry: LMODE 0 and 1 are
    // two programs of one entry.
    Setup& s = setup_;
    // The seven digits give 1620 * 3 = 4860 combinations to try, three for each vertex entry,
    // before valid drops any.
    const std::array<ShaderFlagDigit, 7> digits {{{&s.ambient, 6}, {&s.bones, 5}, {&s.light, 3}, {&s.lmode, 3},
        {&s.specular, 2}, {&s.wave, 3}, {&s.water, 3}}};
    const std::array<int32_t*, 7> reset {&s.ambient, &s.bones, &s.light, &s.lmode, &s.specular, &s.water, &s.wave};
    // Passing false to valid admits a surface with neither light nor ambient, which the plain
    // water set refuses.
    return nextValid(restart, false, digits, reset, [this, &profiles] { return valid(profiles, false); });
}

bool MultyShaderWaterNorm20::nextPixelPermutation(bool restart, const ShaderProfileIndices& profiles)
{
    Setup& s = setup_;
    const std::array<ShaderFlagDigit, 5> digits {
        {{&s.ambient, 6}, {&s.light, 3}, {&s.lmode, 3}, {&s.specular, 3}, {&s.water, 3}}};
    const std::array<int32_t*, 7> reset {&s.ambient, &s.bones, &s.light, &s.lmode, &s.specular, &s.water, &s.wave};
    return nextValid(restart, false, digits, reset, [this, &profiles] { return valid(profiles, false); });
}

void MultyShaderWaterNorm20::vertexShaderVersion(int32_t* major, int32_t* minor) const
{
    *major = 2;
    *minor = 0;
}

} // namespace kv
