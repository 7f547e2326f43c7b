// The text form of an animation rules map (.adb) for tools and tests:
//
//   # a comment
//   name keeper                  the map's name (1 to 127 characters)
//   rule stance                  a rule in the list of a kind (stance,
//                                movement, direction, action, look)
//   stance stand stand_item      the values it allows of a kind, by name;
//   movement *                   "*" allows all; a kind without a line
//                                allows all its values
//   sequence idle end            the sequence's marks (idle, end)
//   item walk length 0.96 blend 0.3 play 2
//                                an item: the animation, then optional
//                                length <s> (one pass), blend <s>, start <s>,
//                                play <n> (passes; "seconds" makes it
//                                seconds), speed <x>, weight <w>, and the
//                                marks loop, random, reverse, teleport
//
// Numbers are read in the C locale. Defaults: length 0, blend 1, start 0,
// play 1 pass, speed 1, weight 1.
#pragma once

#include "kvanim/AnimRulesWriter.h"

#include <string>

namespace kv {

struct AnimRulesSourceResult {
    AnimRulesImage rules;
    // "line N: what is wrong" when the text could not be read.
    std::string error;
};

AnimRulesSourceResult parseAnimRulesSource(const std::string& text);

} // namespace kv
