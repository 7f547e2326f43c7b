// A set of named script timers, advanced once per frame. The game core owns
// the global one; every scene owns one more, saved with the scene.
//
// Handlers may create, stop, delete or empty timers of the core that is
// calling them: while any handler of this core runs nothing is freed; the
// removed timers are marked and freed by the update once the handlers have
// returned.
#pragma once

#include "core/stream/DataStream.h"
#include "core/timer/TimerItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class CurrentTime;
class TimerHandlerCaller;

class TimerCore {
public:
    // A looping timer fires once for every whole period it has counted. One
    // that is further behind than this (its elapsed time set by a script or
    // read from a save) fires this many times in one update and drops the
    // rest of its periods, logged: catching up would never end.
    static constexpr int32_t MAX_FIRINGS_PER_UPDATE = 20000;

    TimerCore() = default;
    ~TimerCore();
    TimerCore(const TimerCore&) = delete;
    TimerCore& operator=(const TimerCore&) = delete;

    // Null: handlers are not called.
    void setCaller(TimerHandlerCaller* caller) { caller_ = caller; }
    TimerHandlerCaller* caller() const { return caller_; }

    // A new timer on the game clock (realClock false) or the real clock; null
    // (logged) when the name is taken.
    TimerItem* create(const char* name, double period, const char* userData, bool realClock);
    // The timer of that exact name (case matters) and its index, or null.
    TimerItem* find(const char* name, int32_t* index = nullptr) const;
    int32_t count() const;
    TimerItem* at(int32_t index) const;

    void update(const CurrentTime& time);

    // Calls the onRelease handler and frees the timer; the last timer takes
    // its place.
    void remove(int32_t index);
    // Script delete: stops the timer; false (logged) when absent or running
    // its own handler.
    bool remove_element(const char* name);
    // Frees every timer without calling handlers.
    void removeAll();
    // Reports timers left behind, then removeAll.
    void release();

    // int32 count, then each timer's record.
    [[nodiscard]] int32_t write(DataStream& out) const;
    // Replaces the timers with those of the stream; negative on failure
    // (the core is then left empty).
    [[nodiscard]] int32_t read(DataStream& in);

    bool debug = false;

private:
    void callEvent(TimerItem& timer, int32_t event);
    void removeNow(int32_t index, bool callRelease);
    bool callingHandlers() const { return handlerDepth_ > 0; }

    std::vector<std::unique_ptr<TimerItem>> timers_;
    TimerHandlerCaller* caller_ = nullptr;
    int32_t handlerDepth_ = 0;
};

} // namespace kv
