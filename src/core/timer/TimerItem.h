// One named script timer: counts seconds of the game clock (or of the real
// clock for a system timer) up to its period, then its core calls the Lua
// function in its onAction slot. Scripts see it as class "Timer".
#pragma once

#include "core/stream/DataStream.h"
#include "core/script/EventSlots.h"

#include <cstdint>

namespace kv {

class TimerItem {
public:
    static constexpr int32_t NAME_CAPACITY = 128;
    static constexpr int32_t USER_DATA_CAPACITY = 512;
    // Periods below this would never let an update end.
    static constexpr double MIN_PERIOD = 0.0001;

    TimerItem();
    ~TimerItem();
    TimerItem(const TimerItem&) = delete;
    TimerItem& operator=(const TimerItem&) = delete;

    // Scripts hold timers by id, so a freed timer is an error, not a dangling
    // pointer. The live timer of an id, or null.
    static TimerItem* byId(uint64_t id);
    uint64_t id() const { return id_; }

    // Restarts with a new period and user text (null: none). A period that
    // is too small becomes a one-shot that fires at the next update (logged).
    void set(double newPeriod, const char* text);
    // The timer is removed at the next update of its core.
    void stop();

    // Assigns a handler to an empty slot; false (logged) when the slot is
    // taken, the handler is empty or the event is out of range.
    [[nodiscard]] bool setEvent(int32_t event, const char* handler);
    // The handler name, "" when the slot is empty or out of range.
    const char* getEvent(int32_t event) const;

    void setName(const char* text);

    // The save record: u16 name length and name, the 512 bytes of user data,
    // elapsed, period, loop, in handler, real clock, then the 24 handler
    // names. Bytes handled, or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const;
    // Refuses (-1, logged) a name longer than 127 characters.
    [[nodiscard]] int32_t read(DataStream& in);

    char name[NAME_CAPACITY] = {};
    char userData[USER_DATA_CAPACITY] = {};
    double elapsed = 0.0;
    double period = 0.0;
    bool loop = false;
    bool inHandler = false;
    bool realClock = false;
    EventSlots events;
    // Removed while its core was calling handlers: it is freed, without
    // further handlers, once the handlers have returned.
    bool discarded = false;

private:
    uint64_t id_;
};

} // namespace kv
