/*
 * Turns weather and time-of-day numbers into names: an empty string from the sky lookup means no
 * name, and the lookup is repeated with weather 0 or time of day 1.
 */
#include "scene/SceneWeatherNames.h"

#include "core/resource/kinds/SkySource.h"

namespace kv {

namespace {

constexpr int32_t FALLBACK_WEATHER = 0;
constexpr int32_t FALLBACK_TIME_OF_DAY = 1;

} // namespace

const char* sceneWeatherName(int32_t weather)
{
    const char* name = skyWeatherName(weather);
    return *name ? name : skyWeatherName(FALLBACK_WEATHER);
}

const char* sceneTimeOfDayName(int32_t timeOfDay)
{
    const char* name = skyTimeOfDayName(timeOfDay);
    return *name ? name : skyTimeOfDayName(FALLBACK_TIME_OF_DAY);
}

} // namespace kv
