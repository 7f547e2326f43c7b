// A dialog of a scene: plays one label of one dialog package, phrase after
// phrase, each phrase a timed program of commands, and tells the scripts
// when the dialog, each phrase and each subtitle start and finish. Scripts
// play it from a phrase, skip the current phrase (its skip program plays
// instead of the rest) and stop it (its label's "#end" phrase plays, or it
// finishes at once). Its alias table names the actors; while it is its
// scene's main dialog the scene resolves names and takes the characters'
// look targets through it.
//
// Phrase index: -1 never played, -2 finished, 0 playing before the first
// phrase is loaded, k >= 1 playing phrase k. It plays while the index is 0
// or more.
#pragma once

#include "core/object/GameObject.h"
#include "core/resource/ResourceOwner.h"
#include "story/DialogAlias.h"
#include "story/DialogCommands.h"
#include "story/DialogPhraseRunner.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

class DialogHost;
class KvDialogData;
class ResourceEntry;

// The dialog's events, each calling the Lua function its handler names.
enum DialogHandler : int32_t {
    DIALOG_ON_STARTED = 0,
    DIALOG_ON_FINISHED = 1,
    DIALOG_ON_PHRASE_STARTED = 2,
    DIALOG_ON_PHRASE_FINISHED = 3,
    DIALOG_ON_SUBTITLE_STARTED = 4,
    DIALOG_ON_SUBTITLE_FINISHED = 5,
    DIALOG_HANDLER_COUNT = 6,
};

// The event's label ("Dialog.onStarted", ...); "" outside the table.
const char* dialogEventLabel(int32_t handler);

class Dialog final : public GameObject, public ResourceOwner, public DialogCommandScope {
public:
    static constexpr size_t MAX_NAME_TEXT = 127;

    static constexpr int32_t PHRASE_NEVER_PLAYED = -1;
    static constexpr int32_t PHRASE_FINISHED = -2;
    static constexpr int32_t PHRASE_STOP_REQUEST = -100;

    // Registered with its resource entry.
    static constexpr uint32_t FLAG_PUSHED = 0x1;
    // The runner holds a skip program or the end phrase: skip and stop are
    // refused meanwhile.
    static constexpr uint32_t FLAG_FINAL_PROGRAM = 0x400;
    // A camera command of this play moved the camera: finishing hands it
    // back.
    static constexpr uint32_t FLAG_CAMERA_CHANGED = 0x8000;
    // Camera commands never ask for the hand-back.
    static constexpr uint32_t FLAG_DONT_RESTORE_CAMERA = 0x10000;

    // A dialog of the entry's data for `label` (null: a dialog restored from
    // a saved game, without label or full name) in the scene `sceneLink`.
    // Its object name is the data's name, its name() the full name
    // "<data>.<label>".
    Dialog(ResourceEntry& entry, DialogHost& host, int32_t sceneLink, const char* label);
    ~Dialog() override;

    int32_t type() const override { return OBJECT_DIALOG; }
    // Unique among the dialogs this process made, never 0: the repository
    // hands a freed slot to the next object, so a script's handle keeps the
    // serial with the link to tell its dialog from a later one there.
    uint32_t serial() const { return serial_; }
    const std::string& name() const override { return fullName_; }
    // The owning scene's link; 0 (reported) without one.
    int32_t sceneIndex() const override;
    // The phrase sequencing, once a simulation step.
    bool update(const CurrentTime& time, int32_t phaseFlags) override;

    // Registers with the resource entry; "Can't push dialog [%s] twice".
    bool push();
    // Leaves it; "Can't pop dialog [%s]: push first".
    bool pop();
    bool pushed() const { return (flags_ & FLAG_PUSHED) != 0; }
    // The saved record: phrase index, flags, aliases with both speakers and
    // the handler names (DialogRecord.cpp). A record that cannot be read
    // changes nothing.
    [[nodiscard]] int32_t write(DataStream& stream) const override;
    [[nodiscard]] int32_t read(DataStream& stream) override;
    // Frees the running program and the alias table; the phrase index, the
    // flags and the handlers stay. Voices and sounds go on. True.
    bool release();

    // From phrase `firstPhrase` (1-based); refused while playing. Posts
    // onStarted; the phrase is loaded by the next update.
    bool play(int32_t firstPhrase);
    // Cuts the phrase short and plays "#end", or finishes.
    bool stop();
    // Cuts the phrase short and plays its skip program, then the next.
    bool skip();
    bool isPlaying() const { return phraseIndex_ >= 0; }

    int32_t phraseIndex() const { return phraseIndex_; }
    uint32_t flags() const { return flags_; }
    // A saved game's state, as it was written.
    void restoreState(int32_t phraseIndex, uint32_t flags);

    const std::string& handler(int32_t which) const;
    void setHandler(int32_t which, std::string functionName);
    bool dontRestoreCamera() const override { return (flags_ & FLAG_DONT_RESTORE_CAMERA) != 0; }
    void setDontRestoreCamera(bool on);

    // Aliases and look targets (DialogLook.cpp).
    //
    // The link of the alias `name`, adding it for the object of that name
    // when new (0 when nothing was found; the miss reported when `report`).
    int32_t findOrAddAlias(const std::string& name, bool report) override;
    // The object a command names, through the aliases; 0 without a name or
    // while the camera mode is Stillframe.
    int32_t resolveCommandObject(const DialogCommand& command);
    // The script's alias: `alias` stands for `object`, looking as `look`
    // says ("none", "auto" or an object's name).
    bool addAlias(const std::string& object, const std::string& alias, const std::string& look);
    // The look setting of the model the actor `actor` names.
    bool aim(const std::string& actor, const std::string& look) override;
    // Where the model `looker` (a link) looks while this is the scene's
    // main dialog: the world pose of the "bip01 head" bone of its look
    // target; false for none.
    bool getLookPoint(PoseMatrix& out, int32_t looker);
    DialogAliasTable& aliases() { return aliases_; }
    const DialogAliasTable& aliases() const { return aliases_; }

    // What the commands read and report.
    const std::string& fullName() const override { return fullName_; }
    const std::string& labelName() const override { return label_; }
    const std::string& dataName() const override { return dataName_; }
    void markCameraChanged() override;
    void speakerStarted(int32_t link) override;
    void subtitleStarted(const std::string& group, const std::string& name) override;
    void subtitleFinished(const std::string& group, const std::string& name) override;

    DialogHost& host() { return host_; }
    const DialogPhraseRunner& runner() const { return runner_; }

    // Posts the event `which` with the full name and `extra` after it, or
    // logs "<label> (skip event)" when its handler is empty.
    void postEvent(int32_t which, std::initializer_list<std::string_view> extra = {});

    const char* resourceOwnerName() const override { return fullName_.c_str(); }
    void resourceGone() override;

private:
    friend class DialogPhraseRunner;

    // The next program: the next phrase, the phrase again with `skip` (its
    // skip program), or "#end" after a stop. False when it finished instead
    // (or could not play).
    bool advance(bool skip, const CurrentTime& time);
    void finish(const CurrentTime& time);
    // The entry's package, loaded on first use; null when it cannot be had.
    const KvDialogData* data();

    std::string label_;
    std::string fullName_;
    std::string dataName_;
    ResourceEntry* entry_;
    DialogHost& host_;
    int32_t sceneLink_;
    uint32_t serial_;
    DialogPhraseRunner runner_;
    int32_t phraseIndex_ = PHRASE_NEVER_PLAYED;
    uint32_t flags_ = 0;
    DialogAliasTable aliases_;
    std::array<std::string, DIALOG_HANDLER_COUNT> handlers_;
};

} // namespace kv
