// One background character a random-character group may draw: the model data
// it is made of, its body and face animations, its texture set (negative:
// any), and the weight the chooser gives it. The candidates of a query live
// in one list the randomizer reuses, so a returned candidate is valid only
// until the next query.
#pragma once

#include <string>

namespace kv {

struct NpcCandidate {
    // 50 units squared: a candidate with no copy of itself nearby.
    static constexpr float FAR_DISTANCE2 = 2500.0f;

    std::string modelName;
    std::string animation;
    std::string faceAnimation;
    float texture = 0.0f;
    // The frequency, then the weight, then the running sum.
    float weight = 0.0f;
    float distance2 = FAR_DISTANCE2;
};

} // namespace kv
