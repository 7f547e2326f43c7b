// A game and a dialog made of records for the dialog command tests: the
// game answers from tables the test fills and writes down every call it
// gets, the dialog keeps its aliases, flags, speakers and subtitle events.
#pragma once

#include "core/script/ScriptEvent.h"
#include "story/DialogCommands.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// Answers the dialog commands from plain tables and writes down what they ask for, so a test can
// compare whole call lists. Actions on the game pass through note, which appends a text and
// answers by refuseAll; camera lists and script calls are recorded on their own. An accepted voice
// or scene sound stays in its set until it is stopped, deleted or cleared by a test, which is how
// a sound that ends by itself is staged. The channel words made here go into both the call texts
// and the keys of playingSounds.
inline const char* channelName(DialogSoundChannel channel)
{
    return channel == DialogSoundChannel::Voice ? "voice" : "effect";
}

// Plain questions, such as objectInfo or voicePlaying, leave nothing in calls, so a test that
// expects an exact list need not count them.
class RecordedDialogGame final : public DialogCommandHost {
public:
    // What the game holds and how it answers.
    std::map<int32_t, DialogObjectInfo> objects;
    bool isStillframe = false;
    // Camera lists answer with this value alone; refuseAll does not touch them.
    DialogCameraResult cameraResult = DialogCameraResult::Played;
    // Makes the recorded actions and script calls answer false. They are still written down, so a
    // test can tell a refused call from one never made.
    bool refuseAll = false;
    // The links whose voice is playing. Tests clear it to let a voice run out without a stopVoice
    // call.
    std::set<int32_t> speaking;
    // "<channel>:<name>" of the scene sounds that play.
    std::set<std::string> playingSounds;
    // With quiet set, the time a voice lasts comes from recordingSeconds, which is the answer for
    // every path.
    bool quiet = false;
    double recordingSeconds = 0.0;
    // What it was asked, in order.
    std::vector<std::string> calls;
    // Kept apart from calls, so a script command adds nothing to that list.
    std::vector<std::string> scriptCalls;

    // The second flag tells a model from other objects; animations and spoken voices need it true.
    void addModel(int32_t link, const std::string& name) { objects[link] = {true, true, name}; }
    void addObject(int32_t link, const std::string& name) { objects[link] = {true, false, name}; }

    bool stillframe() const override { return isStillframe; }
    DialogObjectInfo objectInfo(int32_t link) override
    {
        // An unknown link gives a default record, which stands for an object that has gone. Using
        // find keeps the question from adding an entry.
        const auto found = objects.find(link);
        return found == objects.end() ? DialogObjectInfo{} : found->second;
    }
    DialogCameraResult cameraCommands(const std::string& text, const CurrentTime&) override
    {
        calls.push_back("camera " + text);
        return cameraResult;
    }
    bool stopCameraBlender(const CurrentTime&) override { return note("stopCameraBlender"); }
    bool playAnimation(int32_t link, const std::string& text, const CurrentTime&) override
    {
        return note("anim " + std::to_string(link) + " " + text);
    }
    bool playFaceAnimation(int32_t link, const std::string& text) override
    {
        return note("face " + std::to_string(link) + " " + text);
    }
    bool teleport(int32_t link, const std::string& target, const CurrentTime&) override
    {
        return note("teleport " + std::to_string(link) + " " + target);
    }
    bool customize(int32_t link, const std::string& element, bool show) override
    {
        // The brackets keep an empty element visible, as in "hide 9 []".
        return note(std::string(show ? "show " : "hide ") + std::to_string(link) + " [" + element + "]");
    }
    bool playObject(int32_t link, bool play) override
    {
        return note(std::string(play ? "play " : "pause ") + std::to_string(link));
    }
    bool resetObject(int32_t link) override { return note("reset " + std::to_string(link)); }
    bool postScriptCall(ScriptEvent&& call) override
    {
        scriptCalls.push_back(std::string(call.label()) + ": " + call.callText());
        return !refuseAll;
    }
    bool playVoice(int32_t link, const std::string& path) override
    {
        const bool played = note("voice " + std::to_string(link) + " " + path);
        // A refused voice must not count as speaking, or a completion check would wait for it.
        if (played)
            speaking.insert(link);
        return played;
    }
    bool voicePlaying(int32_t link) override { return speaking.count(link) != 0; }
    bool stopVoice(int32_t link) override
    {
        // The voice ends even when refuseAll makes the answer false.
        speaking.erase(link);
        return note("stopVoice " + std::to_string(link));
    }
    bool playSceneSound(const std::string& name, const std::string& file, DialogSoundChannel channel) override
    {
        // The scene name stands before the arrow and the file after it, as in "sound effect
        // keeper.greeting.bell.3 <- bell".
        const bool played = note(std::string("sound ") + channelName(channel) + " " + name + " <- " + file);
        if (played)
            playingSounds.insert(std::string(channelName(channel)) + ":" + name);
        return played;
    }
    bool linkSceneSound(const std::string& name, DialogSoundChannel channel, int32_t link) override
    {
        return note(std::string("link ") + channelName(channel) + " " + name + " -> " + std::to_string(link));
    }
    bool sceneSoundPlaying(const std::string& name, DialogSoundChannel channel) override
    {
        return playingSounds.count(std::string(channelName(channel)) + ":" + name) != 0;
    }
    bool deleteSceneSound(const std::string& name, DialogSoundChannel channel) override
    {
        // Deleting a name that is not playing does no harm to the set and is still recorded.
        playingSounds.erase(std::string(channelName(channel)) + ":" + name);
        return note(std::string("delete ") + channelName(channel) + " " + name);
    }
    bool voicesQuiet() override { return quiet; }
    double voiceLength(const std::string&) override { return recordingSeconds; }

private:
    bool note(std::string call)
    {
        calls.push_back(std::move(call));
        return !refuseAll;
    }
};

// Keeps the dialog's side as open fields. It resolves names to links only; whether a link still
// has an object is for the game to answer, so the two tables can be made to disagree.
class RecordedDialog final : public DialogCommandScope {
public:
    std::string full = "keeper.greeting";
    std::string label = "greeting";
    std::string data = "keeper";
    // Object names the scene has, by link; aliases map names to links.
    std::map<std::string, int32_t> sceneObjects;
    std::map<std::string, int32_t> aliases;
    // Counts searches of sceneObjects, not calls: a name already in aliases does not raise it.
    int32_t lookups = 0;
    bool keepCamera = false;
    bool cameraChanged = false;
    int32_t currentSpeaker = 0;
    int32_t previousSpeaker = 0;
    std::vector<std::string> events;
    std::vector<std::string> looks;
    // What aim answers; the look is recorded either way.
    bool aimAnswer = true;

    const std::string& fullName() const override { return full; }
    const std::string& labelName() const override { return label; }
    const std::string& dataName() const override { return data; }
    int32_t findOrAddAlias(const std::string& name, bool) override
    {
        const auto known = aliases.find(name);
        if (known != aliases.end())
            return known->second;
        ++lookups;
        const auto found = sceneObjects.find(name);
        // A name that is not found is stored with 0, so asking for it again is no new search.
        return aliases[name] = found == sceneObjects.end() ? 0 : found->second;
    }
    bool aim(const std::string& actor, const std::string& look) override
    {
        looks.push_back(actor + " " + look);
        return aimAnswer;
    }
    bool dontRestoreCamera() const override { return keepCamera; }
    void markCameraChanged() override { cameraChanged = true; }
    void speakerStarted(int32_t link) override
    {
        // The old speaker has to be saved before it is overwritten: with 3 speaking, a start by 7
        // leaves previous 3 and current 7.
        previousSpeaker = currentSpeaker;
        currentSpeaker = link;
    }
    void subtitleStarted(const std::string& group, const std::string& name) override
    {
        // The full name and the brackets show which dialog was told, and keep empty parts visible
        // as "[] []".
        events.push_back("subtitleStarted " + full + " [" + group + "] [" + name + "]");
    }
    void subtitleFinished(const std::string& group, const std::string& name) override
    {
        events.push_back("subtitleFinished " + full + " [" + group + "] [" + name + "]");
    }
};

} // namespace kv::test
