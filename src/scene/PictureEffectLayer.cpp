#include "scene/PictureEffectLayer.h"

#include "render/frame/RenderLayer2D.h"

namespace kv {

namespace {

constexpr float PICTURE_SCREEN_WIDTH = 1024.0f;
constexpr float PICTURE_SCREEN_HEIGHT = 768.0f;

} // namespace

bool PictureEffectLayer::show(const std::string& name, const std::string& image)
{
    if (!layer_)
        return false;
    RenderLayerItem* item = layer_->create(name.c_str());
    if (!item)
        item = layer_->find(name.c_str());
    if (!item)
        return false;
    item->setRectangle(0.0f, 0.0f, PICTURE_SCREEN_WIDTH, PICTURE_SCREEN_HEIGHT);
    // Full weight, as a new item starts: an item taken over from a blend
    // still fading would otherwise show the new picture at the old weight
    // until the blender colours it. The layer doubles the colour, so grey
    // shows the picture as it was.
    item->setColour(0.5f, 0.5f, 0.5f, 1.0f);
    item->setImageFlags(0, RenderLayerItem::PLACED_CLEAR_FLAGS);
    // Without the copied frame the item still fades, as a plain colour.
    (void)item->loadImage(image.c_str());
    return true;
}

void PictureEffectLayer::setColour(const std::string& name, float red, float green, float blue, float alpha)
{
    if (!layer_)
        return;
    if (RenderLayerItem* item = layer_->find(name.c_str()))
        item->setColour(red, green, blue, alpha);
}

void PictureEffectLayer::remove(const std::string& name)
{
    if (layer_)
        layer_->deleteByName(name.c_str());
}

} // namespace kv
