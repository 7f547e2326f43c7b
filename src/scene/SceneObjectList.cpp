/*
 * Keeps object links in a vector and walks them to run one update operation. The schedule is asked
 * for flags by position, so an object that removeAt moves into a gap takes on the phase of its new
 * place.
 */
#include "scene/SceneObjectList.h"

#include "core/object/GameObject.h"

namespace kv {

GameObjectLink SceneObjectList::at(int32_t position) const
{
    if (position < 0 || position >= size())
        return GameObjectLink();
    return links_[static_cast<size_t>(position)];
}

int32_t SceneObjectList::find(GameObjectLink link) const
{
    for (int32_t i = 0; i < size(); ++i) {
        if (links_[static_cast<size_t>(i)].index() == link.index())
            return i;
    }
    return -1;
}

void SceneObjectList::append(GameObjectLink link)
{
    links_.push_back(link);
}

void SceneObjectList::appendOnce(GameObjectLink link)
{
    if (find(link) < 0)
        links_.push_back(link);
}

void SceneObjectList::removeAt(int32_t position)
{
    // Also covers the empty list, on which back() and pop_back() would be undefined.
    if (position < 0 || position >= size())
        return;
    // Removing position 1 of [A, B, C] writes C over B and drops the end, leaving [A, C]. For the
    // last position the entry is assigned to itself and then dropped.
    links_[static_cast<size_t>(position)] = links_.back();
    links_.pop_back();
}

bool SceneObjectList::forward(const CurrentTime& time, bool attached, SceneOperation operation, bool forceDue)
{
    bool result = true;
    // The count is read on every pass: objects may join or leave the list
    // while they are updated.
    for (int32_t i = 0; i < size(); ++i) {
        GameObject* object = links_[static_cast<size_t>(i)].object();
        if (object == nullptr)
            continue;
        // Only the stored parent word is tested, not whether the parent still resolves.
        if ((object->parentLink.parent.word() != 0) != attached)
            continue;
        // The position counts skipped entries too, so an object's phase does not depend on how
        // many entries before it were empty or belong to the other pass.
        const int32_t flags = schedule.phaseFlags(i, forceDue);
        // Stays true for an operation value outside the four cases.
        bool answered = true;
        switch (operation) {
        case SceneOperation::Simulate:
            answered = object->simulate(time, flags);
            break;
        case SceneOperation::Update:
            answered = object->update(time, flags);
            break;
        case SceneOperation::RenderUpdate:
            answered = object->renderUpdate(time, flags);
            break;
        case SceneOperation::FrameUpdate:
            answered = object->frameUpdate(time, flags);
            break;
        }
        if (!answered)
            result = false;
    }
    return result;
}

} // namespace kv
