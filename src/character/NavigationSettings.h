// The process-wide navigation settings read once at start-up: the teleport
// point ranges (section "companion") and the path-following values (section
// "pathfind") with the smoothing weights derived from them.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class IniConfig;

struct NavigationSettings {
    // companion: a point farther than deadTeleportLimit from the main
    // character goes; one farther than timeDeadTeleportLimit stays only
    // while younger than timeDeadTeleportValue seconds; usable points lie
    // within closestTeleportLimit .. nearTeleportRange.
    float deadTeleportLimit = 25.0f;
    float timeDeadTeleportLimit = 15.0f;
    float closestTeleportLimit = 2.0f;
    float nearTeleportRange = 10.0f;
    float timeDeadTeleportValue = 30.0f;

    // pathfind: smoothed points per cell length, and the look-ahead lengths
    // counted in cells of `details` points each.
    int32_t details = 5;
    float weightCoeff = 0.9f;
    int32_t weightLength = 1;
    int32_t lockLookup = 2;
    int32_t eyeLookup = 4;
    int32_t headLookup = 15;
    int32_t obstaclesLookup = 3;
    bool pathfindDisabled = false;

    // weightLength * details weights: 1, weightCoeff, weightCoeff^2, ...
    std::vector<float> weights {1.0f, 0.9f, 0.81f, 0.729f, 0.6561f};

    // Rebuilds the weight table from the values above. A count or length
    // of 0 or less would divide by zero and leave no weights, so both are
    // taken as 1.
    void rebuildWeights();
};

// The one set every teleport list and path object reads.
NavigationSettings& navigationSettings();

// Reads the "companion" keys; an absent key keeps its default.
void readTeleportSettings(IniConfig& settings);
// Reads the "pathfind" keys and rebuilds the weight table.
void readPathFindSettings(IniConfig& settings);

} // namespace kv
