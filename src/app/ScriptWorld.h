// The object behind the scripts' global `world` (class "World") and its time
// object (class "Time"). It holds the world's 24 event slots, which the
// camera raises, and forwards the rest to the game: ending the game, the
// pause, the clipboard, external textures. The scene commands join it with
// the scenes.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace kv {

class EventSlots;
class PathTable;
class Light;
class Model;
class Particle;
class Sprite;

namespace platform {
class Clipboard;
}

// What the world object asks of the game around it.
class WorldHost {
public:
    // Ends the pump; the first reason given is the one the process reports.
    virtual void requestExit(int32_t exitCode) = 0;
    // The game's pause (state bit 0x4), set with its log line.
    virtual bool worldPaused() const = 0;
    virtual void pauseWorld(bool on) = 0;
    // The game clock's own pause, without the log line or the state bit.
    virtual bool gameClockPaused() const = 0;
    virtual void setGameClockPaused(bool on) = 0;
    // None without a window.
    virtual platform::Clipboard* clipboard() = 0;
    // A loose texture file registered by name; false (logged) when refused.
    [[nodiscard]] virtual bool importExternalTexture(const char* path) = 0;
    // The world's event slots, saved with the script state.
    virtual EventSlots& worldEvents() = 0;
    // The script engine's state and its switch that blocks events.
    virtual lua_State* worldScriptState() = 0;
    virtual bool worldEventsBlocked() const = 0;

    // The camera mode and mask (setting the mode is logged and may be refused).
    virtual int32_t worldCameraMode() const = 0;
    virtual void setWorldCameraMode(int32_t mode) = 0;
    virtual std::string worldCameraMask() const = 0;
    virtual void setWorldCameraMask(const char* mask) = 0;
    // The scene commands; each refuses (logged) without a scene.
    [[nodiscard]] virtual bool setMainCharacter(const char* name) = 0;
    [[nodiscard]] virtual bool setLightSet(const char* name, int32_t mode) = 0;
    [[nodiscard]] virtual bool buildRainMap() = 0;
    virtual void visible_rain(bool visible) = 0;
    virtual int32_t enumObjCount(int32_t kind) = 0;
    virtual std::string enumObjName(int32_t kind, int32_t index) = 0;
    virtual int32_t enumObjFind(const char* name, int32_t kind) = 0;
    virtual float distance2object(const char* first, const char* second) = 0;
    // Where an object, a bone ("model:bone") or a waypoint (an aim too)
    // stands, as distance2object measures it; false (logged) for a name
    // that maps to none.
    virtual bool entityPosition(const char* /*name*/, float& /*x*/, float& /*y*/, float& /*z*/) { return false; }
    // The current camera's effect; false (logged) without a camera.
    [[nodiscard]] virtual bool cameraEffect(const char* effect) = 0;
    // The object the current camera's cursor rests on; "none" otherwise.
    virtual std::string actionModel() = 0;
    // Whether the scene has the aim waypoint of an object ("aim_<name>").
    virtual bool testObjectAim(const char* name) = 0;
    // The name of that object's action the cursor record names; "" for none.
    virtual std::string actionName() = 0;
    // Whether the current camera's cursor is inside its current area.
    virtual bool cursorInCurrentArea() = 0;
    // The recorded layer's name in the current actions screen; "none" otherwise.
    virtual std::string actionLayer() = 0;
    // The current scene's sprite of that name; none (logged) without it.
    virtual Sprite* findSprite(const char*) { return nullptr; }
    // The current scene's particle of that name; none (logged) without it.
    virtual Particle* findParticle(const char*) { return nullptr; }
    // The current scene's model of that name; none (logged) without it.
    virtual Model* findObject(const char*) { return nullptr; }
    virtual Light* findLight(const char*) { return nullptr; }

    // The scene's sky: shown, its light mode (1 without a scene) and weather
    // (0 without a scene); the setters refuse (logged) without a scene.
    virtual bool isSkyVisible() = 0;
    virtual void setSkyVisible(bool visible) = 0;
    virtual int32_t skyLightMode() = 0;
    [[nodiscard]] virtual bool setSkyLightMode(int32_t mode) = 0;
    virtual int32_t skyWeather() = 0;
    [[nodiscard]] virtual bool setSkyWeather(int32_t weather) = 0;
    // The light set of a trigger's area, a screen's camera area or (no area
    // name) the scene's default.
    [[nodiscard]] virtual bool setTriggerLightSet(const char* area, const char* lightSet, int32_t mode) = 0;
    // The dynamic aim waypoints.
    [[nodiscard]] virtual bool catchAim(const char* name) = 0;
    [[nodiscard]] virtual bool catchGroundAim(const char* name) = 0;
    [[nodiscard]] virtual bool moveAim(const char* name, const char* target, const char* source) = 0;
    [[nodiscard]] virtual bool alignAim(const char* name, const char* target) = 0;
    // The scene's physics elements (all for none) shown or hidden.
    [[nodiscard]] virtual bool setCollisionVisible(const char* element, bool visible) = 0;
    // A model made to follow another (or its bone), and set free.
    [[nodiscard]] virtual bool link_objects(const char* model, const char* master, const char* bone) = 0;
    [[nodiscard]] virtual bool unlink_object(const char* model) = 0;
    // Every particle effect (0), model (1) or sprite (11) whose name holds
    // the pattern shown or hidden; false for another kind or without a scene.
    virtual bool setGroupVisibility(int32_t kind, const char* pattern, bool show) = 0;
    // The fixed camera placed on a camera waypoint; the first-person
    // camera's offset and distance.
    [[nodiscard]] virtual bool setCameraPose(const char* waypoint, float scale) = 0;
    virtual void setFirstPersonOffset(float x, float y, float z) = 0;
    virtual void setFirstPersonDistance(float distance) = 0;

protected:
    ~WorldHost() = default;
};

// The scripts' handle on the game clock.
class ScriptTime {
public:
    explicit ScriptTime(WorldHost& host) : host_(host) {}
    bool paused() const { return host_.gameClockPaused(); }
    void setPaused(bool on) { host_.setGameClockPaused(on); }

private:
    WorldHost& host_;
};

class ScriptWorld {
public:
    // The clipboard text scripts read is cut to this many bytes.
    static constexpr size_t CLIPBOARD_LIMIT = 1000;

    ScriptWorld(WorldHost& host, const PathTable& paths) : host_(host), paths_(paths), time_(host) {}

    const PathTable& paths() const { return paths_; }

    // Ends the game: the pump stops after this frame.
    void quitGame();
    // The current language (path slot 22).
    std::string locales() const;

    // Names an event's handler once; false (logged) otherwise.
    [[nodiscard]] bool setEvent(int32_t event, const char* handler);
    const char* getEvent(int32_t event) const;
    // Calls the event's handler with the world; false when it failed (logged).
    bool raiseEvent(int32_t event);

    // The clipboard's text, kept until the next read; "" without text.
    const std::string& clipboardText();
    void setClipboardText(const char* text);

    ScriptTime& time() { return time_; }
    WorldHost& host() { return host_; }

    // Binds the classes World and Time and publishes `world`.
    void registerScript(lua_State* L);

private:
    WorldHost& host_;
    const PathTable& paths_;
    ScriptTime time_;
    std::string clipboardText_;
};

} // namespace kv
