// A scene's sky as far as the saved record reaches it, until the sky is
// drawn: the clouds' drift, the flags, the weather and the time of day.
#pragma once

#include <cstdint>

namespace kv {

class DataStream;

class SceneSky {
public:
    static constexpr uint32_t FLAG_REGISTERED = 0x2;
    static constexpr uint32_t FLAG_PUSHED = 0x4;
    static constexpr uint32_t FLAG_HIDDEN = 0x8;
    // Two drift floats, flags, weather, time of day.
    static constexpr int32_t RECORD_SIZE = 5 * 4;

    float cloudOffset[2] = {0.0f, 0.0f};
    uint32_t flags = 0;
    // 0 clear, 1 clouds, 2 rain, 3 fog.
    int32_t weather = 0;
    // 0 morning, 1 day, 2 evening, 3 night.
    int32_t timeOfDay = 1;

    static constexpr int32_t WEATHER_COUNT = 4;
    static constexpr int32_t TIME_OF_DAY_COUNT = 4;
    static constexpr bool validWeather(int32_t value) { return value >= 0 && value < WEATHER_COUNT; }
    static constexpr bool validTimeOfDay(int32_t value) { return value >= 0 && value < TIME_OF_DAY_COUNT; }

    // The 20-byte record; bytes moved or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A restored sky is neither registered nor pushed; hidden stays as
    // saved. The sky changes only when the whole record was read; a weather
    // or time of day outside 0..3 is refused (-1, logged).
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
