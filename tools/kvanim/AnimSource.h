// The text form of an animation for tools and tests:
//
//   # a comment
//   frames 10                   the frame count
//   loop                        the animation loops
//   bone bip01 head             a track (the rest of the line is its name);
//                               the key lines below it are its keys
//   move 0 0 1 0                frame x y z: a translation key
//   turn 0 0 1 0 90             frame, axis x y z, degrees: a rotation key
//   scale 0 1 1 1               frame x y z: a scale key
//   event 2 4 step left         from, to, text: an event of the .ani4 file
//   note 3 5 say hello          from, to, text: a line of the .events text
//
// A track's keys of one kind start at the frame of their first line and go
// on a frame a line; the track covers frames 0 to frames - 1. Tracks are
// written sorted by name.
//
// A tracker map instead holds one line per bone:
//
//   entry 1 0 0 0 0.5 bip01 head    weight[0..4], then the bone's name
//
// written sorted by name. Numbers are read in the C locale.
#pragma once

#include "kvanim/AnimFileWriter.h"

#include <string>

namespace kv {

struct AnimSourceResult {
    AnimFileImage animation;
    // The .events text; empty without notes.
    std::string events;
    // "line N: what is wrong" when the text could not be read.
    std::string error;
};

AnimSourceResult parseAnimSource(const std::string& text);

struct AnimMapSourceResult {
    AnimMapImage map;
    std::string error;
};

AnimMapSourceResult parseAnimMapSource(const std::string& text);

} // namespace kv
