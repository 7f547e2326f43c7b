// A scene's sky data: one sky record for each time of day (morning, day,
// evening, nighttime) and weather (clear, clouds, rain, fog), index = time of
// day x 4 + weather. A record gives the colours of the sky's layers, the
// clouds' drift, the sky fog and the screen-effect values (depth of field,
// bloom, fog distances) that the scene sky hands to the renderer. The .sky
// file is the sixteen 108-byte records in index order, 1,728 bytes, not
// packed; a shorter file is refused.
#pragma once

#include "core/resource/ResourceData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class DataStream;
class FieldReader;
class FieldWriter;

struct SkyRecord {
    static constexpr int32_t SIZE = 108;

    float depthNear = 0.5f;
    float depthFocus = 6.0f;
    float depthFar = 50.0f;
    float depthAmount = 0.8f;
    float depthNearBase = 0.1f;
    float depthNearScale = -2.0f;
    float depthFarBase = 4.0f;
    float depthFarScale = 4.0f;
    std::array<float, 3> bloom {0.4f, 1.0f, 0.9f};
    std::array<float, 3> horizonColor {0.85f, 0.85f, 0.85f};
    float fogNear = 100.0f;
    float fogFar = 1500.0f;
    float skyFog = 0.002f;
    std::array<float, 3> skyColor {1.0f, 1.0f, 1.0f};
    std::array<float, 3> starsColor {0.0f, 0.0f, 0.0f};
    std::array<float, 3> cloudsColor {1.0f, 1.0f, 1.0f};
    float cloudsSpeed = 0.01f;

    bool operator==(const SkyRecord&) const = default;
};

static_assert(sizeof(SkyRecord) == SkyRecord::SIZE);
static_assert(offsetof(SkyRecord, bloom) == 32 && offsetof(SkyRecord, horizonColor) == 44 &&
              offsetof(SkyRecord, fogNear) == 56 && offsetof(SkyRecord, skyFog) == 64 &&
              offsetof(SkyRecord, skyColor) == 68 && offsetof(SkyRecord, starsColor) == 80 &&
              offsetof(SkyRecord, cloudsColor) == 92 && offsetof(SkyRecord, cloudsSpeed) == 104);

// The record's 27 floats in order.
void writeFields(FieldWriter& out, const SkyRecord& record);
void readFields(FieldReader& in, SkyRecord& record);

enum SkyTimeOfDay : int32_t {
    SKY_MORNING = 0,
    SKY_DAY = 1,
    SKY_EVENING = 2,
    SKY_NIGHTTIME = 3,
    SKY_TIME_OF_DAY_COUNT = 4,
};

enum SkyWeather : int32_t {
    SKY_CLEAR = 0,
    SKY_CLOUDS = 1,
    SKY_RAIN = 2,
    SKY_FOG = 3,
    SKY_WEATHER_COUNT = 4,
};

class KvSkyDataInstance final : public ResourceData {
public:
    static constexpr int32_t RECORD_COUNT = int32_t {SKY_TIME_OF_DAY_COUNT} * int32_t {SKY_WEATHER_COUNT};
    static constexpr int32_t FILE_SIZE = RECORD_COUNT * SkyRecord::SIZE;

    // The header reader of the sky kind: reads a new instance from the .sky file.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvSkyDataInstance>& out);

    // Reads the sixteen records in index order; the bytes read or the first
    // negative result (a file cut short is -1, logged). What was read before a
    // failure stays.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Writes them; bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;

    static constexpr int32_t indexOf(int32_t timeOfDay, int32_t weather)
    {
        return timeOfDay * SKY_WEATHER_COUNT + weather;
    }
    // The record of a time of day and weather, both 0..3.
    SkyRecord& record(int32_t timeOfDay, int32_t weather)
    {
        return records[static_cast<size_t>(indexOf(timeOfDay, weather))];
    }
    const SkyRecord& record(int32_t timeOfDay, int32_t weather) const
    {
        return records[static_cast<size_t>(indexOf(timeOfDay, weather))];
    }

    std::array<SkyRecord, RECORD_COUNT> records {};
};

static_assert(KvSkyDataInstance::FILE_SIZE == 1728);

} // namespace kv
