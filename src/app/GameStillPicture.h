// The game's side of a picture blend's still frame: the camera's blender
// asks, through its host, for the last shown frame and for a full-screen
// item that shows it and fades; the render core makes the copy at the top
// of the next frame and the item lives on the render core's 2D layer.
#pragma once

#include "scene/StillPictureHost.h"

#include <string>

namespace kv {

class RenderCore;

class GameStillPicture final : public StillPictureHost {
public:
    explicit GameStillPicture(RenderCore& render) : render_(render) {}

    // The last shown frame into the still picture ("procScreenShot"),
    // copied before the next frame draws.
    void capture() override;
    // A full-screen item `name` showing the texture `image`, made anew or
    // taken over at full weight; false without a 2D layer.
    bool show(const std::string& name, const std::string& image) override;
    // Nothing when there is no such item (a game loaded during a blend).
    void setColour(const std::string& name, float red, float green, float blue, float alpha) override;
    void remove(const std::string& name) override;

private:
    RenderCore& render_;
};

} // namespace kv
