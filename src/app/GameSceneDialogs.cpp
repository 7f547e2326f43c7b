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

std::unique_ptr<GameObject> GameSceneHost::createDialog(const std::string&, const std::string& dialog,
    const std::string& label, int32_t sceneLink)
{
    ResourceEntry* entry = parts_.dialogs ? parts_.dialogs->findOrCreate(dialog, true) : nullptr;
    DialogHost* host = parts_.dialogs ? parts_.dialogs->dialogHost() : nullptr;
    // Data whose file is missing or broken makes no dialog.
    if (!entry || !host)
        return nullptr;
    return KvDialogData::createObject(*entry, *host, sceneLink, label.c_str());
}

bool GameSceneHost::pushDialog(GameObject& object)
{
    Dialog* dialog = dialogOf(object);
    return !dialog || dialog->push();
}

bool GameSceneHost::popDialog(GameObject& object, bool)
{
    Dialog* dialog = dialogOf(object);
    return !dialog || dialog->pop();
}

bool GameSceneHost::dialogPushed(const GameObject& object) const
{
    return object.type() == OBJECT_DIALOG && static_cast<const Dialog&>(object).pushed();
}

void GameSceneHost::releaseDialog(GameObject& object)
{
    if (Dialog* dialog = dialogOf(object))
        (void)dialog->release();
}

bool GameSceneHost::dialogLookPoint(GameObject& object, PoseMatrix& out, const GameObject& looker)
{
    Dialog* dialog = dialogOf(object);
    return dialog && dialog->getLookPoint(out, looker.selfLink());
}

} // namespace kv
