// The names of a scene's weather and time of day in the script variables
// that describe its ambience and lightmaps ("clear", "clouds", "rain", "fog";
// "morning", "day", "evening", "nighttime"). A value outside the names takes
// the name of clear weather or of day, as a game without a scene does.
#pragma once

#include <cstdint>

namespace kv {

const char* sceneWeatherName(int32_t weather);
const char* sceneTimeOfDayName(int32_t timeOfDay);

} // namespace kv
