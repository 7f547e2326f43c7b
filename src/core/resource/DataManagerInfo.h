// What each data manager answers about its kind: the source form its
// compiler reads, the compiled form that ships in the packages, its type id
// and title, and the texts some kinds add.
#pragma once

#include <cstdint>

namespace kv {

struct DataManagerInfo {
    const char* sourceExtension;
    const char* compiledExtension;
    int32_t typeId;
    const char* title;
    const char* packageMask;
    const char* auxText;
    int32_t auxValue;
    bool enabled;
    const char* auxExtension;
    const char* kindName;
    // The refusal of a kind whose compiler cannot run here at all; null when
    // the compiler reads its source first and refuses to save.
    const char* compileRefusal;
};

enum DataManagerKind : int32_t {
    DATA_PARTICLES,
    DATA_MORPHS,
    DATA_GLOBALS,
    DATA_LOCALES,
    DATA_QUESTS,
    DATA_DIALOGS,
    DATA_ANIM_MAPS,
    DATA_ANIM_RULES,
    DATA_LIGHT_SETS,
    DATA_SKIES,
    DATA_SURFACES,
    DATA_WAYPOINTS,
    DATA_SCENE_ACTIONS,
    DATA_RAIN_MAPS,
    DATA_MANAGER_KIND_COUNT
};

// The description of a data manager; it lives as long as the program.
const DataManagerInfo& dataManagerInfo(DataManagerKind kind);

} // namespace kv
