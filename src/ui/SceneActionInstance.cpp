/*
 * Keeps a scene's choice of screen as a name rather than a pointer and looks it up in the
 * resource's data on each request, so the choice outlives a reload. Script selections are checked
 * against the data, while renames and restored saves go in unchecked through setSelectedName. A
 * name that no longer matches therefore shows up only when currentScreen looks for it.
 */
#include "ui/SceneActionInstance.h"

#include "core/log/Logger.h"
#include "ui/SceneActionDataManager.h"

namespace kv {

SceneActionInstance::SceneActionInstance(ResourceEntry* resource, std::string owner)
    : resource_(resource), owner_(std::move(owner))
{
}

SceneActionInstance::~SceneActionInstance()
{
    // resourceGone() nulls resource_, so an entry that has already dropped this owner is not
    // popped again.
    if (resource_ && pushedIntoResource())
        (void)resource_->pop(*this);
}

KvSceneActionData* SceneActionInstance::data() const
{
    KvSceneActionData* const loaded = resource_ ? SceneActionDataManager::loadedData(*resource_) : nullptr;
    if (!loaded)
        logger().error("Can't load screen data source");
    return loaded;
}

ActionScreen* SceneActionInstance::currentScreen() const
{
    if (selected_[0] == '\0')
        return nullptr;
    KvSceneActionData* const screens = data();
    if (!screens)
        return nullptr;
    const int32_t index = screens->findScreen(selected_);
    if (index < 0) {
        logger().error("Current selected screen is invalid: Maybe screens structure changed?");
        return nullptr;
    }
    return &screens->screen(index);
}

bool SceneActionInstance::selectScreen(const char* name)
{
    // Clearing comes before the data lookup, so it works with no resource, and it returns without
    // calling onScreenSwitch.
    if (!name) {
        selected_[0] = '\0';
        return true;
    }
    const KvSceneActionData* const screens = data();
    if (!screens)
        return false;
    if (screens->findScreen(name) < 0)
        return logger().error("Can't select screen [%s]: screen with specified name NOT exist", name);
    setSelectedName(name);
    if (onScreenSwitch)
        onScreenSwitch(*this);
    return true;
}

void SceneActionInstance::setSelectedName(const char* name)
{
    copyString128(selected_, listNameView(name));
}

SceneActionInstanceRecord SceneActionInstance::record() const
{
    SceneActionInstanceRecord saved;
    saved.screen = selected_;
    saved.flags = flags;
    saved.cursor = cursor;
    saved.first = first;
    saved.second = second;
    return saved;
}

void SceneActionInstance::restore(const SceneActionInstanceRecord& saved)
{
    setSelectedName(saved.screen.c_str());
    flags = saved.flags & ~FLAG_PUSHED;
    cursor = saved.cursor;
    first = saved.first;
    second = saved.second;
}

int32_t SceneActionInstance::read(DataStream& stream)
{
    // Read into a local record first, so a failed read leaves the present selection, flags and
    // cursor as they were.
    SceneActionInstanceRecord saved;
    const int32_t result = saved.read(stream);
    if (result >= 0)
        restore(saved);
    return result;
}

} // namespace kv
