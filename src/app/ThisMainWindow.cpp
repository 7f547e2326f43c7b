/*
 * Owns the window system and the one window made from it, and turns each polled event into flag
 * changes, script calls and pauses of the game. open() reads the full-screen choice and the texts,
 * and create() makes the window from that choice, so the choice has to be in place before create()
 * runs. pumpEvents() passes an event to handle(), which marks a redraw where needed and then calls
 * the reaction for that event type. Keys arrive apart from this, through dispatchKey(). Most
 * reactions split on fullScreen_: a windowed game is paused and told through its scripts, a
 * full-screen one is not.
 */
#include "app/ThisMainWindow.h"

#include "app/GameState.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/variables/GameTitle.h"
#include "core/script/ScriptEvent.h"
#include "input/InputCore.h"
#include "render/device/VideoCore.h"
#include "ui/StillFrameCore.h"
#include "ui/UnicodeInputBox.h"

#include <cstdlib>
#include <utility>

namespace kv {

ThisMainWindow::ThisMainWindow(MainWindowHost& host, MainWindowParts parts) : host_(host), parts_(std::move(parts))
{
}

ThisMainWindow::~ThisMainWindow()
{
    // The window was created by the window system, so it has to go first.
    window_.reset();
    system_.reset();
}

bool ThisMainWindow::create()
{
    // A second call keeps the window that is already there.
    if (window_)
        return true;
    // destroy() drops the window but keeps the window system, so a later create() reuses it here.
    if (!system_ && parts_.openWindowSystem)
        system_ = parts_.openWindowSystem();
    if (!system_) {
        destroy();
        return logger().error("Window Creation Error.");
    }
    platform::WindowSpec request;
    request.title = CREATION_TITLE;
    // Asked for after system_ is set, so that the rectangle is measured against the real screen.
    // The call may also lower the resolution in the settings.
    request.rect = computeRect();
    request.fullScreen = fullScreen_;
    window_ = system_->createWindow(request);
    if (!window_) {
        destroy();
        return logger().error("Window Creation Error.");
    }
    system_->setCursorVisible(true);
    window_->show();
    reposition();
    return true;
}

bool ThisMainWindow::open()
{
    // Window mode 0 means full screen; other values mean a window.
    fullScreen_ = parts_.video.currentSettings().windowMode == 0;
    const WindowTexts texts = readWindowTexts(parts_.variables);
    setCloseText(texts.closeText);
    setTitle(texts.title);
    return true;
}

// Can be called with no window or no window system, as create() does when it fails. A full-screen
// game gets the cursor shown again before its window goes.
bool ThisMainWindow::destroy()
{
    if (window_)
        window_->setTitle("");
    if (fullScreen_ && system_)
        system_->setCursorVisible(true);
    window_.reset();
    return true;
}

// Works out where the window goes: the whole resolution at 0,0 in full screen, otherwise centred.
// A 1280x720 window on a 1920x1080 screen starts at 320,180. The settings are held by reference,
// so the clamp below changes them for everyone who reads them later.
platform::WindowRect ThisMainWindow::computeRect()
{
    VideoSettings& mode = parts_.video.currentSettings();
    if (fullScreen_)
        return {0, 0, mode.res_width, mode.res_height};
    // Without a window system the resolution stands in for the screen, which gives an origin of
    // 0,0.
    const platform::ScreenSize screen =
        system_ ? system_->screenSize() : platform::ScreenSize{mode.res_width, mode.res_height};
    // One side too large replaces both: 1024x1200 on a 1920x1080 screen becomes 1920x1080, not
    // 1024x1080.
    if (mode.res_width > screen.width || mode.res_height > screen.height) {
        logger().error("This block is started when we set the window size larger than the monitor resolution.");
        mode.res_width = screen.width;
        mode.res_height = screen.height;
        return {0, 0, screen.width, screen.height};
    }
    return {std::abs((screen.width - mode.res_width) / 2), std::abs((screen.height - mode.res_height) / 2),
            mode.res_width, mode.res_height};
}

void ThisMainWindow::reposition()
{
    if (fullScreen_ || !window_)
        return;
    computeRect();
    window_->setTopmost(true);
    window_->show();
}

void ThisMainWindow::setTitle(const std::string& title)
{
    // Kept even when there is no window. create() opens under CREATION_TITLE, so a title stored
    // before it reaches the window with the next setTitle() call.
    title_ = title;
    if (window_)
        window_->setTitle(title);
}

// Takes at most one event from the queue per call. False means that nothing was waiting or that
// there is no window system.
bool ThisMainWindow::pumpEvents()
{
    if (!system_)
        return false;
    platform::WindowEvent event;
    if (!system_->pollEvent(event))
        return false;
    handle(event);
    return true;
}

// Reading the request clears it, so several events before one frame cost a single forced redraw.
bool ThisMainWindow::takeRedrawRequest()
{
    const bool requested = redrawRequested_;
    redrawRequested_ = false;
    return requested;
}

void ThisMainWindow::handle(const platform::WindowEvent& event)
{
    using platform::WindowEventType;
    // The redraw mark has a switch of its own because types such as RESTORED both need a redraw
    // and have a reaction below.
    switch (event.type) {
    case WindowEventType::ACTIVATED:
    case WindowEventType::SHOWN:
    case WindowEventType::RESTORED:
    case WindowEventType::DISPLAY_CHANGED:
    case WindowEventType::EXPOSED:
    case WindowEventType::RESIZED: redrawRequested_ = true; break;
    default: break;
    }
    switch (event.type) {
    case WindowEventType::ACTIVATED:
    case WindowEventType::SHOWN: activate(true); break;
    case WindowEventType::DEACTIVATED:
    case WindowEventType::HIDDEN: activate(false); break;
    case WindowEventType::CLOSE_REQUESTED: closeButton(); break;
    case WindowEventType::QUIT_REQUESTED: quitRequested(); break;
    case WindowEventType::MINIMIZED: minimize(); break;
    case WindowEventType::RESTORED: restore(); break;
    case WindowEventType::TEXT_INPUT:
        // Typed text is dropped while no input box is open. The second bound keeps the loop inside
        // the event's text array whatever length it reports.
        if (UnicodeInputBox* box = parts_.stillFrames.textInput())
            for (int32_t i = 0; i < event.textLength && i < platform::WindowEvent::TEXT_CAPACITY; ++i)
                box->onChar(event.text[i]);
        break;
    case WindowEventType::DISPLAY_CHANGED: reposition(); break;
    case WindowEventType::MOVED: parts_.input.updatePointerFromSystemCursor(); break;
    case WindowEventType::EXPOSED:
    case WindowEventType::RESIZED: break;
    }
}

void ThisMainWindow::activate(bool active)
{
    if (!fullScreen_ && window_)
        window_->setTopmost(active);
    parts_.input.updatePointerFromSystemCursor();
    // Set before updateDeviceCursor(), which reads active_ to decide whether the cursor shows.
    active_ = active;
    updateDeviceCursor();
    // A full-screen game is neither paused nor told by script when it loses or gains activation.
    if (fullScreen_)
        return;
    host_.pauseForWindow(!active_);
    callWindowScript("game_window_ncactivate", active_ ? "true" : "false");
}

void ThisMainWindow::closeButton()
{
    // The game decides whether to quit: the script event asks it.
    active_ = true;
    host_.resumeFromCloseButton();
    callWindowScript("game_window_ncactivate", "true");
    ScriptEvent event("game_close_window");
    // A game without the handler keeps its window open, as its makers chose.
    (void)host_.addScriptEvent(event, "Windows message close");
}

void ThisMainWindow::quitRequested()
{
    logger().info("Called exit from task manager (Ctrl+Alt+Del)");
    ScriptEvent event("close_game_through_the_tack_manager");
    // A game without the handler keeps its window open, as its makers chose.
    (void)host_.addScriptEvent(event, "Windows message close");
    window_.reset();
    // The host reports the first exit reason it was given, so this code counts only if none came
    // earlier.
    host_.requestExit(EXIT_WINDOW_CLOSED);
    logger().systemInfo("Exit");
    // Flushed last, so that the exit line is written out too.
    logger().flush(true);
}

void ThisMainWindow::minimize()
{
    // Full screen ignores minimizing altogether: active_ and minimized_ keep their values.
    if (fullScreen_)
        return;
    minimized_ = true;
    active_ = false;
    host_.pauseForWindow(true);
    callWindowScript("game_window_ncactivate", "false");
}

void ThisMainWindow::restore()
{
    active_ = true;
    if (fullScreen_)
        return;
    minimized_ = false;
    host_.pauseForWindow(false);
    callWindowScript("game_window_ncactivate", "true");
}

bool ThisMainWindow::dispatchKey(int32_t key, bool pressed)
{
    // An open box that takes the key ends the routing, so typing does not reach the 2D layer.
    if (UnicodeInputBox* box = parts_.stillFrames.textInput(); box && box->onKey(key, pressed))
        return true;
    const uint32_t modifiers = parts_.input.modifierState();
    // Alt has to be the only modifier held, and only the press counts; the release of Return goes
    // on to the 2D layer. The press is used up even if the game defines no handler.
    if ((modifiers & INPUT_MODIFIER_ALT) != 0 && (modifiers & INPUT_MODIFIER_OTHERS) == 0 && key == ENGINE_KEY_RETURN &&
        pressed) {
        callWindowScript("game_window_alt_enter", nullptr);
        return true;
    }
    return parts_.stillFrames.onKey(key, pressed);
}

void ThisMainWindow::updateDeviceCursor()
{
    // The desktop asks this whenever the pointer moves over the window; SDL
    // does not, so it is asked when the activation or the cursor changes.
    VideoDevice& device = parts_.video.device();
    if (device.hasDevice())
        device.showCursor(device.customCursor() == 0 || !active_);
}

void ThisMainWindow::callWindowScript(const char* function, const char* argument)
{
    // Window handlers are optional: a game need not define them.
    (void)parts_.scripts.run(function, argument);
}

} // namespace kv
