// The object lists a scene keeps, each with its own schedule, and the two
// walks over them that every update of the scene makes: advancing the
// schedules once per fixed sub-step, and handing an operation to the world's
// objects and the sounds.
//
// Only the model list has periodic tasks: tasks 0 and 3 every 40th
// sub-step, spread over the models by list position, and task 1 every time
// while water reflections are on. Every other list keeps its counters at -1,
// so its objects always receive phase flags 0.
#pragma once

#include "scene/SceneObjectList.h"

#include <array>
#include <cstdint>

namespace kv {

class CurrentTime;
struct VideoSettings;

class SceneObjectLists {
public:
    static constexpr int32_t SOUND_CHANNELS = 5;
    // The period of the models' costly tasks (counters 0 and 3), in sub-steps.
    static constexpr int32_t MODEL_TASK_PERIOD = 40;
    static constexpr int32_t NEVER_DUE = -1;

    SceneObjectList dialogs;
    SceneObjectList models;
    SceneObjectList lights;
    SceneObjectList particles;
    SceneObjectList sprites;
    // One list for each sound channel.
    std::array<SceneObjectList, SOUND_CHANNELS> sounds;

    // Water reflections are drawn when the details, the water quality and
    // the reflection option are all on.
    static bool waterReflectionsEnabled(int32_t details, int32_t water, int32_t waterReflection);
    static bool waterReflectionsEnabled(const VideoSettings& video);

    // At the start of every fixed sub-step: sets the model list's periods
    // (the reflection task follows the option as it is now), then moves
    // every counter of the dialog, model, light, particle and sprite lists
    // and of the sound lists one step on.
    void advanceSchedules(bool waterReflections);

    // Hands `operation` to the free or the attached objects (see
    // SceneObjectList::forward): while the world runs to the models, lights,
    // particles and sprites, in that order; always to the sounds, channel by
    // channel. Dialogs are the caller's. False when any object answered
    // false; every object is reached all the same.
    bool forwardToObjects(const CurrentTime& time, bool attached, bool worldRuns, SceneOperation operation,
        bool forceDue);
    // Free objects first, then attached ones, so that an object following a
    // parent sees its parent already updated.
    bool forwardToAll(const CurrentTime& time, bool worldRuns, SceneOperation operation, bool forceDue);
};

} // namespace kv
