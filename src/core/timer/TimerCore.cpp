/*
 * Counts time on a list of named timers and calls their handlers when a period is over. An update
 * works in two passes: the first adds the frame's delta and fires what is due, the second removes
 * timers that have run out or were stopped. Handlers may call back into the same core, so a depth
 * counter guards the list: while it is above 0 a removed timer is only stopped and marked as
 * discarded, and the second pass of an update frees it once no handler runs. Lookup by name,
 * counting and saving pass over the marked ones.
 */
#include "core/timer/TimerCore.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/timer/TimerHandlerCaller.h"

#include <cmath>
#include <cstring>
#include <string>

namespace kv {

namespace {

// The smallest timer record: empty name, user data, two doubles, three
// flags and 24 empty handler names.
constexpr int32_t MIN_RECORD_SIZE = 2 + TimerItem::USER_DATA_CAPACITY + 8 + 8 + 3 + 2 * S_EVENT_COUNT;

} // namespace

TimerCore::~TimerCore()
{
    release();
}

TimerItem* TimerCore::create(const char* name, double period, const char* userData, bool realClock)
{
    // A missing name skips this check and still makes a timer, under the fixed error name below.
    // Names of discarded timers can be used again, as find() passes over them.
    if (name && find(name)) {
        if (caller_)
            caller_->printCallSite();
        logger().scriptError("Cannot create timer [%s]. This identifier already in use", name);
        return nullptr;
    }
    auto timer = std::make_unique<TimerItem>();
    if (!name) {
        logger().scriptError("Can't create timer with NULL name!!!");
        timer->setName("ERROR TIMER!!!");
    } else {
        timer->setName(name);
    }
    timer->set(period, userData);
    timer->realClock = realClock;
    timers_.push_back(std::move(timer));
    // The list holds pointers, so this address stays good when the list grows or is reordered.
    return timers_.back().get();
}

TimerItem* TimerCore::find(const char* name, int32_t* index) const
{
    if (!name) {
        logger().scriptError("Can't find timer with NULL name.");
        return nullptr;
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        TimerItem* timer = timers_[i].get();
        if (!timer->discarded && std::strcmp(timer->name, name) == 0) {
            if (index)
                *index = static_cast<int32_t>(i);
            return timer;
        }
    }
    return nullptr;
}

int32_t TimerCore::count() const
{
    int32_t live = 0;
    for (const auto& timer : timers_)
        live += timer->discarded ? 0 : 1;
    return live;
}

TimerItem* TimerCore::at(int32_t index) const
{
    // Positions include discarded timers, so during a handler a valid index may lie beyond
    // count().
    return index >= 0 && static_cast<size_t>(index) < timers_.size() ? timers_[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

void TimerCore::update(const CurrentTime& time)
{
    traceStandIn("timers");
    // Handlers only append or mark timers, so indices and pointers hold
    // across the calls.
    for (size_t i = 0; i < timers_.size(); ++i) {
        TimerItem* timer = timers_[i].get();
        // Written as negations so that a NaN period (a script's field, a
        // saved game) counts as stopped instead of firing every frame.
        if (timer->discarded || !(timer->period >= 0.0))
            continue;
        timer->elapsed += timer->realClock ? time.real.delta : time.game.delta;
        if (timer->elapsed < timer->period)
            continue;
        // A one-shot keeps its full elapsed time, so the second pass removes it, unless its
        // handler leaves elapsed below the period.
        if (!timer->loop) {
            callEvent(*timer, S_EVENT_ON_ACTION);
            continue;
        }
        // A handler may stop the timer or change its period: a period below
        // the minimum would never let this loop end.
        int32_t firings = 0;
        while (timer->loop && !timer->discarded && timer->period >= TimerItem::MIN_PERIOD &&
               timer->elapsed >= timer->period) {
            // Far enough behind, subtracting a period no longer even changes
            // the elapsed time.
            if (firings == MAX_FIRINGS_PER_UPDATE) {
                logger().error("Timer [%s] is %g periods behind: the periods left are dropped", timer->name,
                               timer->elapsed / timer->period);
                // Keeps only the part of a period left over, which is below the period, so the
                // second pass lets the timer live.
                timer->elapsed = std::fmod(timer->elapsed, timer->period);
                break;
            }
            // For example, 1.2 elapsed with a period of 0.5 fires twice and leaves 0.2 for later
            // frames.
            callEvent(*timer, S_EVENT_ON_ACTION);
            ++firings;
            if (timer->period > 0.0)
                timer->elapsed -= timer->period;
        }
    }
    if (callingHandlers())
        return;
    // The index stays put after a removal because the last timer has moved into that slot. A
    // discarded timer gets no release call here: remove() has made it already, and removeAll()
    // makes none.
    for (size_t i = 0; i < timers_.size();) {
        const TimerItem& timer = *timers_[i];
        if (timer.discarded || !(timer.period >= 0.0) || !(timer.elapsed < timer.period))
            removeNow(static_cast<int32_t>(i), !timer.discarded);
        else
            ++i;
    }
}

void TimerCore::callEvent(TimerItem& timer, int32_t event)
{
    if (!caller_ || timer.events[event].empty())
        return;
    // A copy: the slots may be read over while the handler runs.
    const std::string handler = timer.events[event];
    // The same timer can be entered again from its own handler, so the old flag is put back rather
    // than cleared.
    const bool wasInHandler = timer.inHandler;
    timer.inHandler = true;
    ++handlerDepth_;
    // No exception may escape: the depth would stay above 0 and no timer would be freed again.
    try {
        caller_->callHandler(handler.c_str(), timer);
    } catch (...) {
        logger().error("Exception %s(%s* [%s]): Unknown", handler.c_str(), "TimerItem", timer.name);
    }
    --handlerDepth_;
    timer.inHandler = wasInHandler;
}

void TimerCore::removeNow(int32_t index, bool callRelease)
{
    TimerItem* timer = timers_[static_cast<size_t>(index)].get();
    if (callRelease)
        callEvent(*timer, S_EVENT_ON_RELEASE);
    timer->stop();
    // The release handler above has returned by now, so a depth above 0 means an outer handler is
    // still running and may hold a pointer to this timer.
    if (callingHandlers() || timer->inHandler) {
        timer->discarded = true;
        return;
    }
    // The release handler may have appended timers: the last one is read now.
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].get() == timer) {
            timers_[i] = std::move(timers_.back());
            timers_.pop_back();
            return;
        }
    }
}

void TimerCore::remove(int32_t index)
{
    TimerItem* timer = at(index);
    if (!timer)
        return;
    // From inside the timer's own handler this is logged but still goes ahead: the timer is marked
    // and freed later.
    if (timer->inHandler)
        logger().scriptError("Timer Core remove(): Timer '%s' CAN'T delete inside self event handler: \r\n\r\n"
                             "SCRIPT RECURSION????",
                             timer->name);
    removeNow(index, !timer->discarded);
}

bool TimerCore::remove_element(const char* name)
{
    TimerItem* timer = find(name);
    if (!timer) {
        if (caller_)
            caller_->printCallSite();
        return logger().scriptError(" Cannot delete timer [%s]. Timer with requested name not found",
                                    name ? name : "NULL");
    }
    if (timer->inHandler)
        return logger().scriptError("Timer Core remove_element(): Timer '%s' CAN'T delete inside self event handler "
                                    "[%s]",
                                    timer->name, timer->getEvent(S_EVENT_ON_ACTION));
    // Only stops it: the release handler runs when the second pass of an update takes it out.
    timer->stop();
    return true;
}

void TimerCore::removeAll()
{
    if (debug)
        logger().scriptInfo("Timer Core: All timers DELETED");
    if (!callingHandlers()) {
        timers_.clear();
        return;
    }
    for (auto& timer : timers_) {
        timer->stop();
        timer->discarded = true;
    }
}

void TimerCore::release()
{
    if (count() > 0) {
        logger().error("Found unreleased timers:");
        for (size_t i = 0; i < timers_.size(); ++i)
            if (!timers_[i]->discarded)
                logger().error("\t%i: [%s]", static_cast<int>(i), timers_[i]->name);
    }
    removeAll();
}

int32_t TimerCore::write(DataStream& out) const
{
    const int32_t live = count();
    int32_t total = out.writeValue(live);
    if (total < 0)
        return total;
    for (const auto& timer : timers_) {
        if (timer->discarded)
            continue;
        const int32_t written = timer->write(out);
        if (written < 0)
            return written;
        total += written;
    }
    return total;
}

int32_t TimerCore::read(DataStream& in)
{
    removeAll();
    int32_t n = 0;
    int32_t total = in.readValue(n);
    if (total != static_cast<int32_t>(sizeof n)) {
        logger().error("Timer list cut short");
        return total < 0 ? total : -1;
    }
    const int32_t left = in.size() - in.tell();
    // Checked before reserve() so that a broken count cannot ask for a huge block. Dividing the
    // bytes left avoids the overflow that n * MIN_RECORD_SIZE could hit.
    if (n < 0 || n > left / MIN_RECORD_SIZE) {
        logger().error("Timer count %d does not fit the %d bytes left", n, left);
        return -1;
    }
    std::vector<std::unique_ptr<TimerItem>> loaded;
    loaded.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        auto timer = std::make_unique<TimerItem>();
        const int32_t moved = timer->read(in);
        if (moved < 0)
            return moved;
        total += moved;
        loaded.push_back(std::move(timer));
    }
    // Under a handler the old timers, now marked, must stay in the list until it returns, so the
    // new ones are added behind them.
    if (callingHandlers()) {
        for (auto& timer : loaded)
            timers_.push_back(std::move(timer));
    } else {
        timers_ = std::move(loaded);
    }
    return total;
}

} // namespace kv
