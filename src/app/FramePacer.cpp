#include "app/FramePacer.h"

#include "platform/time/Clock.h"

namespace kv {

void FramePacer::afterPresent(double period)
{
    const int64_t now = clock_.counter();
    if (started_ && period > 0.0) {
        const int64_t periodTicks = static_cast<int64_t>(period * static_cast<double>(clock_.frequency()));
        const int64_t due = last_ + periodTicks;
        if (now < due) {
            clock_.sleepUntil(due);
            // Counted from the wake rather than from the due time, so that a
            // display a little faster than the aim is never run ahead of and
            // a late wake is not caught up with a short frame.
            last_ = clock_.counter();
            return;
        }
    }
    started_ = true;
    last_ = now;
}

} // namespace kv
