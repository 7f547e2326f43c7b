// What the game session needs of the engine around it: the scenes in the
// object repository, the sound, render, input and quest cores, the window and
// the whole-game state record. The application object implements it; tests
// give the session a fake.
//
// Scenes are named by their object links (positive ints; 0 is no scene).
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class CurrentTime;
class DataStream;
class ImageBuffer;
class PathTable;
class ScriptContext;
class TimeCore;
class VariablesCore;

class SessionHost {
public:
    virtual ~SessionHost() = default;

    // Cores the session works with directly.
    virtual ScriptContext& sessionScripts() = 0;
    virtual TimeCore& sessionClocks() = 0;
    virtual PathTable& sessionPaths() = 0;
    virtual VariablesCore& sessionVariables() = 0;

    // Scene objects. createScene builds the scene of that name from its
    // data (a debug scene when the data is missing) and answers its link,
    // or 0.
    virtual int32_t createScene(const std::string& name) = 0;
    virtual bool sceneExists(int32_t link) = 0;
    virtual std::string sceneName(int32_t link) = 0;
    [[nodiscard]] virtual bool initializeScene(int32_t link) = 0;
    [[nodiscard]] virtual bool pushScene(int32_t link) = 0;
    [[nodiscard]] virtual bool popScene(int32_t link) = 0;
    // Releases what the scene owns and deletes it.
    virtual void deleteScene(int32_t link) = 0;
    [[nodiscard]] virtual bool restoreSceneSounds(int32_t link, const CurrentTime& time) = 0;
    // At the end of a loading phase: the scene's clock stamp, its random
    // characters and one physics step.
    virtual void settleScene(int32_t link, const CurrentTime& time) = 0;
    // Deletes every live object.
    virtual void releaseAllObjects() = 0;
    // Every script timer and every physics model entry.
    virtual void releaseTimersAndPhysics() = 0;
    // The global variables back to the values of the game's file.
    [[nodiscard]] virtual bool resetGlobals() = 0;

    // The scene whose camera drives the listener; 0 clears it.
    virtual void setActiveSoundScene(int32_t link) = 0;
    // A saved game was read: the main character of the scene `link`, when it
    // has a controller, forgets the movement it was about to make.
    virtual void clearMainControllerInput(int32_t) {}

    // Everything the outgoing scene left in the render and sound cores.
    virtual void finalizeSceneResources() = 0;
    // Sky buffers and rain maps' device data.
    [[nodiscard]] virtual bool restoreSceneDeviceData() = 0;
    virtual void releaseUnreferencedResources() = 0;
    // Render data, textures (with progress), movies, animations and sounds;
    // each failure is logged by the session with its own message.
    [[nodiscard]] virtual bool allocateRenderData() = 0;
    virtual void allocateTexturesAndMovies() = 0;
    [[nodiscard]] virtual bool allocateAnimations() = 0;
    [[nodiscard]] virtual bool allocateSounds() = 0;
    // One frame of the progress screen: sound, still frames and interface.
    virtual void drawProgressFrame(const CurrentTime& time) = 0;
    // Progress screens drawn a second at most (render/progress_max_fps); 0
    // or less draws every step.
    virtual float progressMaxFps() const = 0;

    // Quests: every object state reset, then definitions and tables freed.
    virtual void resetQuests() = 0;

    // Input.
    virtual void flushInput() = 0;
    virtual void resetInputCameras(const CurrentTime& time) = 0;
    // Pointer accumulators and every virtual button cleared.
    virtual void clearInputState() = 0;
    virtual void resetInput(const CurrentTime& time) = 0;
    virtual bool inputLocked() = 0;

    // The window and the process.
    virtual bool windowFullScreen() = 0;
    virtual void setGamePaused(bool paused) = 0;
    // True once the application releases (its state bit 0x80000000).
    virtual bool shuttingDown() = 0;
    // The window gives way to the browser that was started.
    virtual void yieldWindow() = 0;
    // Settings read again from the user's files and the display rebuilt.
    virtual void recreateWindow() = 0;
    virtual bool openWebAddress(const std::string& address) = 0;
    // The save's screenshot of the current scene (prepared: for a later
    // save); false only when the screenshot target failed.
    [[nodiscard]] virtual bool takeScreenshot(ImageBuffer& out, bool prepared) = 0;
    // Shows a picture in the save-screenshot texture of the slot.
    [[nodiscard]] virtual bool showSaveImage(int32_t slot, const ImageBuffer& image) = 0;

    // The whole game state of a saved game.
    [[nodiscard]] virtual int32_t saveAll(DataStream& out) = 0;
    [[nodiscard]] virtual int32_t loadAll(DataStream& in) = 0;
};

} // namespace kv
