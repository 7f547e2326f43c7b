/*
 * Picks a background character's model data, animations and texture set from script tables. Both
 * draws find the table for the current scene, group and time of day, then turn its columns,
 * matched by element index, into entries of candidates_. One draw keeps the entries that fit a
 * given model and texture set and takes one of them evenly. The other keeps every entry, lowers
 * the weight of those with a close copy in the scene and draws by weight.
 */
#include "scene/npc/NpcRandomizer.h"

#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/util/Random.h"
#include "core/variables/ScriptVariable.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "scene/npc/NpcRandomizerHost.h"

#include <algorithm>

namespace kv {
namespace {

// The element of a column that describes candidate `index`; null past the
// column's end (the candidate keeps its defaults).
const ScriptVariable* npcElement(const ScriptVariable* column, int32_t index)
{
    return column ? column->childAt(index) : nullptr;
}

// An element's text; an element without a value (an array) gives none.
std::string npcElementText(const ScriptVariable* element)
{
    if (!element || !hasVariableValue(element->type()))
        return {};
    return element->asText().substr(0, NpcRandomizer::MAX_TEXT);
}

// A missing element counts as 0: a short texture column gives texture 0, and a short frequency
// column gives 0, which chooseNpcRandomization raises to 1.
float npcElementNumber(const ScriptVariable* element)
{
    return element ? element->asNumber() : 0.0f;
}

std::string npcElementName(const ScriptVariable* element)
{
    return element ? element->name().substr(0, NpcRandomizer::MAX_TEXT) : std::string();
}

} // namespace

// Sets path before any lookup, so the callers can name the table in their own column errors.
// Without a scene, or with a sky mode outside 0 to 3, the time of day is "day"; mode 2 gives a
// path ending in ".evening".
const ScriptVariable* NpcRandomizer::findTable(const std::string& group, std::string& path)
{
    Scene* const scene = host_.currentScene();
    const char* timeOfDay = TIME_OF_DAY[1];
    if (scene) {
        const int32_t mode = scene->sky().timeOfDay;
        if (mode >= 0 && mode < 4)
            timeOfDay = TIME_OF_DAY[mode];
    }
    path = "npcrandomization." + (scene ? scene->name() : std::string()) + "." + group + "." + timeOfDay;
    const ScriptVariable* const root = host_.globalVariables();
    if (!root) {
        logger().error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
        return nullptr;
    }
    const ScriptVariable* const table = root->find(path);
    if (!table)
        return nullptr;
    if (table->type() != VARIABLE_2D_ARRAY) {
        logger().error("Expected NPC randomization array at [%s] for group [%s]", path.c_str(), group.c_str());
        return nullptr;
    }
    return table;
}

const ScriptVariable* NpcRandomizer::column(const ScriptVariable& table, const char* name, const std::string& path,
    const std::string& group) const
{
    for (int32_t i = 0; i < table.childCount(); ++i) {
        const ScriptVariable* const cell = table.childAt(i);
        if (cell->name() == name)
            return cell;
    }
    logger().error("Expected NPC randomization field [%s] at [%s] for group [%s]", name, path.c_str(), group.c_str());
    return nullptr;
}

// Needs a non-empty list, since the remainder by a size of 0 is undefined. The cast to unsigned
// comes first, so a negative random number still gives an index inside the list.
NpcCandidate* NpcRandomizer::randomCandidate()
{
    return &candidates_[static_cast<size_t>(randomInt()) % candidates_.size()];
}

NpcCandidate* NpcRandomizer::pickNpcRandomization(const std::string& group, const std::string& modelName,
    int32_t textureSet, bool firstOnly)
{
    std::string path;
    const ScriptVariable* const table = findTable(group, path);
    if (!table)
        return nullptr;
    candidates_.clear();
    // The first column, whatever its name, sets the number of candidates. With 3 elements there
    // and 2 in "texture", the third candidate gets texture 0.
    const int32_t count = table->childCount() > 0 ? table->childAt(0)->childCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        // A column is read only while the candidate still matches, so a
        // missing later column goes unnoticed until some candidate reaches it.
        const ScriptVariable* const anim = column(*table, "anim", path, group);
        if (!anim)
            return nullptr;
        const ScriptVariable* const animElement = npcElement(anim, i);
        if (npcElementName(animElement) != modelName)
            continue;
        const ScriptVariable* const texture = column(*table, "texture", path, group);
        if (!texture)
            return nullptr;
        const float textureValue = npcElementNumber(npcElement(texture, i));
        // The test for a negative entry is negated so that a NaN goes on to the comparison and is
        // refused there. Both sides are doubles because a float can't hold every int32: 16777217
        // would round to 16777216 and match the wrong set.
        if (!(textureValue < 0.0f) && static_cast<double>(textureValue) != static_cast<double>(textureSet))
            continue;
        const ScriptVariable* const face = column(*table, "face-anim", path, group);
        if (!face)
            return nullptr;
        NpcCandidate& candidate = candidates_.emplace_back();
        candidate.modelName = npcElementName(animElement);
        candidate.animation = npcElementText(animElement);
        candidate.texture = textureValue < 0.0f ? 0.0f : textureValue;
        candidate.faceAnimation = npcElementText(npcElement(face, i));
        // Nothing is appended after this pointer is taken; growing the list could move its
        // elements.
        if (firstOnly)
            return &candidate;
    }
    return candidates_.empty() ? nullptr : randomCandidate();
}

NpcCandidate* NpcRandomizer::chooseNpcRandomization(const std::string& group, const PoseMatrix& pose)
{
    candidates_.clear();
    std::string path;
    const ScriptVariable* const table = findTable(group, path);
    if (!table)
        return nullptr;
    const int32_t count = table->childCount() > 0 ? table->childAt(0)->childCount() : 0;
    if (count == 0)
        return nullptr;
    // Every candidate reads every column: a missing one refuses the table.
    const ScriptVariable* const anim = column(*table, "anim", path, group);
    // Each lookup waits for the one before, so a table lacking several columns logs just the first
    // one missing.
    const ScriptVariable* const texture = anim ? column(*table, "texture", path, group) : nullptr;
    const ScriptVariable* const face = texture ? column(*table, "face-anim", path, group) : nullptr;
    const ScriptVariable* const frequency = face ? column(*table, "frequency", path, group) : nullptr;
    if (!frequency)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        NpcCandidate& candidate = candidates_.emplace_back();
        const ScriptVariable* const animElement = npcElement(anim, i);
        candidate.modelName = npcElementName(animElement);
        candidate.animation = npcElementText(animElement);
        const float textureValue = npcElementNumber(npcElement(texture, i));
        candidate.texture = textureValue < 0.0f ? 0.0f : textureValue;
        candidate.faceAnimation = npcElementText(npcElement(face, i));
        // Below 1 counts as 1; so does a value that is no number at all, which
        // would otherwise poison every running sum after it.
        const float weight = npcElementNumber(npcElement(frequency, i));
        candidate.weight = weight >= 1.0f ? weight : 1.0f;
    }

    if (Scene* const scene = host_.currentScene()) {
        for (int32_t m = 0; m < scene->modelCount(); ++m) {
            const Model* const model = scene->modelAt(m);
            if (!model || !host_.isRandomCharacter(*model))
                continue;
            const float textureSet = static_cast<float>(host_.textureSetOf(*model));
            PoseMatrix at;
            model->getWorldPose(at);
            const float distance2 = lengthSquared(at.origin - pose.origin);
            for (NpcCandidate& candidate : candidates_) {
                // The distance starts at 2500 and can only shrink, so a copy farther than 50 units
                // away changes nothing. Entries that share model data and texture are all lowered
                // by the same copy.
                if (candidate.texture == textureSet && candidate.modelName == model->dataName)
                    candidate.distance2 = std::min(candidate.distance2, distance2);
            }
        }
    }

    // The weights become running sums. With frequencies 1 and 3 and a copy of the first 10 units
    // away, the shares are 1 * 100 and 3 * 2500, the sums 100 and 7600. A random 0.5 gives r =
    // 3800 and the second candidate; 0.01 gives 76 and the first.
    float sum = 0.0f;
    for (NpcCandidate& candidate : candidates_) {
        sum += candidate.weight * candidate.distance2;
        candidate.weight = sum;
    }
    const double r = randomUnit() * static_cast<double>(sum);
    // A candidate with a copy at distance 0 adds nothing to the sum, so an earlier candidate with
    // the same sum is returned before it.
    for (NpcCandidate& candidate : candidates_) {
        if (static_cast<double>(candidate.weight) >= r)
            return &candidate;
    }
    // Rounding (or sums beyond the float range) left no candidate reaching r.
    return randomCandidate();
}

// The path stops at the scene, so the children found there are the groups.
void NpcRandomizer::collectNpcRandomizationGroups(std::vector<std::string>& out)
{
    Scene* const scene = host_.currentScene();
    const std::string path = "npcrandomization." + (scene ? scene->name() : std::string());
    const ScriptVariable* const root = host_.globalVariables();
    if (!root) {
        logger().error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
        return;
    }
    const ScriptVariable* const groups = root->find(path);
    if (!groups || groups->type() != VARIABLE_ARRAY)
        return;
    // The "$" counts towards the 127 characters, which leaves 126 for the name.
    for (int32_t i = 0; i < groups->childCount(); ++i)
        out.push_back(("$" + groups->childAt(i)->name()).substr(0, MAX_TEXT));
}

} // namespace kv
