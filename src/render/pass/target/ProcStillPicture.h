// The still picture of a picture blend: the last shown frame copied out of
// the back buffer before the next frame clears it, and shown by a 2D item
// that fades it out over the new view. Sized and formatted like the back
// buffer when it is first asked for and again with every device; a texture
// just made is black until the first copy, so a picture lost with the
// device fades out as black rather than as whatever the memory held.
#pragma once

#include "render/pass/target/ProcRenderTargets.h"

namespace kv {

class ProcStillPicture final : public ProcHDR {
public:
    // The texture's name as the registry keeps it (names are lower case).
    static constexpr const char* NAME = "procscreenshot";

    explicit ProcStillPicture(const TextureEnvironment& environment);
    // False without a device (nothing to size it by) or when the texture
    // cannot be made (logged).
    [[nodiscard]] bool load() override;

    // The game's view of the back buffer copied in (stretched when the
    // sizes differ), the texture made first when there is none. The picture
    // has no alpha of its own: the back buffer's alpha holds pass values,
    // and the item that shows the picture fades it by its colour. False
    // without a device, or when the texture cannot be made or the copy fails.
    [[nodiscard]] bool capture(PassContext& render);
};

} // namespace kv
