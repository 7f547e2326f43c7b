// How a running dialog's phrase program acts on the world. The dialog's
// phrase runner owns private copies of a program's commands and calls two
// operations on each: execute, when the command is due, and the completion
// check, which tells when a started voice or sound is over (and stops it
// when the phrase is cut short). A command's kind and delay record its
// progress in the runner's copy:
//   - pending: its own kind and a delay of 0 or more;
//   - started (voices and sounds): delay -(|delay| + 100), the stored delay
//     is recovered as -delay - 100;
//   - finished: DIALOG_COMMAND_DONE; failed: DIALOG_COMMAND_INVALID.
// Finished and failed commands are ignored from then on.
//
// The story layer sees neither scenes, models nor sounds: the commands reach
// them through DialogCommandHost, which the game implements, and reach their
// dialog (names, aliases, look settings, speaker, subtitle events) through
// DialogCommandScope, which the dialog implements.
#pragma once

#include "story/DialogCommand.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class CurrentTime;
class ScriptEvent;

// The two sound channels a dialog plays on.
enum class DialogSoundChannel : int32_t {
    Effect = 0,
    Voice = 1,
};

// An object of the current scene as the commands see it through its link.
struct DialogObjectInfo {
    // The link names an object of the current scene.
    bool exists = false;
    bool isModel = false;
    std::string name;
};

// Outcome of playing a camera command text on the current camera.
enum class DialogCameraResult : int32_t {
    // The text is not a camera command list.
    NotParsed = 0,
    // The camera (or the lack of one) refused the list.
    Refused = 1,
    Played = 2,
};

// What the commands need of the game. Links are the scene's 32-bit object
// links; 0 names nothing. Every call refuses (false) without a scene.
class DialogCommandHost {
public:
    virtual ~DialogCommandHost() = default;

    // The game's camera mode is Stillframe (commands then see no objects).
    virtual bool stillframe() const = 0;
    // What `link` names; exists false for 0 or a stale link.
    virtual DialogObjectInfo objectInfo(int32_t link) = 0;

    // Parses `text` as a camera command list and plays it on the current
    // scene camera's blender.
    virtual DialogCameraResult cameraCommands(const std::string& text, const CurrentTime& time) = 0;
    // Hands the view back: when the current scene has a current camera
    // whose blender holds commands, stops that blender. True when stopped.
    virtual bool stopCameraBlender(const CurrentTime& time) = 0;

    // Plays the animation sequence `text` on the model, then updates the
    // model at once for `time`.
    virtual bool playAnimation(int32_t link, const std::string& text, const CurrentTime& time) = 0;
    virtual bool playFaceAnimation(int32_t link, const std::string& text) = 0;
    // Moves the object to the waypoint or point `target`; a moved model is
    // updated at once for `time`.
    virtual bool teleport(int32_t link, const std::string& target, const CurrentTime& time) = 0;
    // Shows or hides the object, or only its element `element` when that is
    // not empty.
    virtual bool customize(int32_t link, const std::string& element, bool show) = 0;
    // Particle effects: resume (true) or pause; restart.
    virtual bool playObject(int32_t link, bool play) = 0;
    virtual bool resetObject(int32_t link) = 0;

    // Queues a script call to run after the frame.
    virtual bool postScriptCall(ScriptEvent&& call) = 0;

    // Voices of models: start `path` with lip-sync (false when the voice
    // has no length), whether it still plays, stop it.
    virtual bool playVoice(int32_t link, const std::string& path) = 0;
    virtual bool voicePlaying(int32_t link) = 0;
    virtual bool stopVoice(int32_t link) = 0;

    // Scene sounds: `file` played as the scene sound `name` on `channel`.
    virtual bool playSceneSound(const std::string& name, const std::string& file, DialogSoundChannel channel) = 0;
    // The scene sound `name` of `channel` follows the object `link`.
    virtual bool linkSceneSound(const std::string& name, DialogSoundChannel channel, int32_t link) = 0;
    // The scene has a sound `name` on `channel` and it plays.
    virtual bool sceneSoundPlaying(const std::string& name, DialogSoundChannel channel) = 0;
    virtual bool deleteSceneSound(const std::string& name, DialogSoundChannel channel) = 0;

    // Voices cannot be heard: no sound device, or the voice channel's
    // effective volume is 0.
    virtual bool voicesQuiet() = 0;
    // Seconds of the recording `path` resolves to on the voice channel; 0
    // when it cannot be opened.
    virtual double voiceLength(const std::string& path) = 0;
};

// What the commands need of the dialog that runs them.
class DialogCommandScope {
public:
    virtual ~DialogCommandScope() = default;

    // "<dialog>.<label>".
    virtual const std::string& fullName() const = 0;
    virtual const std::string& labelName() const = 0;
    // The dialog data's (resource entry's) name.
    virtual const std::string& dataName() const = 0;

    // The link of the alias `name`, adding it for the object of that name
    // when new (0 when none is found; reported when `report`).
    virtual int32_t findOrAddAlias(const std::string& name, bool report) = 0;
    // The look setting of the actor `actor` ("none", "auto" or an object).
    virtual bool aim(const std::string& actor, const std::string& look) = 0;

    virtual bool dontRestoreCamera() const = 0;
    // A camera command ran: the dialog hands the view back when it finishes.
    virtual void markCameraChanged() = 0;
    // A voice started on the model `link`: the current speaker becomes the
    // previous one and `link` the current one.
    virtual void speakerStarted(int32_t link) = 0;

    // The subtitle events (full name, voice group, voice name).
    virtual void subtitleStarted(const std::string& group, const std::string& name) = 0;
    virtual void subtitleFinished(const std::string& group, const std::string& name) = 0;
};

// The running program a command belongs to.
struct DialogCommandPhrase {
    // The dialog's phrase index (used in traces and sound names).
    int32_t index = 0;
    // The phrase id: the voice text of a voice command without text.
    std::string id;
    // Game-clock seconds at which the program started.
    double start = 0.0;
};

class DialogCommands {
public:
    explicit DialogCommands(DialogCommandHost& host) : host_(host) {}

    // Performs `command` now; true on success. With `stop`, voices and
    // sounds are not started (only the success trace is written and the
    // command is left as it was); every other kind takes effect.
    bool execute(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
        const CurrentTime& time, bool stop);
    // For voices and sounds: marks them finished when their playback is
    // over, or at once with `stop`, stopping what still plays. Other kinds:
    // nothing.
    void checkCompletion(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
        const CurrentTime& time, bool stop);

    // One step of a program at `time`: every command due by then (its delay
    // at most the elapsed time) is executed when not yet run, then checked.
    // True while any command is still pending (not due, or still playing).
    bool runDue(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, std::vector<DialogCommand>& commands,
        const CurrentTime& time);
    // Cuts a program short: commands not yet run take effect at once except
    // voices and sounds, which are never started; started voices and sounds
    // are stopped and finished.
    void stopAll(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, std::vector<DialogCommand>& commands,
        const CurrentTime& time);

    // The object a command acts on through the dialog's aliases; 0 without
    // an object name or while the camera mode is Stillframe.
    int32_t resolveObject(DialogCommandScope& dialog, const DialogCommand& command);

    DialogCommandHost& host() { return host_; }

private:
    // The kinds' actions (true on success); `link` is the resolved object.
    bool act(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command, int32_t link,
        const CurrentTime& time, bool stop);
    bool playCamera(DialogCommandScope& dialog, const DialogCommand& command, const CurrentTime& time);
    bool playModelAnimation(const DialogCommand& command, int32_t link, const CurrentTime& time, bool face);
    bool startVoice(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
        int32_t link);
    bool startSound(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, const DialogCommand& command,
        int32_t link);
    bool postScriptCall(DialogCommandScope& dialog, const DialogCommand& command, int32_t link);
    void checkVoice(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
        int32_t link, const CurrentTime& time, bool stop);
    void checkSound(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
        bool stop);

    DialogCommandHost& host_;
};

} // namespace kv
