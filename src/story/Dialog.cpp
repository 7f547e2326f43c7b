/*
 * Steps a dialog through the phrases of its label and posts its events to the script functions
 * named as handlers. play() only sets the phrase index; update() asks advance() for a program
 * whenever the runner is idle, then steps the runner. stop() and skip() go through the same
 * advance() with its skip argument set, so picking a program and finishing happen in one place.
 * They share the phrase index, which says whether the dialog plays, and the final-program flag,
 * which refuses skip and stop until the next ordinary advance.
 */
#include "story/Dialog.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "story/DialogData.h"
#include "story/DialogHost.h"

#include <array>
#include <limits>

namespace kv {

namespace {

constexpr std::array<const char*, DIALOG_HANDLER_COUNT> DIALOG_EVENT_LABELS = {
    "Dialog.onStarted",        "Dialog.onFinished",         "Dialog.onPhraseStarted",
    "Dialog.onPhraseFinished", "Dialog.onSubtitleStarted", "Dialog.onSubtitleFinished",
};

// Label "a" of data "intro" gives "intro.a", cut to 127 characters. A null label gives an empty
// name, which pop() later takes as the sign of a restored dialog.
std::string dialogFullName(const char* dataName, const char* label)
{
    if (!label)
        return std::string();
    return (std::string(dataName) + "." + label).substr(0, Dialog::MAX_NAME_TEXT);
}

// Main thread only, like the dialogs themselves; 0 is skipped when the
// count wraps so that no handle ever carries it.
uint32_t nextDialogSerial()
{
    static uint32_t last = 0;
    if (++last == 0)
        ++last;
    return last;
}

} // namespace

const char* dialogEventLabel(int32_t handler)
{
    return handler >= 0 && handler < DIALOG_HANDLER_COUNT ? DIALOG_EVENT_LABELS[static_cast<size_t>(handler)] : "";
}

// The full name is built from label_ after its cut, so label_ must stay declared before fullName_
// in the class.
Dialog::Dialog(ResourceEntry& entry, DialogHost& host, int32_t sceneLink, const char* label)
    : GameObject(entry.name()),
      label_(label ? std::string(label).substr(0, MAX_NAME_TEXT) : std::string()),
      fullName_(dialogFullName(entry.name(), label ? label_.c_str() : nullptr)),
      dataName_(entry.name()),
      entry_(&entry),
      host_(host),
      sceneLink_(sceneLink),
      serial_(nextDialogSerial()),
      runner_(*this)
{
}

Dialog::~Dialog()
{
    (void)release();
    // The entry keeps a pointer to every dialog in its list: one destroyed
    // while still listed must not stay there. Only a pushed dialog can be.
    if (pushed() && entry_ && entry_->owners().indexOf(this) >= 0)
        (void)entry_->pop(*this);
}

int32_t Dialog::sceneIndex() const
{
    return sceneLink_ != 0 ? sceneLink_ : GameObject::link(nullptr);
}

bool Dialog::release()
{
    runner_.clear();
    aliases_.clear();
    return true;
}

void Dialog::resourceGone()
{
    runner_.clear();
    // With the entry gone data() gives null, so a dialog still playing finishes with an error at
    // its next advance().
    entry_ = nullptr;
}

bool Dialog::push()
{
    if (pushed())
        return logger().error("Can't push dialog [%s] twice", fullName_.c_str());
    if (!entry_ || !entry_->push(*this))
        return false;
    flags_ |= FLAG_PUSHED;
    return true;
}

bool Dialog::pop()
{
    if (!pushed())
        return logger().error("Can't pop dialog [%s]: push first", fullName_.c_str());
    // restoreState() can set the pushed flag without any listing, so the list itself is asked
    // before popping.
    if (entry_ && entry_->owners().indexOf(this) >= 0) {
        if (!entry_->pop(*this))
            return false;
        flags_ &= ~FLAG_PUSHED;
        return true;
    }
    logger().error("Can't delete %s [%s] from %s references list [%s]", "dialog", fullName_.c_str(),
        entry_ ? entry_->slot().title() : "dialog data", dataName_.c_str());
    // A dialog restored from a saved game says it was pushed but was never
    // listed: it counts as popped.
    if (fullName_.empty()) {
        flags_ &= ~FLAG_PUSHED;
        return true;
    }
    return logger().error("Can't pop %s [%s] instance from repository", "dialog", fullName_.c_str());
}

// play(3) stores 2, and the next update's advance() raises it to 3 before loading.
bool Dialog::play(int32_t firstPhrase)
{
    if (isPlaying())
        return logger().scriptError("Dialog[%s]: Can't play: Stop first", fullName_.c_str());
    // The first phrase is loaded by the next update. The lowest number
    // stays as it is rather than wrap round into a playing index.
    phraseIndex_ = firstPhrase == std::numeric_limits<int32_t>::min() ? firstPhrase : firstPhrase - 1;
    flags_ &= ~FLAG_CAMERA_CHANGED;
    postEvent(DIALOG_ON_STARTED);
    return true;
}

bool Dialog::stop()
{
    if (!isPlaying())
        return logger().error("Can't stop dialog: play first");
    if ((flags_ & FLAG_FINAL_PROGRAM) != 0)
        return false;
    const CurrentTime time = host_.currentTime();
    runner_.stop(time);
    // advance() turns this mark into the end phrase's index or finishes, so it does not outlast
    // the call. The result is dropped because finishing at once is a good stop too.
    phraseIndex_ = PHRASE_STOP_REQUEST;
    (void)advance(true, time);
    return true;
}

bool Dialog::skip()
{
    if ((flags_ & FLAG_FINAL_PROGRAM) != 0)
        return false;
    const CurrentTime time = host_.currentTime();
    if (runner_.idle())
        return true;
    if (!advance(true, time))
        return logger().scriptError("Can't skip phrase [%i] in dialog [%s]", phraseIndex_, fullName_.c_str());
    return true;
}

void Dialog::restoreState(int32_t phraseIndex, uint32_t flags)
{
    // Nothing is loaded here: with index 2 restored and the runner idle, the next update() loads
    // phrase 3.
    phraseIndex_ = phraseIndex;
    flags_ = flags;
}

const std::string& Dialog::handler(int32_t which) const
{
    static const std::string none;
    return which >= 0 && which < DIALOG_HANDLER_COUNT ? handlers_[static_cast<size_t>(which)] : none;
}

void Dialog::setHandler(int32_t which, std::string functionName)
{
    if (which >= 0 && which < DIALOG_HANDLER_COUNT)
        handlers_[static_cast<size_t>(which)] = std::move(functionName);
}

void Dialog::setDontRestoreCamera(bool on)
{
    flags_ = on ? flags_ | FLAG_DONT_RESTORE_CAMERA : flags_ & ~FLAG_DONT_RESTORE_CAMERA;
}

void Dialog::markCameraChanged()
{
    if (!dontRestoreCamera())
        flags_ |= FLAG_CAMERA_CHANGED;
}

void Dialog::speakerStarted(int32_t link)
{
    aliases_.speakerStarted(GameObjectLink(link));
}

void Dialog::subtitleStarted(const std::string& group, const std::string& name)
{
    postEvent(DIALOG_ON_SUBTITLE_STARTED, {group, name});
}

void Dialog::subtitleFinished(const std::string& group, const std::string& name)
{
    postEvent(DIALOG_ON_SUBTITLE_FINISHED, {group, name});
}

void Dialog::postEvent(int32_t which, std::initializer_list<std::string_view> extra)
{
    const char* const label = dialogEventLabel(which);
    const std::string& function = handler(which);
    if (function.empty()) {
        logger().dialogInfo("%s (skip event)", label);
        return;
    }
    ScriptEvent event;
    // The function comes first, then the full name, then the extras; after one failed addArg the
    // rest are not tried and the event is dropped.
    bool made = event.addArg(function) && event.addArg(fullName_);
    for (const std::string_view text : extra)
        made = made && event.addArg(text);
    if (!made) {
        logger().dialogError("Can't post %s: out of memory", label);
        return;
    }
    host_.postEvent(label, event);
}

bool Dialog::update(const CurrentTime& time, int32_t)
{
    if (!isPlaying())
        return true;
    // Phrases that end in this step hand over with no time passing.
    CurrentTime step = time;
    do {
        // Going past the last phrase also gives true; the index is then -2, so isPlaying() ends
        // the loop.
        if (runner_.idle() && !advance(false, step))
            return false;
        runner_.step(step);
        if (!runner_.idle())
            return true;
        step.game.delta = 0.0;
        step.world.delta = 0.0;
        step.real.delta = 0.0;
    } while (isPlaying());
    return true;
}

const KvDialogData* Dialog::data()
{
    if (!entry_)
        return nullptr;
    ResourceSlot& slot = entry_->slot();
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    // The cast is unchecked: the entry given to the constructor must hold dialog data.
    return static_cast<const KvDialogData*>(slot.data());
}

// In a label of three phrases whose last is the end phrase, ordinary calls take the index from 0
// to 1, 2 and 3, and finish at 4. A skip in phrase 1 keeps the index at 1 and loads its skip
// program, so the next ordinary call goes on to 2. A stop enters with -100 and leaves with 3.
bool Dialog::advance(bool skip, const CurrentTime& time)
{
    if (!skip) {
        // A saved game may carry any index: the last one stays past every
        // label rather than wrap round.
        if (phraseIndex_ < std::numeric_limits<int32_t>::max())
            ++phraseIndex_;
        flags_ &= ~FLAG_FINAL_PROGRAM;
    } else if (phraseIndex_ == 0) {
        phraseIndex_ = 1;
    }
    const KvDialogData* const package = data();
    if (!package) {
        finish(time);
        return logger().dialogError("Can't read dialog [%s] data", fullName_.c_str());
    }
    const DialogLabel* const label = package->findLabel(label_);
    if (!label) {
        finish(time);
        return logger().dialogError("Can't play dialog [%s] label %s: Label not found", fullName_.c_str(),
            label_.c_str());
    }
    const int32_t count = static_cast<int32_t>(label->phrases.size());
    // Only an ordinary advance reports an empty label; a skip or stop falls through to the checks
    // below, which finish without a log.
    if (!skip && count == 0) {
        finish(time);
        return logger().dialogError("Can't play dialog [%s] label %s: Label is EMPTY", fullName_.c_str(),
            label_.c_str());
    }
    const bool hasEnd = label->endPhrase() != nullptr;
    // Must come before the range check, which would take -100 for an index below 1 and finish
    // without the end phrase.
    if (phraseIndex_ == PHRASE_STOP_REQUEST) {
        if (!hasEnd) {
            finish(time);
            return false;
        }
        phraseIndex_ = count;
    }
    if (phraseIndex_ > count || phraseIndex_ < 1) {
        finish(time);
        return true;
    }
    const DialogPhrase& phrase = label->phrases[static_cast<size_t>(phraseIndex_ - 1)];
    if (phraseIndex_ == count && hasEnd) {
        flags_ |= FLAG_FINAL_PROGRAM;
        runner_.load(phrase.commands, phrase.id, phrase.delay);
        return true;
    }
    if (!skip) {
        runner_.load(phrase.commands, phrase.id, phrase.delay);
        return true;
    }
    // Only a skip gets this far. With no skip program nothing is loaded, leaving the next idle
    // update() to move on to the following phrase.
    runner_.stop(time);
    if (!phrase.skip.empty()) {
        runner_.load(phrase.skip, phrase.id, 0.0);
        flags_ |= FLAG_FINAL_PROGRAM;
    } else {
        logger().dialogInfo("Warning: Can't play skip phrase %i in dialog [%s]: Skip program NOT defined",
            phraseIndex_, fullName_.c_str());
    }
    return true;
}

void Dialog::finish(const CurrentTime& time)
{
    // After stop() this is the second runner_.stop() in a row, so the runner must accept being
    // stopped when it already is.
    runner_.stop(time);
    // Set before the event is posted, so isPlaying() is already false by then.
    phraseIndex_ = PHRASE_FINISHED;
    postEvent(DIALOG_ON_FINISHED);
    if ((flags_ & FLAG_CAMERA_CHANGED) != 0)
        (void)host_.commands().host().stopCameraBlender(time);
}

} // namespace kv
