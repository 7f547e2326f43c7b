/*
 * Passes still-picture requests on to the render core: capture only asks for the copy, while the
 * item calls each build a short-lived PictureEffectLayer over the current 2D layer, so no layer is
 * held between calls.
 */
#include "app/GameStillPicture.h"

#include "render/frame/RenderCore.h"
#include "scene/PictureEffectLayer.h"

namespace kv {

void GameStillPicture::capture()
{
    render_.captureStillPicture();
}

bool GameStillPicture::show(const std::string& name, const std::string& image)
{
    return PictureEffectLayer(render_.layer2D()).show(name, image);
}

void GameStillPicture::setColour(const std::string& name, float red, float green, float blue, float alpha)
{
    PictureEffectLayer(render_.layer2D()).setColour(name, red, green, blue, alpha);
}

void GameStillPicture::remove(const std::string& name)
{
    PictureEffectLayer(render_.layer2D()).remove(name);
}

} // namespace kv
