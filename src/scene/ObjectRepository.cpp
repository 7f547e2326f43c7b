#include "scene/ObjectRepository.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"

namespace kv {
namespace {

int32_t writeInt(DataStream& out, int32_t value)
{
    return out.write(&value, 4) == 4 ? 4 : -1;
}

int32_t refuse(const char* message)
{
    logger().error("%s", message);
    return -1;
}

bool readInt(DataStream& in, int32_t& value)
{
    return in.read(&value, 4) == 4;
}

} // namespace

ObjectRepository::~ObjectRepository()
{
    for (size_t link = 0; link < slots_.size(); ++link) {
        if (slots_[link])
            logger().error("Object repository: game object [%i] [%s] still registered", static_cast<int32_t>(link),
                           slots_[link]->name().c_str());
    }
}

int32_t ObjectRepository::insert(int32_t link, std::unique_ptr<Scene> scene)
{
    if (link <= 0) {
        link = 1;
        while (link < static_cast<int32_t>(slots_.size()) && slots_[static_cast<size_t>(link)])
            ++link;
    }
    if (link > MAX_LINK)
        return 0;
    if (static_cast<int32_t>(slots_.size()) <= link)
        slots_.resize(static_cast<size_t>(link) + 1);
    slots_[static_cast<size_t>(link)] = std::move(scene);
    return link;
}

int32_t ObjectRepository::createScene(const std::string& name)
{
    logger().systemInfo("Can't find resource for scene [%s]. Create debug scene", name.c_str());
    return insert(0, std::make_unique<Scene>(name, render_, events_));
}

bool ObjectRepository::alive(int32_t link) const
{
    return link > 0 && link < static_cast<int32_t>(slots_.size()) && slots_[static_cast<size_t>(link)];
}

Scene* ObjectRepository::scene(int32_t link)
{
    if (link <= 0 || link >= static_cast<int32_t>(slots_.size())) {
        logger().error("OUT OF OBJECT ACCESS index [%i]", link);
        return nullptr;
    }
    Scene* found = slots_[static_cast<size_t>(link)].get();
    if (!found)
        logger().error("Try to access to dead object pointer [%i]. Redirect to null ptr", link);
    return found;
}

void ObjectRepository::destroy(int32_t link)
{
    if (alive(link))
        slots_[static_cast<size_t>(link)].reset();
}

int32_t ObjectRepository::liveCount() const
{
    int32_t count = 0;
    for (const auto& slot : slots_)
        count += slot ? 1 : 0;
    return count;
}

void ObjectRepository::releaseAll()
{
    for (size_t link = 0; link < slots_.size(); ++link) {
        if (!slots_[link])
            continue;
        logger().info("Object repository release unreferenced game object [%i] [%s] [%s]",
                      static_cast<int32_t>(link), "scene", slots_[link]->name().c_str());
        slots_[link].reset();
    }
    slots_.clear();
}

int32_t ObjectRepository::write(DataStream& out) const
{
    int32_t total = 0;
    for (size_t link = 0; link < slots_.size(); ++link) {
        if (!slots_[link])
            continue;
        const std::string& name = slots_[link]->name();
        const int32_t length = static_cast<int32_t>(name.size());
        if (writeInt(out, KIND_SCENE) < 0 || writeInt(out, static_cast<int32_t>(link)) < 0 ||
            writeInt(out, length) < 0 || (length > 0 && out.write(name.data(), length) != length))
            return -1;
        total += 12 + length;
    }
    return total;
}

int32_t ObjectRepository::read(DataStream& in)
{
    int32_t total = 0;
    while (in.tell() < in.size()) {
        int32_t kind = 0;
        int32_t link = 0;
        int32_t length = 0;
        if (!readInt(in, kind))
            return refuse("Can't load object: save file data is broken");
        if (kind == 4 || kind == 8 || kind > 12 || kind < 0)
            return refuse(" Invalid game object type. Load stream corrupted");
        if (kind != KIND_SCENE || !readInt(in, link) || !readInt(in, length) || link <= 0 || link > MAX_LINK ||
            alive(link) || length < 0 || length > MAX_NAME_LENGTH || length > in.size() - in.tell())
            return refuse("Can't load object: save file data is broken");
        std::string name(static_cast<size_t>(length), '\0');
        if (length > 0 && in.read(name.data(), length) != length)
            return refuse("Can't load object: save file data is broken");
        insert(link, std::make_unique<Scene>(std::move(name), render_, events_));
        total += 12 + length;
    }
    return total;
}

} // namespace kv
