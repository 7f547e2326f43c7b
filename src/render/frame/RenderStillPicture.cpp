// The picture blend's still picture: the copy of the last shown frame that
// the frame makes on request before it draws anything.
#include "render/frame/RenderCore.h"

#include "core/log/Logger.h"
#include "render/pass/target/ProcStillPicture.h"
#include "render/resource/texture/TextureManager.h"

namespace kv {

bool RenderCore::copyStillPicture()
{
    auto* picture = dynamic_cast<ProcStillPicture*>(textures_->find(ProcStillPicture::NAME, TEXTURE_FIND_NONE));
    if (picture && picture->capture(*this))
        return true;
    return logger().error("Can't copy the last frame into the still picture [%s]", ProcStillPicture::NAME);
}

} // namespace kv
