// The game's side of a picture blend's still frame: the camera's blender
// asks, through its host, for the last shown frame and for a full-screen
// item that shows it and fades; the render core makes the copy at the top
// of the next frame and the item lives on the render core's 2D layer.
#pragma once

#include <string>

namespace kv {

class RenderCore;

class GameStillPicture {
public:
    explicit GameStillPicture(RenderCore& render) : render_(render) {}

    // The last shown frame into the still picture ("procScreenShot"),
    // copied before the next frame draws.
    void capture();
    // A full-screen item `name` showing the texture `image`, made anew or
    // taken over at full weight; false without a 2D layer.
    bool show(const std::string& name, const std::string& image);
    // Nothing when there is no such item (a game loaded during a blend).
    void setColour(const std::string& name, float red, float green, float blue, float alpha);
    void remove(const std::string& name);

private:
    RenderCore& render_;
};

} // namespace kv
