// The text source of a light set: sections "exterior", "interior" and
// "shadow" with their keys, searched in the lower-cased text. Each field is
// found as the first occurrence of its section word, then the first
// occurrence of its key after it, and read from just after the key; a field
// whose section or key is missing keeps the value of a new record.
//
//   exterior
//     ambient = 128, 64 32
//     diffuse 255 255 230
//   shadow
//     density 12
//     color 20 20 40
//
// Colours are three numbers 0..255, each divided by 255; the shadow's power,
// density, length and soft are one number as written. A number collects
// digits, "." and "," (a decimal point) up to a blank or a line end and
// skips every other character, signs included; the engine's number parser
// reads it the same way in every process locale.
#pragma once

#include "core/resource/kinds/LightSet.h"

#include <string_view>

namespace kv {

// The light set of that name that the source describes.
LightSet parseLightSetSource(std::string_view text, std::string_view name);

} // namespace kv
