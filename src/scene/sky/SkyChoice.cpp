/*
 * Decides what the sky consists of, from the weather and from which of its three layers are bright
 * enough to see. skyLayersVisible comes first; its result and the weather go to one chooser for
 * the shader path or to another for the fixed path. Both choosers switch over the same skyCaseOf,
 * which keeps the two paths showing the same layers, so a new case needs a branch in each. Nothing
 * is stored between calls.
 */
#include "scene/sky/SkyChoice.h"

namespace kv {
namespace {

bool skyChannelsVisible(const std::array<float, 3>& colour)
{
    // One channel at the level is enough: a pure dark blue counts as soon as its blue reaches it.
    return colour[0] >= SKY_VISIBLE_LEVEL || colour[1] >= SKY_VISIBLE_LEVEL || colour[2] >= SKY_VISIBLE_LEVEL;
}

bool cloudyWeather(int32_t weather)
{
    return weather == SKY_CLOUDS || weather == SKY_FOG;
}

// The drawings the layer tests lead to, shared by both paths.
enum class SkyCase { SKY, STARS, SKY_AND_STARS, SKY_CLOUDS, STARS_CLOUDS, ALL_CLOUDS, RAIN };

// Rain wins over all layer tests. Outside cloudy weather the clouds are not looked at, and without
// stars the answer is SKY even if the sky colour is too dark to count.
SkyCase skyCaseOf(int32_t weather, const SkyLayersVisible& v)
{
    if (weather == SKY_RAIN)
        return SkyCase::RAIN;
    if (!cloudyWeather(weather)) {
        if (!v.stars)
            return SkyCase::SKY;
        return v.sky ? SkyCase::SKY_AND_STARS : SkyCase::STARS;
    }
    if (!v.stars && !v.clouds)
        return SkyCase::SKY;
    if (v.stars && !v.sky && !v.clouds)
        return SkyCase::STARS;
    if (v.clouds && v.sky && !v.stars)
        return SkyCase::SKY_CLOUDS;
    if (v.clouds && v.stars && !v.sky)
        return SkyCase::STARS_CLOUDS;
    // What is left in cloudy weather: all three layers visible, clouds alone, or sky and stars
    // without clouds. All of these draw the three layers together.
    return SkyCase::ALL_CLOUDS;
}

} // namespace

SkyLayersVisible skyLayersVisible(const SkyRecord& record)
{
    // The values are given by position, stars before sky before clouds, so they must keep the
    // order of the fields in SkyLayersVisible.
    return {skyChannelsVisible(record.starsColor), skyChannelsVisible(record.skyColor),
        skyChannelsVisible(record.cloudsColor)};
}

SkyLayer skyCloudsLayer(int32_t weather)
{
    return weather == SKY_FOG ? SKY_LAYER_FOG : SKY_LAYER_CLOUDS;
}

SkyShaderChoice skyShaderChoice(int32_t weather, const SkyLayersVisible& visible)
{
    using T = SkyTransform;
    using C = SkyColour;
    const SkyLayer clouds = skyCloudsLayer(weather);
    SkyShaderChoice choice;
    switch (skyCaseOf(weather, visible)) {
    case SkyCase::SKY:
        // Plain sky changes nothing and relies on the defaults of SkyShaderChoice.
        break;
    case SkyCase::STARS:
        choice.pixelProgram = SKY_PIXEL_A1;
        choice.transforms = {T::STARS, T::NONE, T::NONE};
        choice.colours = {C::STARS, C::NONE, C::NONE};
        break;
    case SkyCase::SKY_AND_STARS:
        choice.vertexProgram = SKY_VERTEX_TWO_LAYERS;
        choice.pixelProgram = SKY_PIXEL_RGB1_ADD_A2;
        // The main layer serves as second texture too, because the stars are in its alpha.
        choice.secondTexture = SKY_LAYER_MAIN;
        choice.transforms = {T::SKY, T::STARS, T::NONE};
        choice.colours = {C::SKY, C::STARS, C::NONE};
        break;
    case SkyCase::SKY_CLOUDS:
        choice.vertexProgram = SKY_VERTEX_TWO_LAYERS;
        choice.pixelProgram = SKY_PIXEL_RGB1_LERP_RGB2;
        choice.secondTexture = clouds;
        choice.transforms = {T::SKY, T::CLOUDS, T::NONE};
        choice.colours = {C::SKY, C::CLOUDS, C::NONE};
        break;
    case SkyCase::STARS_CLOUDS:
        choice.vertexProgram = SKY_VERTEX_TWO_LAYERS;
        choice.pixelProgram = SKY_PIXEL_A1_LERP_RGB2;
        choice.secondTexture = clouds;
        choice.transforms = {T::STARS, T::CLOUDS, T::NONE};
        choice.colours = {C::STARS, C::CLOUDS, C::NONE};
        break;
    case SkyCase::ALL_CLOUDS:
        choice.vertexProgram = SKY_VERTEX_THREE_LAYERS;
        choice.pixelProgram = SKY_PIXEL_RGB1_ADD_A2_LERP_RGB3;
        choice.secondTexture = clouds;
        choice.transforms = {T::SKY, T::STARS, T::CLOUDS};
        choice.colours = {C::SKY, C::STARS, C::CLOUDS};
        break;
    // Keeps the default programs and swaps the picture: the rain layer drifts with the cloud
    // offset and takes the clouds' tint.
    case SkyCase::RAIN:
        choice.firstTexture = SKY_LAYER_RAIN;
        choice.transforms = {T::SKY_DRIFTING, T::NONE, T::NONE};
        choice.colours = {C::CLOUDS, C::NONE, C::NONE};
        break;
    }
    return choice;
}

// The first pass is the opaque ground and the second is either clouds or NONE. Sky and stars share
// one pass, so two are enough even for all three layers.
std::array<SkyFixedPass, 2> skyFixedPasses(int32_t weather, const SkyLayersVisible& visible)
{
    using P = SkyFixedPass;
    switch (skyCaseOf(weather, visible)) {
    case SkyCase::SKY:
        return {P::SKY, P::NONE};
    case SkyCase::STARS:
        return {P::STARS, P::NONE};
    case SkyCase::SKY_AND_STARS:
        return {P::SKY_AND_STARS, P::NONE};
    case SkyCase::SKY_CLOUDS:
        return {P::SKY, P::CLOUDS};
    case SkyCase::STARS_CLOUDS:
        return {P::STARS, P::CLOUDS};
    case SkyCase::ALL_CLOUDS:
        return {P::SKY_AND_STARS, P::CLOUDS};
    case SkyCase::RAIN:
        return {P::RAIN, P::NONE};
    }
    // Every case above returns, so this is reached only by a value outside the enumeration.
    return {P::NONE, P::NONE};
}

} // namespace kv
