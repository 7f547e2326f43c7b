/*
 * Plays one phrase's commands against the game clock. load copies the program and marks it loaded,
 * the first step starts the clock, later steps run what is due, and the program ends by time in
 * step or early in stop. The field start doubles as the state: negative is idle, zero is loaded,
 * above zero is running.
 */
#include "story/DialogPhraseRunner.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "story/Dialog.h"
#include "story/DialogHost.h"

namespace kv {

void DialogPhraseRunner::clear()
{
    commands.clear();
    commands.shrink_to_fit();
    start = IDLE;
    delay = 0.0;
}

void DialogPhraseRunner::load(const std::vector<DialogCommand>& program, const std::string& phraseId,
    double phraseDelay)
{
    // Clearing comes first, so the program passed in must not be this runner's own command list.
    clear();
    commands = program;
    phraseId_ = phraseId.substr(0, DialogPhrase::MAX_ID);
    start = LOADED;
    delay = phraseDelay;
}

double DialogPhraseRunner::elapsed(const CurrentTime& time) const
{
    return time.game.time - start;
}

void DialogPhraseRunner::step(const CurrentTime& time)
{
    if (idle())
        return;
    if (start == LOADED) {
        logger().dialogInfo("--------- phrase %i -------", owner_.phraseIndex());
        owner_.postEvent(DIALOG_ON_PHRASE_STARTED);
        // At clock 5.0 the start lies just above 5.0, so elapsed time is slightly negative and the
        // commands wait for a later step.
        start = time.game.time + START_EPSILON;
        end = END_UNKNOWN;
    }
    const double e = elapsed(time);
    if (e < 0.0)
        return;
    if (e <= end) {
        const DialogCommandPhrase phrase{owner_.phraseIndex(), phraseId_, start};
        DialogCommands& run = owner_.host().commands();
        bool pending = false;
        for (DialogCommand& command : commands) {
            if (command.kind == DIALOG_COMMAND_INVALID || command.kind == DIALOG_COMMAND_DONE)
                continue;
            if (command.delay > e) {
                pending = true;
                continue;
            }
            // A started voice or sound carries a negative delay: it is only
            // checked until it is over.
            if (command.delay >= 0.0f)
                (void)run.execute(owner_, phrase, command, time, false);
            run.checkCompletion(owner_, phrase, command, time, false);
            pending = pending || command.kind != DIALOG_COMMAND_DONE;
        }
        // Runs once, when no command is left: done at 2.5 with a delay of 1.0 gives an end of 3.5,
        // and the -1 keeps later steps from moving it. A delay of 0 ends the phrase in this same
        // step.
        if (!pending && delay >= 0.0) {
            end = e + delay;
            delay = -1.0;
        }
    }
    if (e >= end) {
        // Idle is set before the event is posted, as in stop.
        start = IDLE;
        owner_.postEvent(DIALOG_ON_PHRASE_FINISHED);
    }
}

void DialogPhraseRunner::stop(const CurrentTime& time)
{
    if (idle())
        return;
    const DialogCommandPhrase phrase{owner_.phraseIndex(), phraseId_, start};
    DialogCommands& run = owner_.host().commands();
    for (DialogCommand& command : commands) {
        if (command.kind == DIALOG_COMMAND_INVALID || command.kind == DIALOG_COMMAND_DONE)
            continue;
        // What had not run takes effect now (voices and sounds never start);
        // what had started is stopped.
        if (command.delay >= 0.0f)
            (void)run.execute(owner_, phrase, command, time, true);
        else
            run.checkCompletion(owner_, phrase, command, time, true);
    }
    start = IDLE;
    owner_.postEvent(DIALOG_ON_PHRASE_FINISHED);
}

} // namespace kv
