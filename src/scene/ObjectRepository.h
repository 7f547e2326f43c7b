// Stand-in until the scene subsystem is built: the table of live game
// objects, which holds only scenes. Objects are named by links: their slot
// index, from 1 (0 is no object).
//
// Saved record (the last of a saved game), one per live object until the end
// of the stream: int32 kind (1 = scene), int32 link, int32 name length (less
// than 2,048), the name's bytes.
#pragma once

#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class RenderCore;
class SceneEvents;

class ObjectRepository {
public:
    static constexpr int32_t KIND_SCENE = 1;
    // More objects than any game has; a saved link beyond it is broken data.
    static constexpr int32_t MAX_LINK = 65535;
    static constexpr int32_t MAX_NAME_LENGTH = 2047;

    ObjectRepository() = default;
    ~ObjectRepository();
    ObjectRepository(const ObjectRepository&) = delete;
    ObjectRepository& operator=(const ObjectRepository&) = delete;

    // The renderer the scenes made from now on show their models on; none
    // makes scenes without models.
    void setRenderer(RenderCore* render) { render_ = render; }
    // What the scenes made from now on raise their events on.
    void setEvents(SceneEvents* events) { events_ = events; }
    // A new debug scene in a free slot ("Can't find resource for scene [%s].
    // Create debug scene"); its link.
    int32_t createScene(const std::string& name);
    // The scene of a link, or null; out-of-range and dead links are logged.
    Scene* scene(int32_t link);
    bool alive(int32_t link) const;
    void destroy(int32_t link);

    // Writes every live object.
    [[nodiscard]] int32_t write(DataStream& out) const;
    // Recreates saved objects until the end of the stream; broken records
    // are refused (logged, -1) and leave the objects read before them.
    [[nodiscard]] int32_t read(DataStream& in);
    // Deletes every live object, naming each.
    void releaseAll();
    int32_t liveCount() const;

private:
    int32_t insert(int32_t link, std::unique_ptr<Scene> scene);

    std::vector<std::unique_ptr<Scene>> slots_; // slot 0 stays empty
    RenderCore* render_ = nullptr;
    SceneEvents* events_ = nullptr;
};

} // namespace kv
