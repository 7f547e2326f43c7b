// The program a dialog is playing: private copies of one phrase's commands
// (or of its skip program), the clock time it started at and how long it
// still lasts once its last command is over. A phrase ends `delay` seconds
// after the step in which its last command finished; a negative delay keeps
// it until it is cut short.
#pragma once

#include "story/DialogCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class Dialog;

class DialogPhraseRunner {
public:
    // start: idle, or loaded and waiting for its first step.
    static constexpr double IDLE = -1.0;
    static constexpr double LOADED = 0.0;
    // The end before the last command is known to be over.
    static constexpr double END_UNKNOWN = 10'000'000.0;
    // Added to the start so that a phrase started at clock 0 is not taken
    // for one that is only loaded.
    static constexpr double START_EPSILON = 1e-10;

    explicit DialogPhraseRunner(Dialog& owner) : owner_(owner) {}

    bool idle() const { return start < 0.0; }
    const std::string& phraseId() const { return phraseId_; }
    // Frees the copies; idle, delay 0.
    void clear();
    // Copies `program`, ready to start at the next step.
    void load(const std::vector<DialogCommand>& program, const std::string& phraseId, double phraseDelay);
    // Seconds since the program started at the clock of `time`.
    double elapsed(const CurrentTime& time) const;

    // One step: starts a loaded program, runs the commands due and ends the
    // program when its time is over. Nothing while idle.
    void step(const CurrentTime& time);
    // Cuts a loaded or running program short: commands not yet run take
    // effect at once (voices and sounds never start), started voices and
    // sounds stop; the runner becomes idle.
    void stop(const CurrentTime& time);

    // Clock seconds (game clock) at which the program started, plus
    // START_EPSILON; IDLE or LOADED otherwise.
    double start = IDLE;
    // The phrase delay still to apply; -1 once applied.
    double delay = 0.0;
    // Seconds after start at which the program ends.
    double end = END_UNKNOWN;
    std::vector<DialogCommand> commands;

private:
    Dialog& owner_;
    std::string phraseId_;
};

} // namespace kv
