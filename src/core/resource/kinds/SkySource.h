// The text source of sky data, read as lower-case text: a section per time of
// day marked by its name in square brackets ("[morning]", "[day]",
// "[evening]", "[nighttime]"), inside it a part per weather marked by its
// name in parentheses ("(clear)", "(clouds)", "(rain)", "(fog)"), inside that
// the keys:
//
//   [evening]
//   (clear)
//   skycolor 102 76 76
//   fogtime 100, 1500
//   depth 0, -0.2, 4, 5, 0.5
//
// "skycolor", "horizontcolor", "cloudscolor", "starscolor": three numbers
// 0..255, each divided by 255; "cloudsspeed", "skyfog": one number;
// "fogtime" two, "depth" five (near base, near scale, far base, far scale,
// amount) and "bloom" three numbers separated by ",". Each record starts from
// its time of day's defaults. A key is found as the first occurrence after
// the first weather marker after the first time-of-day marker, so a part
// that is missing takes the keys of the next part of that weather. Numbers
// are read with "." as the decimal point whatever the process locale.
#pragma once

#include "core/resource/kinds/KvSkyDataInstance.h"

#include <string_view>

namespace kv {

// The names used in sources and messages.
const char* skyTimeOfDayName(int32_t timeOfDay);
const char* skyWeatherName(int32_t weather);

// The records that the importer starts from: every weather of a time of day
// with that time of day's defaults.
KvSkyDataInstance defaultSkyData();

// Reads the source into `sky`, which starts from defaultSkyData(). A value
// list short of a "," is reported for each value it lacks ("Sky [%s]:
// Expected %i arg for [%s] (%s:%s)", with `sourceName`), and the values it
// lacks are not stored.
void parseSkySource(std::string_view text, std::string_view sourceName, KvSkyDataInstance& sky);

} // namespace kv
