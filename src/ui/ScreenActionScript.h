// The script class "ScreenActions" and its one object, the global `actions`:
// which screen of the current scene is selected, which action lies under
// the pointer, and an editor of screens and their actions (which scripts
// call layers) that changes the loaded data in place. Indices are 1-based.
// Every refusal is logged and answers the member's failure value.
#pragma once

#include "core/util/StringUtils.h"

#include <cstdint>
#include <lua.hpp>
#include <string>

namespace kv {

struct ActionScreen;
struct ScreenAction;
class KvSceneActionData;
class SceneActionInstance;

// What the class asks of the game: the current scene's instance and the
// game core's commands on it.
class ScreenActionScriptHost {
public:
    virtual ~ScreenActionScriptHost() = default;
    // The current scene's screen actions; none without a scene.
    virtual SceneActionInstance* sceneActions() = 0;
    // "Can't select actions screen: load scene first" without a scene.
    virtual bool selectActionsScreen(const char* name) = 0;
    virtual bool showActionsScreen(bool show) = 0;
    virtual bool beginActionDraw(bool on) = 0;
    virtual bool finishActionDraw() = 0;
    virtual bool setScreenCursor(int32_t cursor) = 0;
    // The action under the pointer, -1 for none.
    virtual int32_t testActionAtCursor() = 0;
    // The origin of the current scene's sprite named `sprite` ("Can't find
    // game sprite with name [%s]" when there is none): false then.
    virtual bool screenSpriteOrigin(const char* sprite, float& x, float& y) = 0;

protected:
    ScreenActionScriptHost() = default;
    ScreenActionScriptHost(const ScreenActionScriptHost&) = default;
    ScreenActionScriptHost& operator=(const ScreenActionScriptHost&) = default;
};

class ScreenActionScript {
public:
    // The colours of new actions, by the screen's action count modulo 16.
    static constexpr uint32_t PALETTE[16] = {0xEB1A29, 0xCD3196, 0x8522AA, 0x3300FF, 0x00EAFF, 0x00FF84,
                                             0xCCFF00, 0xFFFC00, 0xFFC000, 0xFF9000, 0xC5C4FA, 0xFAC4EE,
                                             0xF6B2BA, 0xF0F6B2, 0xB2F6B4, 0xC6B2F6};

    explicit ScreenActionScript(ScreenActionScriptHost& host) : host_(host) {}

    // Binds the class and sets the global `actions` to this object.
    void registerScript(lua_State* L);

    // Screens.
    std::string screen();
    void setScreen(const char* name);
    int32_t screenCount();
    std::string screenName(int32_t index);
    bool screenTest(const char* name);
    bool screenRename(const char* name);
    bool screenAdd(const char* name);
    bool screenDel();
    float screenX(int32_t index);
    float screenY(int32_t index);
    void showScreen(bool show);

    // The current action (layer).
    const char* layer() const { return layer_; }
    void setLayer(const char* name);
    int32_t layerVisible();
    void setLayerVisible(bool visible);
    int32_t layerCount();
    std::string layerName(int32_t index);
    std::string layerSortedName(int32_t index);
    bool layerTest(const char* name);
    bool layerRename(const char* name);
    bool layerAdd(const char* name);
    bool layerDel();
    int32_t layerGetOrder();
    bool layerSetOrder(int32_t order);
    int32_t layerGetX();
    int32_t layerGetY();
    bool layerSetXY(int32_t x, int32_t y);
    bool layerSet(int32_t x, int32_t y, bool set);
    bool layerSetColor(float r, float g, float b);
    float layerGetColor(int32_t component);

    // Actions by name.
    int32_t getLayerOrder(const char* name);
    int32_t getLayerX(const char* name);
    int32_t getLayerY(const char* name);
    bool setLayerOrder(const char* name, int32_t order);
    float getLayerColor(const char* name, int32_t component);
    int32_t getLayerVisible(const char* name);
    bool setLayerVisibleByName(const char* name, bool visible);

    // Drawing and the pointer.
    void beginDraw(bool on);
    void endDraw();
    void setCursor(int32_t cursor);
    bool exportActions();
    int32_t test();

private:
    KvSceneActionData* data();
    ActionScreen* screenOrReport(const char* message);
    // The current action of the selected screen; none ("Select action
    // first") without one.
    ScreenAction* currentAction();
    ScreenAction* namedAction(const char* name);
    float screenValue(int32_t index, bool y);

    ScreenActionScriptHost& host_;
    char layer_[NAME_CAPACITY] = {};
};

} // namespace kv
