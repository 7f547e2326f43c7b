/*
 * Looks up the wave settings of one object in the global script variables and turns them into wave
 * records. Each of the fifteen variables is a group with one child per object, and the children
 * are parallel: the position found by name in the wave1_x group selects the value in the other
 * groups. The values are gathered in a local array first and copied to the caller's waves only
 * once the whole set has been read.
 */
#include "render/resource/material/MaterialWaves.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"

#include <string>

namespace kv {

namespace {

// The fifteen variables, in the order they are read.
constexpr std::array<const char*, 15> WAVE_FIELDS {"offset_x", "offset_y", "offset_z", "wave1_x", "wave1_y",
    "wave1_z", "wave1_scale", "wave1_freq", "wave1_amp", "wave2_x", "wave2_y", "wave2_z", "wave2_scale",
    "wave2_freq", "wave2_amp"};
// Positions in WAVE_FIELDS: three offsets come first, then six values per wave, so the second wave
// starts at 3 + 6 = 9. Reordering the names means changing these and setWave.
constexpr size_t FIELD_WAVE1 = 3;
constexpr size_t FIELD_WAVE2 = 9;
// Object names are compared up to this many characters.
constexpr size_t CHILD_NAME_LIMIT = 511;
// A direction whose squared length is at most this defines no wave.
constexpr float PRESENT_LENGTH_SQUARED = 0.1f;

// Material "sea" with field "wave1_x" gives "materials.mat_sea.wave.wave1_x".
std::string wavePath(std::string_view materialName, const char* field)
{
    return "materials.mat_" + std::string(materialName) + ".wave." + field;
}

void reportMissing(const std::string& path)
{
    logger().error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
}

// A child named key alone matches any sub-key; key:sub matches only that sub-key.
bool childMatches(std::string_view name, std::string_view key, std::string_view subkey)
{
    // Only the child's name is cut, so a longer key can't match. The child "boat:left" matches key
    // "boat" with sub-key "left", but not "boat" with an empty sub-key.
    name = name.substr(0, CHILD_NAME_LIMIT);
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return name == key;
    return name.substr(0, colon) == key && !subkey.empty() && name.substr(colon + 1) == subkey;
}

float squaredLength(const float* values)
{
    return values[0] * values[0] + values[1] * values[1] + values[2] * values[2];
}

void setWave(MaterialWave& wave, const float* values)
{
    // values: x, y, z, scale, frequency, amplitude
    wave.direction = {values[0], values[1], values[2]};
    // The scripts have no power variable, so a wave read from them has power 0.
    wave.power = 0.0f;
    wave.frequency = values[4];
    wave.amplitude = values[5];
    wave.scale = values[3];
}

} // namespace

bool readScriptWave(MaterialWaves& waves, std::string_view key, std::string_view subkey,
    std::string_view materialName)
{
    const std::string groupPath = wavePath(materialName, "wave1_x");
    VariablesCore* core = variablesCore();
    const ScriptVariable* root = core ? core->globals().root() : nullptr;
    if (!root) {
        reportMissing(groupPath);
        return false;
    }
    const ScriptVariable* group = root->find(groupPath);
    // A material without a wave group returns silently, while missing globals are logged above.
    if (!group)
        return false;
    // The first match wins: if "boat" comes before "boat:left", it is taken for sub-key "left"
    // too.
    int32_t match = -1;
    for (int32_t i = 0; i < group->childCount() && match < 0; ++i)
        if (childMatches(group->childAt(i)->name(), key, subkey))
            match = i;
    if (match < 0)
        return false;

    std::array<float, WAVE_FIELDS.size()> values {};
    for (size_t field = 0; field < WAVE_FIELDS.size(); ++field) {
        const std::string path = wavePath(materialName, WAVE_FIELDS[field]);
        const ScriptVariable* variable = root->find(path);
        const ScriptVariable* element = variable ? variable->childAt(match) : nullptr;
        // A group with no child at the matched position ends the read, with the caller's waves
        // still unchanged.
        if (!element) {
            reportMissing(path);
            return false;
        }
        values[field] = element->asNumber();
    }

    waves.count = 0;
    // A direction of (0.3, 0, 0) has squared length 0.09 and is absent; (0.4, 0, 0) has 0.16 and
    // counts. Without the first wave, the offset and the second wave are not looked at either.
    if (squaredLength(&values[FIELD_WAVE1]) > PRESENT_LENGTH_SQUARED) {
        waves.count = 1;
        waves.offset = {values[0], values[1], values[2]};
        setWave(waves.waves[0], &values[FIELD_WAVE1]);
        if (squaredLength(&values[FIELD_WAVE2]) > PRESENT_LENGTH_SQUARED) {
            waves.count = 2;
            setWave(waves.waves[1], &values[FIELD_WAVE2]);
        }
    }
    return true;
}

} // namespace kv
