// Draws the background characters of a scene. A Model pose whose model name
// is '$' and a group name gets a character from the table
// "npcrandomization.<scene>.<group>.<time of day>" of the global script
// variables: a 2D array whose columns "anim" (element name: the model data,
// value: the body animation), "texture", "face-anim" and "frequency" describe
// one candidate per element. The draw is weighted by frequency and by how far
// away a copy of the same character already stands, so crowds stay varied.
//
// The candidates of a query live in one list each query empties and refills:
// a returned candidate is valid until the next query. The tables are script
// data: any column may be short or of any type.
#pragma once

#include "scene/npc/NpcCandidate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class NpcRandomizerHost;
class ScriptVariable;
struct PoseMatrix;

class NpcRandomizer {
public:
    // The time-of-day names of the tables, by the sky's light mode 0..3.
    static constexpr const char* TIME_OF_DAY[4] = {"morning", "day", "evening", "nighttime"};
    // Texts of a candidate keep at most this many characters.
    static constexpr size_t MAX_TEXT = 127;

    explicit NpcRandomizer(NpcRandomizerHost& host) : host_(host) {}

    // A candidate for a new character of `group` standing at `pose`: every
    // candidate weighs its frequency (at least 1) times the squared distance
    // to the nearest random character of the same model data and texture set
    // (50 units squared when none is nearer). Null when the table is missing,
    // malformed (logged) or empty.
    NpcCandidate* chooseNpcRandomization(const std::string& group, const PoseMatrix& pose);
    // A candidate of `group` made of `modelName` with the texture set (or
    // any, for a negative table entry, then stored as 0), drawn evenly; with
    // `firstOnly` the first such. Null when none matches or the table is
    // missing or malformed (logged).
    NpcCandidate* pickNpcRandomization(const std::string& group, const std::string& modelName, int32_t textureSet,
        bool firstOnly);
    // Appends "$" and the name of each group of the current scene's table.
    void collectNpcRandomizationGroups(std::vector<std::string>& out);

    // The list of the last query.
    const std::vector<NpcCandidate>& candidates() const { return candidates_; }

private:
    // The table of a group for the current scene and time of day; null
    // (logged, except for a path that is not there) when there is none.
    const ScriptVariable* findTable(const std::string& group, std::string& path);
    // The column of that name, or null after logging that it is missing.
    const ScriptVariable* column(const ScriptVariable& table, const char* name, const std::string& path,
        const std::string& group) const;
    NpcCandidate* randomCandidate();

    NpcRandomizerHost& host_;
    std::vector<NpcCandidate> candidates_;
};

} // namespace kv
