// How the user's setup reaches the video core: which edits need a new display
// mode or a rebuilt renderer, and the preview of the brightness.
#include "render/device/VideoCore.h"

namespace kv {

int32_t VideoCore::setupChanges(const VideoSettings& applied, const VideoSettings& edited)
{
    // Details 1 against 2 both run the shaders; only a move to or from the
    // fixed pipeline (0) needs a new device.
    const bool pipelineSwitch = applied.details != edited.details && (applied.details == 0 || edited.details == 0);
    const bool displayMode = applied.res_width != edited.res_width || applied.res_height != edited.res_height ||
                             applied.adapter != edited.adapter || applied.windowMode != edited.windowMode ||
                             applied.bits != edited.bits || applied.aa != edited.aa || pipelineSwitch ||
                             applied.vSync != edited.vSync;
    const bool renderer = displayMode || applied.nmap != edited.nmap || applied.quality != edited.quality ||
                          applied.water != edited.water || applied.waterReflection != edited.waterReflection ||
                          applied.shadows != edited.shadows || applied.pp_depth != edited.pp_depth ||
                          applied.pp_bloom != edited.pp_bloom;
    return (displayMode ? VIDEO_SETUP_DISPLAY_MODE : 0) | (renderer ? VIDEO_SETUP_RENDERER : 0);
}

bool VideoCore::applySetup(const VideoSettings& applied, const VideoSettings& edited, int32_t& editedFlags,
                           const IniConfig& config)
{
    const int32_t changes = setupChanges(applied, edited);
    editedFlags = (editedFlags & ~(VIDEO_SETUP_DISPLAY_MODE | VIDEO_SETUP_RENDERER)) | changes;
    previewSetup(applied.gamma, edited.gamma, config);
    return changes == 0;
}

void VideoCore::previewSetup(float appliedGamma, float editedGamma, const IniConfig& config)
{
    settings_[SAFE_SETTINGS].gamma = appliedGamma;
    settings_[USER_SETTINGS].gamma = editedGamma;
    device_->setupTextureFilter();
    device_->buildGammaRamp(editedGamma);
    updatePostProcessing(config);
}

} // namespace kv
