// The scene's automatic ambient sounds: the sound area the camera stands in
// ("sound:" volumes of the waypoint set), what the global script variables
// want to be heard there for the sky's weather and time of day (and, on 2D
// screens, for the shown elements of the shown sprites), and the sounds of
// the scene's lists made to match: started with a fade-in, kept while still
// wanted, faded out and released when no longer wanted.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "core/util/Random.h"
#include "scene/AmbientEntry.h"
#include "scene/SceneHost.h"
#include "scene/SceneSoundHost.h"
#include "scene/SceneWeatherNames.h"
#include "scene/Sprite.h"
#include "scene/pose/KvPoseVolume.h"
#include "scene/sprite/KvModelSprite.h"
#include "scene/sprite/SpriteElementState.h"
#include "scene/waypoint/WaypointDataInstance.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kv {

namespace {

// The names of the scene's automatic ambient sounds: this prefix and the
// entry's name, at most 127 characters in all.
constexpr const char* AMBIENT_SOUND_PREFIX = "auto#amb@snd=";
constexpr size_t AMBIENT_SOUND_NAME_MAX = 127;
constexpr const char* AMBIENT_3D_PREFIX = "sounds.ambient.3d.ambient_";
constexpr const char* AMBIENT_SPRITE_PREFIX = "sounds.ambient.sprite.ambient_";
constexpr const char* AMBIENT_3D_GROUP = "default";
constexpr const char* AMBIENT_NO_ELEMENT = "NULL";
constexpr const char* AMBIENT_AREA_DEFAULT = "default";
constexpr const char* AMBIENT_LIST_TEXT = "array";
constexpr const char* AMBIENT_ENABLED_PREFIX = "enabled>";
constexpr size_t AMBIENT_PATH_MAX = 511;

// A "sound:" volume holds the camera when it stands above one of its
// floors, up to this far; of several the one it stands lowest above wins.
constexpr const char* SOUND_AREA_PREFIX = "sound:";
constexpr float SOUND_AREA_LOW = -0.1f;
constexpr float SOUND_AREA_HIGH = 1000.0f;

constexpr double AMBIENT_FADE_SECONDS = 1.0;
constexpr int32_t AMBIENT_EFFECT_CHANNEL = 0;
// A sound to be heard for as long as it is wanted loops; a one-off does not.
constexpr uint32_t AMBIENT_LOOP = 2;
constexpr int32_t AMBIENT_CAMERA_STILLFRAME = 6;

bool ambientStartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string ambientLowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The variable of `path` under the root; the cell is the root's, which the
// caller may change.
ScriptVariable* ambientVariable(ScriptVariable& root, const std::string& path)
{
    return const_cast<ScriptVariable*>(root.find(path));
}

// A variable that holds a text (or a list, whose text is "array").
bool ambientHasText(const ScriptVariable* variable)
{
    return variable && !variable->asText().empty();
}

} // namespace

ScriptVariable* Scene::globalVariables(const std::string& path) const
{
    if (!host_)
        return nullptr;
    ScriptVariable* root = host_->globalVariables();
    if (!root)
        logger().error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
    return root;
}

void Scene::chooseAmbientArea()
{
    if (host_ && host_->worldCameraMode() == CAMERA_MODE_2D) {
        kept_.ambientAreaName.clear();
        return;
    }
    float best = SOUND_AREA_HIGH;
    bool found = false;
    std::string area;
    const CameraCore* camera = currentSceneCamera();
    const WaypointDataInstance* set = waypointSet_ && camera ? waypointSet_->data() : nullptr;
    if (set) {
        const Vector3 position = camera->pose().origin;
        for (int32_t i = 0; i < set->count(); ++i) {
            const KvPose& pose = set->at(i);
            if (pose.kind() != KVPOSE_VOLUME || !ambientStartsWith(pose.name(), SOUND_AREA_PREFIX))
                continue;
            const float height =
                KvPose_Volume::test(static_cast<const KvPose_Volume&>(pose), position, SOUND_AREA_LOW, SOUND_AREA_HIGH);
            if (height >= SOUND_AREA_LOW && height <= best) {
                best = height;
                found = true;
                area = pose.name().substr(std::char_traits<char>::length(SOUND_AREA_PREFIX));
            }
        }
    }
    kept_.ambientAreaName = found ? area : AMBIENT_AREA_DEFAULT;
}

bool Scene::collectAmbientEntries(std::vector<AmbientEntry>& wanted, const std::string& prefix,
    const std::string& area, const std::string& group, bool& fresh)
{
    const std::string suffix = "." + area + "." + group;
    const std::string& scene = GameObject::name();
    std::string path = (prefix + scene + "#" + sceneWeatherName(sky_.weather) + "_" +
                        sceneTimeOfDayName(sky_.timeOfDay) + suffix)
                           .substr(0, AMBIENT_PATH_MAX);
    ScriptVariable* root = globalVariables(path);
    ScriptVariable* variable = root ? ambientVariable(*root, path) : nullptr;
    if (!ambientHasText(variable)) {
        path = (prefix + scene + suffix).substr(0, AMBIENT_PATH_MAX);
        root = root ? root : globalVariables(path);
        variable = root ? ambientVariable(*root, path) : nullptr;
        if (!ambientHasText(variable))
            return false;
    }
    if (variable->asText() != AMBIENT_LIST_TEXT) {
        AmbientEntry entry = parseAmbientEntry(variable->asText(), variable, std::string());
        entry.skip = entry.once && !fresh;
        wanted.push_back(std::move(entry));
        fresh = false;
        return true;
    }
    // A list: each child names a sound, its text the start-delay range.
    for (int32_t i = 0; i < variable->childCount(); ++i) {
        ScriptVariable* child = variable->childAt(i);
        const std::string name = ambientLowerCase(child->name());
        if (name.empty() || ambientStartsWith(name, AMBIENT_ENABLED_PREFIX))
            continue;
        if (const ScriptVariable* enabled = variable->find(AMBIENT_ENABLED_PREFIX + name);
            enabled && !enabled->asBool())
            continue;
        const std::string range = hasVariableValue(child->type()) ? child->asText() : std::string();
        wanted.push_back(parseAmbientEntry(name, child, range));
        fresh = false;
    }
    return true;
}

void Scene::updateAmbientSounds()
{
    chooseAmbientArea();
    SceneSoundHost* sounds = soundHost();
    // Without a sound system the scene has no sounds to match.
    if (!sounds)
        return;

    struct AmbientSound {
        GameObject* sound;
        bool kept;
    };
    std::vector<AmbientSound> existing;
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        for (int32_t i = 0; i < soundCount(channel); ++i) {
            if (GameObject* found = sound(channel, i); found && ambientStartsWith(found->name(), AMBIENT_SOUND_PREFIX))
                existing.push_back({found, false});
        }
    }

    std::vector<AmbientEntry> wanted;
    const int32_t mode = host_ ? host_->worldCameraMode() : -1;
    if (mode != AMBIENT_CAMERA_STILLFRAME) {
        if (mode == CAMERA_MODE_2D) {
            for (int32_t i = 0; i < spriteCount(); ++i) {
                Sprite* sprite = spriteAt(i);
                if (!sprite || !sprite->visible())
                    continue;
                const KvModelSprite* model = sprite->model();
                for (int32_t e = 0; e < sprite->elementCount(); ++e) {
                    SpriteElementState& element = sprite->element(e);
                    if (!element.shown())
                        continue;
                    const bool named = model && element.index >= 0 && element.index < model->elementCount();
                    const std::string group = named ? model->elementAt(element.index).id : AMBIENT_NO_ELEMENT;
                    bool fresh = element.ambience();
                    (void)collectAmbientEntries(wanted, AMBIENT_SPRITE_PREFIX, sprite->name(), group, fresh);
                    element.flags = fresh ? element.flags | SpriteElementState::FLAG_AMBIENCE
                                          : element.flags & ~SpriteElementState::FLAG_AMBIENCE;
                }
            }
        }
        if (!kept_.ambientAreaName.empty()) {
            bool fresh = true;
            (void)collectAmbientEntries(wanted, AMBIENT_3D_PREFIX, kept_.ambientAreaName, AMBIENT_3D_GROUP, fresh);
        }
    }

    size_t next = 0;
    while (next < wanted.size()) {
        const AmbientEntry& entry = wanted[next];
        const std::string name = (AMBIENT_SOUND_PREFIX + entry.name).substr(0, AMBIENT_SOUND_NAME_MAX);
        const auto playing = std::find_if(existing.begin(), existing.end(),
            [&name](const AmbientSound& candidate) { return candidate.sound->name() == name; });
        if (playing != existing.end()) {
            // Still wanted: it goes on as it is. The last wanted entry takes
            // this one's place and is looked at next.
            playing->kept = true;
            wanted[next] = std::move(wanted.back());
            wanted.pop_back();
            continue;
        }
        if (!entry.skip) {
            GameObject* made = addSound(name.c_str(), entry.channel, entry.once ? 0 : AMBIENT_LOOP, entry.name);
            if (made) {
                const double fadeIn = entry.channel == AMBIENT_EFFECT_CHANNEL ? 0.0 : AMBIENT_FADE_SECONDS;
                // The delay is drawn only for a sound that starts: the
                // wanted list is made again every frame.
                sounds->startSoundBlend(*made, fadeIn, entry.delayAt(randomUnit()));
                sounds->setSoundFlags(*made, SceneSoundHost::SOUND_AUTOMATIC);
            } else if (entry.cell) {
                // The entry is not tried again.
                entry.cell->setNumber(1.0f);
                entry.cell->setName("");
            }
        }
        ++next;
    }

    for (const AmbientSound& old : existing) {
        if (old.kept)
            continue;
        sounds->fadeOutSound(*old.sound, AMBIENT_FADE_SECONDS);
        sounds->setSoundFlags(*old.sound, SceneSoundHost::SOUND_RELEASE_WHEN_STOPPED);
    }
}

} // namespace kv
