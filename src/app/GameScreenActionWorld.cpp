/*
 * Answers questions about screen actions by forwarding them to the game commands and the quest
 * logic, with no state of its own beyond references to those two. Questions about a sprite go
 * through one lookup by name, which gives null for a missing or empty name, and each caller turns
 * that null into its own negative answer. The commands that change or test the actions are passed
 * on with their results unchanged.
 */
#include "app/GameScreenActionWorld.h"

#include "app/GameCommands.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/sprite/SpriteElementState.h"
#include "story/QuestLogic.h"

namespace kv {

Sprite* GameScreenActionWorld::sprite(const char* name, bool report)
{
    // An empty name would ask for the scene's own screen: the screen's name
    // is always given here.
    return name && *name ? commands_.scene_findSprite(name, report) : nullptr;
}

int32_t GameScreenActionWorld::objectAction(const char* object)
{
    return quests_.currentObjectState(object).action;
}

bool GameScreenActionWorld::hasScreenSprite(const char* name)
{
    // Looks the sprite up with reporting on, while the element queries below look it up silently
    // and just answer in the negative.
    return sprite(name, true) != nullptr;
}

int32_t GameScreenActionWorld::findElement(const char* name, const char* element)
{
    const Sprite* const screen = sprite(name, false);
    return screen ? screen->findElement(element) : -1;
}

bool GameScreenActionWorld::isElementShown(const char* name, int32_t index)
{
    const Sprite* const screen = sprite(name, false);
    // The range check comes before element(), so the -1 that findElement gives for a missing
    // sprite reads as not shown, as does an index equal to the element count.
    return screen && index >= 0 && index < screen->elementCount() && screen->element(index).shown();
}

int32_t GameScreenActionWorld::isElementVisible(const char* name, const char* prefix)
{
    const Sprite* const screen = sprite(name, false);
    return screen ? screen->isElementVisible(prefix) : -1;
}

SceneActionInstance* GameScreenActionWorld::sceneActions()
{
    Scene* const scene = commands_.currentScene();
    return scene ? &scene->actions() : nullptr;
}

bool GameScreenActionWorld::selectActionsScreen(const char* name)
{
    return commands_.selectActionsScreen(name);
}

bool GameScreenActionWorld::showActionsScreen(bool show)
{
    return commands_.showActionsScreen(show);
}

bool GameScreenActionWorld::beginActionDraw(bool on)
{
    return commands_.beginActionDraw(on);
}

bool GameScreenActionWorld::finishActionDraw()
{
    return commands_.finishActionDraw();
}

bool GameScreenActionWorld::setScreenCursor(int32_t cursor)
{
    return commands_.setScreenCursor(cursor);
}

int32_t GameScreenActionWorld::testActionAtCursor()
{
    return commands_.testActionAtCursor();
}

bool GameScreenActionWorld::screenSpriteOrigin(const char* name, float& x, float& y)
{
    const Sprite* const screen = sprite(name, true);
    if (!screen)
        return false;
    // Written only once the sprite is found: on false the caller's x and y keep their values.
    x = screen->pose().origin.x;
    y = screen->pose().origin.y;
    return true;
}

} // namespace kv
