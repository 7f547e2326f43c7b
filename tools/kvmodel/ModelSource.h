// The text form of a model for tools and tests: a few primitive shapes
// (box, cylinder, plane, disc, a skinned limb chain) put on elements, with
// the property, lights, particles and action zones of the model.
//
//   # a comment
//   position 0 0 0                    the model's source position
//   texture-set 1
//   lightset day lamp_day             morning, day, evening or nighttime
//   rule idle stand 1.0 [flags]       a rule's animation (rules gather by id)
//   element body [casts] [receives] [model-receives] [bump]
//                                     bump: the levels carry binormals
//   colours FFFFFFFF FF8A5A2C         vertex colours of the levels made
//                                     after the line, vertex i taking
//                                     colour i modulo their count
//   lod 0 box 1 2 1                   sizes x y z
//   lod 1 cylinder 0.5 2 8            radius, height, segments
//   lod 2 plane 4 4                   width (x), depth (z)
//   lod 2 disc 0.3 6                  radius, segments: a fan upright in
//                                     x and y facing +z, its centre first,
//                                     then its rim from the top through +x
//   lod 0 box 1 1 1 at 0 2 0          a rigid shape moved to x y z
//   lod 0 limb 20 0.1                 bones, length of each (a chain up y)
//   material kind 27 texture sea_water weight 0.8 light-class 0
//            environment 0.1 0.25 0.35 specular 0 0 0 gloss 16
//            draw-kind 0
//                                     the element's parts: material kind,
//                                     diffuse texture, weight value (0 keeps
//                                     a part out of drawing and instancing),
//                                     light class, environment and specular
//                                     colours, gloss, how its faces draw (0
//                                     the front ones alone, 1 both, the
//                                     default, 2 both in two passes); any of
//                                     them
//   baked 10 25                       the last level's baked frames and speed
//   extra 1 2 3                       the element's three extra words
//   bone top 0 0.7 0                  a bone that skins nothing at x y z
//                                     (model space) on the element's rigid
//                                     levels: a place to hang objects from
//   light lamp 0 2 0 5 [bone]         a point light: id, position, radius,
//                                     the bone it hangs on
//   particle flame fire_small root 0 1 0 0.1 0.1 0.1
//   zone open root 0 1 0 0.5 0.5 0.5  name, bone, position, size
//
// Limb bones are named "root", "root_b01", ... so that the name-sorted list
// keeps the chain's order; a limb's parts declare its bone count. Numbers are read in the C locale.
#pragma once

#include "model/data/KvModelDefault.h"

#include <memory>
#include <string>

namespace kv {

struct ModelSourceResult {
    std::unique_ptr<KvModelDefault> model;
    // "line N: what is wrong" when there is no model.
    std::string error;
};

ModelSourceResult parseModelSource(const std::string& text);

} // namespace kv
