// What the scene's saved record needs of the scene beyond its own fields:
// the members that save themselves (shadows, timers), the rain, and the
// light-set library, which links the saved slot and area names again.
#pragma once

#include <cstdint>

namespace kv {

class DataStream;
struct SceneRecord;

class SceneRecordHost {
public:
    // The shadows' and the scene timers' records; bytes or negative.
    [[nodiscard]] virtual int32_t writeShadows(DataStream& stream) const = 0;
    [[nodiscard]] virtual int32_t readShadows(DataStream& stream) = 0;
    [[nodiscard]] virtual int32_t writeTimers(DataStream& stream) const = 0;
    [[nodiscard]] virtual int32_t readTimers(DataStream& stream) = 0;
    // The scene has a rain object and it is shown.
    virtual bool rainShown() const = 0;
    // A record saved with its rain shown was read: create and show it.
    virtual void showRain() = 0;
    // Links the four slots and every light area of a record being read to
    // their light sets; false when that fails.
    [[nodiscard]] virtual bool relinkLightSets(const SceneRecord& record) = 0;

protected:
    ~SceneRecordHost() = default;
};

} // namespace kv
