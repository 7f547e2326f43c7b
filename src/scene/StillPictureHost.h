// The still picture a picture blend fades over a camera cut: the last shown
// frame copied into a picture, and a full-screen 2D item of a given name
// showing it, whose colour the blend fades. The application implements it
// over the render core and its 2D layer.
#pragma once

#include <string>

namespace kv {

class StillPictureHost {
public:
    // The last shown frame copied into the picture named `image` of show().
    virtual void capture() = 0;
    // A full-screen item `name` showing the picture `image`; false when it
    // cannot be shown.
    virtual bool show(const std::string& name, const std::string& image) = 0;
    // Nothing when the item is not there (a game loaded during a blend).
    virtual void setColour(const std::string& name, float red, float green, float blue, float alpha) = 0;
    virtual void remove(const std::string& name) = 0;

protected:
    ~StillPictureHost() = default;
};

} // namespace kv
