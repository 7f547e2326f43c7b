// The game's side of the screen actions: what the availability check asks
// (the current quest's action value of an object, the elements of the
// current scene's screen sprite) and what the script class "ScreenActions"
// asks (the current scene's instance and the game core's commands on it).
#pragma once

#include "ui/ScreenActionScript.h"
#include "ui/ScreenActionWorld.h"

namespace kv {

class GameCommands;
class QuestLogic;
class Sprite;

class GameScreenActionWorld final : public ScreenActionWorld, public ScreenActionScriptHost {
public:
    GameScreenActionWorld(GameCommands& commands, QuestLogic& quests) : commands_(commands), quests_(quests) {}

    int32_t objectAction(const char* object) override;
    // "Can't find game sprite with name [%s]" when the scene has none.
    bool hasScreenSprite(const char* sprite) override;
    int32_t findElement(const char* sprite, const char* element) override;
    bool isElementShown(const char* sprite, int32_t index) override;
    int32_t isElementVisible(const char* sprite, const char* prefix) override;

    SceneActionInstance* sceneActions() override;
    bool selectActionsScreen(const char* name) override;
    bool showActionsScreen(bool show) override;
    bool beginActionDraw(bool on) override;
    bool finishActionDraw() override;
    bool setScreenCursor(int32_t cursor) override;
    int32_t testActionAtCursor() override;
    // The sprite's pose origin.
    bool screenSpriteOrigin(const char* sprite, float& x, float& y) override;

private:
    Sprite* sprite(const char* name, bool report);

    GameCommands& commands_;
    QuestLogic& quests_;
};

} // namespace kv
