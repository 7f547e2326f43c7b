/*
 * Implements Clock on CLOCK_MONOTONIC with a counter in nanoseconds and sleeps that resume after a
 * signal; systemClock() hands out one shared instance.
 */
#include "platform/PortingChoices.h"
#include "platform/time/Clock.h"

#include <cerrno>
#include <ctime>

namespace kv::platform {
namespace {

class SystemClock final : public Clock {
public:
    int64_t counter() const override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // 2 s and 5 ns give 2,000,000,005. The nanoseconds are added unscaled, which holds only
        // for a frequency of one billion.
        return static_cast<int64_t>(now.tv_sec) * CLOCK_FREQUENCY + now.tv_nsec;
    }

    int64_t frequency() const override { return CLOCK_FREQUENCY; }

    void sleepMilliseconds(int milliseconds) override
    {
        if (milliseconds < 0)
            milliseconds = 0;
        // 1500 ms becomes 1 s and 500,000,000 ns; the nanosecond field must stay below one
        // billion.
        timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
        timespec remaining{};
        while (nanosleep(&request, &remaining) != 0)
            request = remaining;
    }

    void sleepUntil(int64_t counter) override
    {
        static_assert(CLOCK_FREQUENCY == 1'000'000'000LL, "the counter counts CLOCK_MONOTONIC nanoseconds");
        // Such a moment has already passed, and a negative time would be refused by
        // clock_nanosleep.
        if (counter <= 0)
            return;
        const timespec until{static_cast<time_t>(counter / CLOCK_FREQUENCY),
                             static_cast<long>(counter % CLOCK_FREQUENCY)};
        // A signal ends the sleep early; the deadline stays the same.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
};

} // namespace

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace kv::platform
