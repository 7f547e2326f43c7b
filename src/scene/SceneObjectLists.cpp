/*
 * Drives a scene's object lists: advanceSchedules sets the model periods and steps the counters,
 * and forwardToAll hands an operation round in two passes of forwardToObjects. Dialogs have their
 * schedule advanced here but are handed no operation. Failures are gathered into the result and
 * never cut a walk short.
 */
#include "scene/SceneObjectLists.h"

#include "render/device/VideoSettings.h"

#include <initializer_list>

namespace kv {

bool SceneObjectLists::waterReflectionsEnabled(int32_t details, int32_t water, int32_t waterReflection)
{
    // Details and water may be any positive level, but the option must be exactly 1: levels 2 and
    // 1 with option 2 give false.
    return details > 0 && water > 0 && waterReflection == 1;
}

bool SceneObjectLists::waterReflectionsEnabled(const VideoSettings& video)
{
    return waterReflectionsEnabled(video.details, video.water, video.waterReflection);
}

void SceneObjectLists::advanceSchedules(bool waterReflections)
{
    // The periods are written before the counters move, so a changed reflection option counts from
    // this very step. Counter 2 keeps the period it had.
    std::array<UpdateSchedule::Counter, UpdateSchedule::COUNTERS>& counters = models.schedule.counters;
    counters[0].period = MODEL_TASK_PERIOD;
    counters[1].period = waterReflections ? 1 : NEVER_DUE;
    counters[3].period = MODEL_TASK_PERIOD;

    dialogs.schedule.advance();
    models.schedule.advance();
    lights.schedule.advance();
    particles.schedule.advance();
    sprites.schedule.advance();
    for (SceneObjectList& channel : sounds)
        channel.schedule.advance();
}

bool SceneObjectLists::forwardToObjects(const CurrentTime& time, bool attached, bool worldRuns,
    SceneOperation operation, bool forceDue)
{
    bool result = true;
    if (worldRuns) {
        for (SceneObjectList* list : {&models, &lights, &particles, &sprites}) {
            // The call comes first and its answer is folded in afterwards, so one false does not
            // keep the later lists from being reached.
            if (!list->forward(time, attached, operation, forceDue))
                result = false;
        }
    }
    for (SceneObjectList& channel : sounds) {
        if (!channel.forward(time, attached, operation, forceDue))
            result = false;
    }
    return result;
}

bool SceneObjectLists::forwardToAll(const CurrentTime& time, bool worldRuns, SceneOperation operation, bool forceDue)
{
    // Both passes run before their answers are joined; calling them inside the && would skip the
    // attached objects whenever a free one answered false.
    const bool free = forwardToObjects(time, false, worldRuns, operation, forceDue);
    const bool attached = forwardToObjects(time, true, worldRuns, operation, forceDue);
    return free && attached;
}

} // namespace kv
