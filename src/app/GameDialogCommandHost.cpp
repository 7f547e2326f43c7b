// The game side of dialog commands: each call goes to the game's own
// commands on the current scene, so dialogs and scripts move the world the
// same way and refuse with the same messages.
#include "app/GameDialogCommandHost.h"

#include "app/GameCommands.h"
#include "app/GameSceneSounds.h"
#include "app/GameState.h"

#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "model/Model.h"
#include "scene/CameraCommands.h"
#include "scene/CameraCore.h"
#include "scene/CameraStack.h"
#include "scene/ObjectRepository.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"
#include "sound/SoundSource.h"
#include "sound/SoundVolumes.h"

#include <utility>

namespace kv {

namespace {

// Voice has its own channel and every other value falls to the effect channel, so a value added to
// DialogSoundChannel would play as an effect until this choice is extended.
int32_t soundChannelOf(DialogSoundChannel channel)
{
    return channel == DialogSoundChannel::Voice ? SOUND_CHANNEL_VOICE : SOUND_CHANNEL_EFFECT;
}

// The two factors multiply, so either one at zero silences the pair: 0.8 and 0.5 give 0.4, 0.8 and
// 0 give 0.
float audibleVolume(const SoundVolumePair& pair)
{
    return pair.userVolume * pair.scriptFactor;
}

} // namespace

bool GameDialogCommandHost::stillframe() const
{
    return cores_.commands.frameCameraMode() == CAMERA_STILLFRAME;
}

DialogObjectInfo GameDialogCommandHost::objectInfo(int32_t link)
{
    // Link 0 stands for no object and is never looked up; like a link that finds nothing, it gives
    // an empty info instead of an error.
    GameObject* object = link != 0 ? cores_.objects.object(link) : nullptr;
    if (!object)
        return {};
    return {true, dynamic_cast<Model*>(object) != nullptr, object->name()};
}

DialogCameraResult GameDialogCommandHost::cameraCommands(const std::string& text, const CurrentTime& time)
{
    // The text is parsed into a local stack first, so a text that fails to parse never reaches the
    // camera. NotParsed is kept apart from Refused, which covers both a missing camera and one
    // that turns the commands down.
    CameraStack stack;
    if (!parseCameraCommands(stack, text)) {
        stack.clear();
        return DialogCameraResult::NotParsed;
    }
    CameraCore* camera = cores_.commands.scene_camera(nullptr);
    // After the move the stack's contents can't be relied on, so it is only cleared; the outcome
    // is kept in a variable for that reason.
    const bool played = camera && camera->playCommands(std::move(stack), time);
    stack.clear();
    return played ? DialogCameraResult::Played : DialogCameraResult::Refused;
}

bool GameDialogCommandHost::stopCameraBlender(const CurrentTime& time)
{
    // None while a saved game loads: the loaded camera keeps its words.
    CameraCore* camera = cores_.commands.scene_camera(nullptr);
    // False covers both no camera and nothing to stop, so pop is only asked of a blender that
    // holds something.
    if (!camera || camera->blender().empty())
        return false;
    return camera->pop(time);
}

bool GameDialogCommandHost::playAnimation(int32_t link, const std::string& text, const CurrentTime& time)
{
    // The cast of a null pointer is null, so link 0, an unknown link and an object that is no
    // model all end in the same refusal. The model is updated only once it has taken the sequence,
    // and the update's result doesn't change the answer.
    auto* model = dynamic_cast<Model*>(link != 0 ? cores_.objects.object(link) : nullptr);
    if (!model || !model->sequence(text))
        return false;
    (void)model->updateNow(time);
    return true;
}

bool GameDialogCommandHost::playFaceAnimation(int32_t link, const std::string& text)
{
    auto* model = dynamic_cast<Model*>(link != 0 ? cores_.objects.object(link) : nullptr);
    return model && model->face_sequence(text);
}

bool GameDialogCommandHost::teleport(int32_t link, const std::string& target, const CurrentTime& time)
{
    if (!cores_.commands.teleport(link, target.c_str(), 0.0f))
        return false;
    // The object is looked up only after the move has succeeded. Objects other than models can be
    // teleported too: they skip the update and still answer true.
    if (auto* model = dynamic_cast<Model*>(cores_.objects.object(link)))
        (void)model->updateNow(time);
    return true;
}

bool GameDialogCommandHost::customize(int32_t link, const std::string& element, bool show)
{
    return cores_.commands.customize(element.c_str(), link, show);
}

bool GameDialogCommandHost::playObject(int32_t link, bool play)
{
    return cores_.commands.playObject(link, play);
}

bool GameDialogCommandHost::resetObject(int32_t link)
{
    return cores_.commands.resetObject(link);
}

bool GameDialogCommandHost::postScriptCall(ScriptEvent&& call)
{
    // The label is held in a string of its own, so its characters stay valid during postEvent even
    // if the event, passed there as a changeable object, is altered.
    const std::string label = call.label();
    return cores_.scripts.postEvent(label.c_str(), call);
}

bool GameDialogCommandHost::playVoice(int32_t link, const std::string& path)
{
    return cores_.commands.object_voice(link, path.c_str());
}

bool GameDialogCommandHost::voicePlaying(int32_t link)
{
    return cores_.commands.test_voice(link);
}

bool GameDialogCommandHost::stopVoice(int32_t link)
{
    return cores_.commands.stop_voice(link);
}

bool GameDialogCommandHost::playSceneSound(const std::string& name, const std::string& file,
    DialogSoundChannel channel)
{
    return cores_.sceneSounds.scene_playSound(name, file, soundChannelOf(channel));
}

bool GameDialogCommandHost::linkSceneSound(const std::string& name, DialogSoundChannel channel, int32_t link)
{
    Sound* sound = cores_.sceneSounds.scene_findSound(soundChannelOf(channel), name);
    // Without a device a silent sound may never have been made.
    if (!sound)
        return false;
    // The scene knows the sound by channel and name, but linking works on object links, so the
    // sound's own link is handed over.
    return cores_.commands.linkObjects(nullptr, sound->selfLink(), link, "");
}

bool GameDialogCommandHost::sceneSoundPlaying(const std::string& name, DialogSoundChannel channel)
{
    const Sound* sound = cores_.sceneSounds.scene_findSound(soundChannelOf(channel), name);
    // A sound that isn't found and one that has stopped both answer false.
    return sound && sound->hasFlag(SOUND_PLAYING);
}

bool GameDialogCommandHost::deleteSceneSound(const std::string& name, DialogSoundChannel channel)
{
    return cores_.sceneSounds.scene_deleteSound(soundChannelOf(channel), name);
}

bool GameDialogCommandHost::voicesQuiet()
{
    // Without a device nothing can be heard, whatever the volumes say.
    if (!cores_.sound.hasDevice())
        return true;
    const SoundVolumes& volumes = cores_.sound.volumes();
    // Master and voice volumes multiply, so one zero among the four factors is enough: master 1 ×
    // 0.5 and voice 0.8 × 0 give 0, which is quiet. The comparison is exact, so a very low volume
    // such as 0.01 still counts as audible.
    return audibleVolume(volumes.pairs[SOUND_VOLUME_MASTER]) * audibleVolume(volumes.pairs[SOUND_VOLUME_VOICE]) == 0.0f;
}

double GameDialogCommandHost::voiceLength(const std::string& path)
{
    SoundSource* source = cores_.sound.sources().findEffect(SOUND_CHANNEL_VOICE, path);
    // 0.0 also stands for a path without a source, so a caller can't tell it from an empty
    // recording.
    return source ? source->duration() : 0.0;
}

} // namespace kv
