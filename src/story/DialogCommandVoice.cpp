// Voices and sounds of a dialog's phrases: a voice speaks through its model
// (which becomes the dialog's current speaker) or, without one, plays as a
// scene sound on the voice channel; either way it opens a subtitle that
// closes when the voice ends or is cut. Sounds are effect-channel scene
// sounds that may follow an object. Both stay started until the completion
// check finds them over.
#include "story/DialogCommandVoice.h"
#include "story/DialogCommands.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"

#include <cstdio>

namespace kv {

namespace {

const std::string& voiceTextOf(const DialogCommandPhrase& phrase, const DialogCommand& command)
{
    return command.text.empty() ? phrase.id : command.text;
}

// The delay the command was stored with, also once it has started.
double storedDelay(const DialogCommand& command)
{
    return command.delay >= 0.0f ? command.delay : -static_cast<double>(command.delay) - 100.0;
}

} // namespace

DialogVoiceName splitDialogVoice(const std::string& voiceText)
{
    DialogVoiceName voice;
    const size_t slash = voiceText.find('\\');
    if (slash == std::string::npos) {
        logger().error("INVALID dialog phrase voice name [%s]", voiceText.c_str());
        return voice;
    }
    voice.valid = true;
    voice.group = voiceText.substr(0, slash);
    voice.name = voiceText.substr(slash + 1);
    return voice;
}

std::string dialogSoundName(const std::string& dialogFullName, const std::string& file, int32_t phraseIndex)
{
    return dialogFullName + '.' + file + '.' + std::to_string(phraseIndex);
}

bool DialogCommands::startVoice(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    DialogCommand& command, int32_t link)
{
    const DialogVoiceName voice = splitDialogVoice(voiceTextOf(phrase, command));
    dialog.subtitleStarted(voice.group, voice.name);
    // A voice text that names no recording has nothing to play; its
    // subtitle never closes because the voice never started.
    if (!voice.valid)
        return false;
    const std::string path = voice.path();
    if (link != 0) {
        const DialogObjectInfo object = host_.objectInfo(link);
        if (object.exists && !object.isModel)
            return logger().dialogError("Can't play voice [%s] for not-model object [%s]", path.c_str(),
                object.name.c_str());
        if (!host_.playVoice(link, path))
            return logger().error("Can't play voice [%s] for object [%s]", path.c_str(), command.object.c_str());
        command.voiceLink = link;
        dialog.speakerStarted(link);
        return true;
    }
    if (!host_.playSceneSound(voice.soundName(dialog.fullName()), path, DialogSoundChannel::Voice))
        return logger().error("Can't play voice [%s]", path.c_str());
    command.voiceLink = 0;
    return true;
}

bool DialogCommands::startSound(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    const DialogCommand& command, int32_t link)
{
    const std::string name = dialogSoundName(dialog.fullName(), command.text, phrase.index);
    if (!host_.playSceneSound(name, command.text, DialogSoundChannel::Effect))
        return logger().error("Can't play sound [%s] for object [%s]", command.text.c_str(), command.object.c_str());
    if (link != 0)
        (void)host_.linkSceneSound(name, DialogSoundChannel::Effect, link);
    return true;
}

void DialogCommands::checkSound(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    DialogCommand& command, bool stop)
{
    const std::string name = dialogSoundName(dialog.fullName(), command.text, phrase.index);
    if (!stop && host_.sceneSoundPlaying(name, DialogSoundChannel::Effect))
        return;
    (void)host_.deleteSceneSound(name, DialogSoundChannel::Effect);
    command.kind = DIALOG_COMMAND_DONE;
    logger().dialogInfo("Dialog: Stopped sound [%s]", name.c_str());
}

void DialogCommands::checkVoice(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    DialogCommand& command, int32_t link, const CurrentTime& time, bool stop)
{
    const DialogVoiceName voice = splitDialogVoice(voiceTextOf(phrase, command));
    const std::string path = voice.path();
    const std::string soundName = voice.soundName(dialog.fullName());
    // A voice nobody can hear still lasts as long as its recording, so its
    // subtitle stays up for reading. A phrase cut short ends it at once all
    // the same, or its subtitle would never close.
    if (!stop && host_.voicesQuiet()) {
        const double elapsed = time.game.time - phrase.start;
        if (elapsed >= 0.0 && elapsed < storedDelay(command) + host_.voiceLength(path))
            return;
    }
    if (link != 0) {
        if (!stop && host_.voicePlaying(link))
            return;
        (void)host_.stopVoice(link);
    } else {
        if (!stop && host_.sceneSoundPlaying(soundName, DialogSoundChannel::Voice))
            return;
        (void)host_.deleteSceneSound(soundName, DialogSoundChannel::Voice);
    }
    dialog.subtitleFinished(voice.group, voice.name);
    command.kind = DIALOG_COMMAND_DONE;
    logger().dialogInfo("Dialog: Stopped voice [%s]", soundName.c_str());
}

} // namespace kv
