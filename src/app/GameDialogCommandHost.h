// What a dialog's commands reach in the game: the current scene's objects
// by link, its camera, its models' animations and voices, its sounds on the
// voice and effect channels, and the script queue for dlg_ calls.
#pragma once

#include "story/DialogCommands.h"

#include <cstdint>

namespace kv {

// Declarations are enough here, because the struct below holds references only; the full headers
// are needed where the methods are defined.
class GameCommands;
class GameSceneSounds;
class ObjectRepository;
class ScriptEngine;
class SoundCore;

// Being references, the members must all be bound when the struct is made and can't be changed
// later. Copying it copies the references, not the cores.
struct GameDialogCommandCores {
    GameCommands& commands;
    ObjectRepository& objects;
    ScriptEngine& scripts;
    SoundCore& sound;
    GameSceneSounds& sceneSounds;
};

// Keeps no state besides its cores: links and names are looked up anew at each call, so no object
// pointer is held from one call to the next.
class GameDialogCommandHost final : public DialogCommandHost {
public:
    explicit GameDialogCommandHost(const GameDialogCommandCores& cores) : cores_(cores) {}

    bool stillframe() const override;
    DialogObjectInfo objectInfo(int32_t link) override;
    // Tells a text that can't be parsed from one that the camera refuses.
    DialogCameraResult cameraCommands(const std::string& text, const CurrentTime& time) override;
    bool stopCameraBlender(const CurrentTime& time) override;
    bool playAnimation(int32_t link, const std::string& text, const CurrentTime& time) override;
    bool playFaceAnimation(int32_t link, const std::string& text) override;
    bool teleport(int32_t link, const std::string& target, const CurrentTime& time) override;
    bool customize(int32_t link, const std::string& element, bool show) override;
    bool playObject(int32_t link, bool play) override;
    bool resetObject(int32_t link) override;
    bool postScriptCall(ScriptEvent&& call) override;
    bool playVoice(int32_t link, const std::string& path) override;
    bool voicePlaying(int32_t link) override;
    bool stopVoice(int32_t link) override;
    bool playSceneSound(const std::string& name, const std::string& file, DialogSoundChannel channel) override;
    // The sound must already be found under this name and channel, or the answer is false.
    bool linkSceneSound(const std::string& name, DialogSoundChannel channel, int32_t link) override;
    bool sceneSoundPlaying(const std::string& name, DialogSoundChannel channel) override;
    bool deleteSceneSound(const std::string& name, DialogSoundChannel channel) override;
    bool voicesQuiet() override;
    double voiceLength(const std::string& path) override;

private:
    // A copy of the references given, so that struct may be a temporary, but the cores themselves
    // must outlive this host.
    GameDialogCommandCores cores_;
};

} // namespace kv
