// The scenes' dialogs as the game makes and reaches them for a scene, which
// keeps only their links.
#include "app/GameWorldHost.h"

#include "core/resource/ResourceEntry.h"
#include "story/DialogDataManager.h"
#include "story/Dialog.h"

namespace kv {

namespace {

// Every dialog object in the repository is a Dialog: the scenes' dialogs are
// made here and the loading factory makes the saved ones.
Dialog* dialogOf(GameObject& object)
{
    return object.type() == OBJECT_DIALOG ? static_cast<Dialog*>(&object) : nullptr;
}

} // namespace

std::unique_ptr<GameObject> GameSceneHost::createDialog(const std::string& name, const std::string& dialog,
    const std::string& label, int32_t sceneLink)
{
    ResourceEntry* entry = parts_.dialogs ? parts_.dialogs->findOrCreate(dialog, true) : nullptr;
    // Data whose file is missing or broken makes no dialog.
    if (!entry)
        return nullptr;
    return KvDialogData::createObject(*entry, sceneLink, name, label);
}

bool GameSceneHost::pushDialog(GameObject& object)
{
    if (Dialog* dialog = dialogOf(object))
        dialog->pushed = true;
    return true;
}

bool GameSceneHost::popDialog(GameObject& object, bool)
{
    if (Dialog* dialog = dialogOf(object))
        dialog->pushed = false;
    return true;
}

bool GameSceneHost::dialogPushed(const GameObject& object) const
{
    return object.type() == OBJECT_DIALOG && static_cast<const Dialog&>(object).pushed;
}

void GameSceneHost::releaseDialog(GameObject& object)
{
    if (Dialog* dialog = dialogOf(object))
        dialog->stateIndex = -1;
}

bool GameSceneHost::dialogLookPoint(GameObject& object, PoseMatrix& out, const GameObject& looker)
{
    const Dialog* dialog = dialogOf(object);
    return dialog && dialog->getLookPoint(out, looker);
}

} // namespace kv
