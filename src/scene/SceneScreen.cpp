// Which of the scene's sprites is its 2D screen.
#include "scene/Scene.h"

#include "scene/Sprite.h"

namespace kv {

std::string Scene::screenName() const
{
    const std::string named = actions_->selectedScreen()[0] ? actions_->selectedScreen() : SCREEN_SPRITE;
    const Sprite* first = nullptr;
    for (int32_t i = 0; i < spriteCount(); ++i) {
        const Sprite* sprite = spriteAt(i);
        if (!sprite)
            continue;
        if (sprite->name() == named)
            return named;
        if (!first)
            first = sprite;
    }
    return first ? first->name() : named;
}

} // namespace kv
