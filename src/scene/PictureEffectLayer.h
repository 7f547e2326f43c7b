// The still frame of a picture blend on the 2D effect layer: a full-screen
// item over the 1024 x 768 virtual screen showing the copy of the last frame,
// whose colour the blender fades. A camera's blender host hands its still
// frame calls here.
#pragma once

#include <string>

namespace kv {

class RenderLayer2D;

class PictureEffectLayer {
public:
    explicit PictureEffectLayer(RenderLayer2D* layer) : layer_(layer) {}

    // The item `name` covering the screen with the texture `image` at full
    // weight, made anew or taken over when it is there already; false
    // without a layer or an item.
    bool show(const std::string& name, const std::string& image);
    // Nothing when the item is gone (a game loaded during the blend has no
    // still frame: its envelope only runs out).
    void setColour(const std::string& name, float red, float green, float blue, float alpha);
    void remove(const std::string& name);

private:
    RenderLayer2D* layer_;
};

} // namespace kv
