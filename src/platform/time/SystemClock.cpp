#include "platform/PortingChoices.h"
#include "platform/time/Clock.h"

#include <ctime>

namespace kv::platform {
namespace {

class SystemClock final : public Clock {
public:
    int64_t counter() const override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * CLOCK_FREQUENCY + now.tv_nsec;
    }

    int64_t frequency() const override { return CLOCK_FREQUENCY; }

    void sleepMilliseconds(int milliseconds) override
    {
        if (milliseconds < 0)
            milliseconds = 0;
        timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
        timespec remaining{};
        while (nanosleep(&request, &remaining) != 0)
            request = remaining;
    }
};

} // namespace

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace kv::platform
