// Executing a dialog's commands and stepping a phrase program: each command
// resolves its object through the dialog's aliases, acts by its kind and
// leaves one trace line, success or failure. A failing command never stops
// its dialog.
#include "story/DialogCommands.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"

#include <cmath>

namespace kv {

namespace {

bool isSoundKind(int32_t kind)
{
    return kind == DIALOG_COMMAND_VOICE || kind == DIALOG_COMMAND_SOUND;
}

double elapsedOf(const DialogCommandPhrase& phrase, const CurrentTime& time)
{
    return time.game.time - phrase.start;
}

} // namespace

int32_t DialogCommands::resolveObject(DialogCommandScope& dialog, const DialogCommand& command)
{
    if (command.object.empty() || host_.stillframe())
        return 0;
    return dialog.findOrAddAlias(command.object, true);
}

bool DialogCommands::execute(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
    const CurrentTime& time, bool stop)
{
    const int32_t link = resolveObject(dialog, command);
    const int32_t kind = command.kind;
    const bool done = act(dialog, phrase, command, link, time, stop);
    if (!isSoundKind(kind))
        command.kind = DIALOG_COMMAND_DONE;
    else if (!stop)
        command.delay = -(std::abs(command.delay) + 100.0f);

    const double elapsed = elapsedOf(phrase, time);
    if (done) {
        logger().dialogInfo("%3.1f#%20s >> %20s(%s)\t\t\t>>>  %s:%s[[DLG_CMD]](%i)>", elapsed,
            command.object.c_str(), dialogCommandKindName(kind), command.text.c_str(), dialog.fullName().c_str(),
            dialog.labelName().c_str(), static_cast<int>(phrase.index));
        return true;
    }
    logger().dialogError("%3.1f#FAILED>>>    %s:%s[[DLG_CMD]](%i)>  #%s>> %s(%s)", elapsed, dialog.fullName().c_str(),
        dialog.labelName().c_str(), static_cast<int>(phrase.index), command.object.c_str(),
        dialogCommandKindName(kind), command.text.c_str());
    command.kind = DIALOG_COMMAND_INVALID;
    return false;
}

bool DialogCommands::act(DialogCommandScope& dialog, const DialogCommandPhrase& phrase, DialogCommand& command,
    int32_t link, const CurrentTime& time, bool stop)
{
    switch (command.kind) {
    case DIALOG_COMMAND_CAMERA:
        return playCamera(dialog, command, time);
    case DIALOG_COMMAND_VOICE:
        return stop || startVoice(dialog, phrase, command, link);
    case DIALOG_COMMAND_ANIM:
        return playModelAnimation(command, link, time, false);
    case DIALOG_COMMAND_FACE:
        return playModelAnimation(command, link, time, true);
    case DIALOG_COMMAND_TELEPORT:
        return host_.teleport(link, command.text, time);
    case DIALOG_COMMAND_HIDE:
        return host_.customize(link, command.text, false);
    case DIALOG_COMMAND_SHOW:
        return host_.customize(link, command.text, true);
    case DIALOG_COMMAND_SCRIPT:
        return postScriptCall(dialog, command, link);
    case DIALOG_COMMAND_LOOK:
        // A look the dialog cannot apply is its own logged matter; the
        // command itself has done its part.
        (void)dialog.aim(command.object, command.text);
        return true;
    case DIALOG_COMMAND_SOUND:
        return stop || startSound(dialog, phrase, command, link);
    case DIALOG_COMMAND_PLAY:
        return host_.playObject(link, true);
    case DIALOG_COMMAND_STOP:
        return host_.playObject(link, false);
    case DIALOG_COMMAND_RESET:
        return host_.resetObject(link);
    default:
        return false;
    }
}

bool DialogCommands::playCamera(DialogCommandScope& dialog, const DialogCommand& command, const CurrentTime& time)
{
    const DialogCameraResult result = host_.cameraCommands(command.text, time);
    if (result == DialogCameraResult::NotParsed)
        return logger().dialogError("Can't get command camera stack data");
    // The camera was asked to move: the dialog hands the view back at its
    // end even when the camera refused, so nothing stays half-taken.
    if (!dialog.dontRestoreCamera())
        dialog.markCameraChanged();
    return result == DialogCameraResult::Played;
}

bool DialogCommands::playModelAnimation(const DialogCommand& command, int32_t link, const CurrentTime& time,
    bool face)
{
    if (link == 0)
        return logger().dialogError(face ? "Can't play face animation on zero object"
                                         : "Can't play animation on zero object");
    const DialogObjectInfo object = host_.objectInfo(link);
    if (!object.exists || !object.isModel) {
        const char* name = object.exists ? object.name.c_str() : "NULL";
        if (face)
            return logger().dialogError("Can't play face animation for non-model object [%s]", name);
        return logger().dialogError("Can't play animation for non-model object [%s]", name);
    }
    return face ? host_.playFaceAnimation(link, command.text) : host_.playAnimation(link, command.text, time);
}

void DialogCommands::checkCompletion(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    DialogCommand& command, const CurrentTime& time, bool stop)
{
    // A voice ends where it started: on its model even when the camera has
    // gone to Stillframe since (which resolves no objects), as a scene sound
    // even when it has left Stillframe.
    if (command.kind == DIALOG_COMMAND_SOUND)
        checkSound(dialog, phrase, command, stop);
    else if (command.kind == DIALOG_COMMAND_VOICE)
        checkVoice(dialog, phrase, command, command.voiceLink, time, stop);
}

bool DialogCommands::runDue(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    std::vector<DialogCommand>& commands, const CurrentTime& time)
{
    const double elapsed = elapsedOf(phrase, time);
    bool pending = false;
    for (DialogCommand& command : commands) {
        if (command.kind == DIALOG_COMMAND_INVALID || command.kind == DIALOG_COMMAND_DONE)
            continue;
        if (static_cast<double>(command.delay) > elapsed) {
            pending = true;
            continue;
        }
        if (command.delay >= 0.0f)
            (void)execute(dialog, phrase, command, time, false);
        checkCompletion(dialog, phrase, command, time, false);
        // A command that failed in this step still counts until the next.
        if (command.kind != DIALOG_COMMAND_DONE)
            pending = true;
    }
    return pending;
}

void DialogCommands::stopAll(DialogCommandScope& dialog, const DialogCommandPhrase& phrase,
    std::vector<DialogCommand>& commands, const CurrentTime& time)
{
    for (DialogCommand& command : commands) {
        if (command.kind == DIALOG_COMMAND_INVALID || command.kind == DIALOG_COMMAND_DONE)
            continue;
        if (command.delay >= 0.0f)
            (void)execute(dialog, phrase, command, time, true);
        else
            checkCompletion(dialog, phrase, command, time, true);
    }
}

} // namespace kv
