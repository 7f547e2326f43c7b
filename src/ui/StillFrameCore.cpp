/*
 * Ties the 2D layer's parts together and passes calls on to them. initialize builds the item
 * manager, log view, console and text input box, and release drops all four; outside that span the
 * forwarding calls do nothing or answer false or null. The host and the console settings are held
 * as plain pointers and are not owned here.
 */
#include "ui/StillFrameCore.h"

#include "core/time/CurrentTime.h"
#include "render/frame/RenderCore.h"
#include "ui/ScreenConsole.h"
#include "ui/ScreenLogView.h"
#include "ui/StillFrameData.h"
#include "ui/UnicodeInputBox.h"

namespace kv {

// Constructor and destructor are defined here because the header only forward-declares the owned
// types, and unique_ptr needs them complete to delete them.
StillFrameCore::StillFrameCore() = default;

StillFrameCore::~StillFrameCore() = default;

void StillFrameCore::initialize(RenderCore& render)
{
    data_ = std::make_unique<StillFrameData>(&render);
    // The host may have been set before there was any data to hand it to.
    data_->setHost(host_);
    logView_ = std::make_unique<ScreenLogView>();
    console_ = std::make_unique<ScreenConsole>(*data_);
    textInput_ = std::make_unique<UnicodeInputBox>();
    textInput_->setLayer(data_.get());
    flags_ |= FLAG_INITIALIZED;
}

bool StillFrameCore::render(int32_t layer)
{
    return data_ && data_->render(layer);
}

bool StillFrameCore::gatherFrame(StillFramePicture& picture)
{
    return data_ && data_->gatherFrame(picture);
}

void StillFrameCore::drawGathered(int32_t layer)
{
    if (data_)
        data_->drawGathered(layer);
}

bool StillFrameCore::allocateDevice()
{
    if (!data_ || !data_->allocateDevice())
        return false;
    // The flag is raised only after success, so a failed attempt leaves flags_ as it was.
    flags_ |= FLAG_DEVICE_OBJECTS;
    return true;
}

bool StillFrameCore::restoreDevice()
{
    if (!data_ || !data_->restoreDevice())
        return false;
    flags_ |= FLAG_TEXTURES_RESTORED;
    return true;
}

void StillFrameCore::releaseDevice()
{
    if (data_)
        data_->releaseDevice();
    flags_ &= ~(FLAG_DEVICE_OBJECTS | FLAG_TEXTURES_RESTORED);
}

void StillFrameCore::clear()
{
    if (data_)
        data_->clear();
}

void StillFrameCore::release()
{
    // The console was built on *data_, so it goes before the data does.
    console_.reset();
    logView_.reset();
    data_.reset();
    textInput_.reset();
    flags_ = 0;
}

RenderLayerItem* StillFrameCore::find(const char* name)
{
    return data_ ? data_->find(name) : nullptr;
}

RenderLayerItem* StillFrameCore::create(const char* name)
{
    return data_ ? data_->create(name) : nullptr;
}

void StillFrameCore::deleteByName(const char* name)
{
    if (data_)
        data_->deleteByName(name);
}

bool StillFrameCore::drawQuad()
{
    return data_ && data_->drawQuad();
}

// Testing data_ is enough for the log view and console too, since initialize and release make and
// drop them together.
void StillFrameCore::update(const CurrentTime& time)
{
    if (!data_)
        return;
    // The whole layer runs on the game clock.
    CurrentTime gameTime = time;
    // Only the local copy is changed; the caller's time keeps its own world clock.
    gameTime.world = gameTime.game;
    data_->update(gameTime);
    // Runs after the items' update, so records logged during that update are passed over as well.
    logView_->skipToEnd();
    console_->render();
}

void StillFrameCore::setHost(StillFrameHost* host)
{
    host_ = host;
    if (data_)
        data_->setHost(host);
}

bool StillFrameCore::onKey(int32_t key, bool pressed)
{
    return data_ && data_->onKey(key, pressed);
}

void StillFrameCore::readConsoleSettings(const IniConfig& settings)
{
    if (console_)
        console_->readSettings(settings);
}

void StillFrameCore::readConsoleBackgroundSettings(const IniConfig& settings)
{
    if (console_)
        console_->readBackgroundSettings(settings);
}

// Uses the pointers last given to setConsoleSettings, which may be null. The result is dropped: a
// background that fails to load stops nothing here.
void StillFrameCore::loadConsoleBackground()
{
    RenderCore* render = data_ ? data_->renderCore() : nullptr;
    if (console_ && render)
        (void)console_->loadBackground(render->textures(), consoleSettings_, consolePaths_);
}

void StillFrameCore::clearConsole()
{
    if (console_)
        console_->clear();
}

void StillFrameCore::setConsoleSettings(IniConfig* settings, const PathTable* paths)
{
    // Only the pointers are kept, so both objects must outlive any later loadConsoleBackground
    // call.
    consoleSettings_ = settings;
    consolePaths_ = paths;
}

} // namespace kv
