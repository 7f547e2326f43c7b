// The scene's dialogs: the story subsystem makes them (through the host) and
// the object repository holds them; the scene keeps their links, one of
// them as its main dialog.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/util/DialogRequest.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneHost.h"

#include <functional>

namespace kv {

GameObject* Scene::dialogAt(int32_t index) const
{
    return resolveKind(lists_.dialogs.at(index), OBJECT_DIALOG);
}

GameObject* Scene::mainDialog() const
{
    return resolveKind(kept_.mainDialog, OBJECT_DIALOG);
}

// Scans the links in list order and returns the first dialog whose name matches exactly. Links
// that resolve to nothing are passed over, so a stale entry doesn't end the search.
GameObject* Scene::findDialog(const std::string& name) const
{
    for (const GameObjectLink link : lists_.dialogs.links())
        if (GameObject* dialog = resolveKind(link, OBJECT_DIALOG); dialog && dialog->name() == name)
            return dialog;
    return nullptr;
}

GameObject* Scene::createDialog(const std::string& request, bool main)
{
    const std::string& scene = GameObject::name();
    // The test is on the link itself, not on what it resolves to, so a main link whose dialog is
    // gone still blocks a new one until it is cleared. Dialogs that aren't main are not held back.
    if (main && kept_.mainDialog != 0u) {
        logger().error("Can't create new main scene dialog: Delete old main scene dialog first");
        return nullptr;
    }
    // Duplicates are looked for by the whole request, before it is parsed, because the host gets
    // the request as the new dialog's name.
    if (findDialog(request)) {
        logger().error("Dialog with name [%s] already exist in scene [%s]", request.c_str(), scene.c_str());
        return nullptr;
    }
    std::string dialogName;
    std::string label;
    if (!parseDialogRequest(request, dialogName, label)) {
        logger().error("Can't validate dialog name");
        return nullptr;
    }
    std::unique_ptr<GameObject> made = host_ ? host_->createDialog(request, dialogName, label, selfLink()) : nullptr;
    // The raw pointer is taken before the repository gets the owning one, since it is still needed
    // for the push and the return value.
    GameObject* dialog = made.get();
    const int32_t link = made && repository_ ? repository_->allocate(made, 0) : 0;
    if (link == 0) {
        logger().error("Cannot create dialog instance [%s] (in scene [%s]", request.c_str(), scene.c_str());
        return nullptr;
    }
    lists_.dialogs.append(GameObjectLink(link));
    // A dialog made while the scene is pushed joins the stack at once; otherwise it waits for
    // pushDialogs(). A nonzero link implies that host_ made the dialog, so host_ needs no test
    // here.
    if (pushed())
        (void)host_->pushDialog(*dialog);
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    if (main)
        kept_.mainDialog = GameObjectLink(link);
    return dialog;
}

bool Scene::delDialog(const std::string& name)
{
    GameObject* dialog = findDialog(name);
    if (!dialog)
        return logger().error("delDialog(): Can't find dialog object [%s] in scene [%s]", name.c_str(),
            GameObject::name().c_str());
    // Copied now because the link is still needed after the dialog has left the list.
    const GameObjectLink link(dialog->selfLink());
    if (kept_.mainDialog.index() == link.index())
        kept_.mainDialog = 0;
    (void)removeEntry(lists_.dialogs, dialog);
    // Pop, release and destroy run in this order because the host calls still use the object that
    // destroy() ends.
    if (host_) {
        if (host_->dialogPushed(*dialog))
            (void)host_->popDialog(*dialog, false);
        host_->releaseDialog(*dialog);
    }
    repository_->destroy(link.index());
    return true;
}

// Visits every entry even after a failure. Without a host each entry counts as failed and the step
// is not called, so steps may use host_ unchecked.
bool Scene::forEachDialog(const std::function<bool(GameObject&)>& step)
{
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t i = 0; i < dialogCount(); ++i) {
        GameObject* dialog = lists_.dialogs.at(i).index() != 0 ? dialogAt(i) : nullptr;
        if (!dialog || !host_) {
            result = logger().error(" Dialog [%i] in scene [%s] has NULL ptr", i, scene.c_str());
            continue;
        }
        // The step stands left of the && so that it runs even when result is already false: if the
        // first of three dialogs fails, the other two are still handled.
        result = step(*dialog) && result;
    }
    return result;
}

bool Scene::pushDialogs()
{
    return forEachDialog([this](GameObject& dialog) {
        // A dialog already on the stack counts as success and is not pushed twice.
        const bool pushed = host_->dialogPushed(dialog) || host_->pushDialog(dialog);
        if (!pushed)
            logger().error(" Cannot push dialog [%s] to scene [%s]", dialog.name().c_str(), GameObject::name().c_str());
        reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
        return pushed;
    });
}

bool Scene::popDialogs()
{
    return forEachDialog([this](GameObject& dialog) {
        // A dialog that isn't on the stack has nothing to pop and counts as success.
        if (!host_->dialogPushed(dialog) || host_->popDialog(dialog, false))
            return true;
        return logger().error(" Cannot pop dialog [%s] to scene [%s]", dialog.name().c_str(), GameObject::name().c_str());
    });
}

void Scene::releaseDialogs()
{
    // The first entry each time; the last one takes its place.
    while (!lists_.dialogs.empty()) {
        const GameObjectLink link = lists_.dialogs.at(0);
        // Resolved before the removal below, after which index 0 names another entry.
        GameObject* dialog = link.index() != 0 ? dialogAt(0) : nullptr;
        if (kept_.mainDialog.index() == link.index())
            kept_.mainDialog = 0;
        // Removed before the test that may skip the rest, so the loop ends even when entries don't
        // resolve.
        lists_.dialogs.removeAt(0);
        if (!dialog || !repository_)
            continue;
        if (host_) {
            // One the scene's pop did not reach (pushed past it) goes off
            // the stack before it goes.
            if (host_->dialogPushed(*dialog))
                (void)host_->popDialog(*dialog, false);
            host_->releaseDialog(*dialog);
        }
        repository_->destroy(link.index());
    }
    // A main dialog that was not in the list is forgotten too.
    kept_.mainDialog = 0;
}

} // namespace kv
