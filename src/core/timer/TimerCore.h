// Stand-in until script timers are built: a timer core without timers.
#pragma once

namespace kv {

class CurrentTime;

class TimerCore {
public:
    void update(const CurrentTime& time);
    void removeAll() {}
};

} // namespace kv
