// One row of a still-frame description on its way into one item: the
// loader's steps in their order, each reporting why the row stops. The
// plain keys, frames and placement are applied in StillFrameRowLoad.cpp;
// effects, particles, parent, scrolling, text and the finishing keys in
// StillFrameRowLoadParts.cpp.
#pragma once

#include "core/log/Logger.h"
#include "ui/StillFrameVariableRow.h"

#include <cstdint>
#include <string>

namespace kv {

class ScriptVariable;
class StillFrameData;
struct StillFrameImageSource;
class StillFrameScriptDataItem;

class StillFrameRowLoad {
public:
    static constexpr const char* KIND = "stillframe";
    static constexpr const char* TEXT_SUFFIX = "_text";

    StillFrameRowLoad(StillFrameData& layer, ScriptVariable& variable, ScriptVariable& sf, int32_t row, bool flag)
        : layer_(layer), variable_(variable), sf_(sf), row_(sf, row), flag_(flag)
    {
    }

    // The row applied to `existing`, or to a new item made from it when none.
    bool run(StillFrameScriptDataItem* existing);
    // The name of an item's text item.
    static std::string textItemName(const std::string& itemName);

private:
    bool stringFailed(const char* label) const
    {
        return logger().error("Fail execute string func [%s] for %s [%s]", label, KIND, key_.c_str());
    }
    bool boolFailed(const char* label) const
    {
        return logger().error("Fail execute bool func [%s] for %s [%s]", label, KIND, key_.c_str());
    }

    bool create();
    bool applyPlainKeys();
    bool applyColour();
    bool applyImageFrame();
    void applyMaskFrame();
    // The keys of a picture's frame, named with `prefix` ("mask_" for the
    // mask's).
    void applyFrame(StillFrameImageSource& frame, const std::string& prefix);
    void applyAttachment();
    void applyEvents();
    void applyPlacement();
    bool applyBase();
    bool applyEffects();
    bool applyParticle();
    bool applyPhysics();
    bool applyParent();
    void applyScroll();
    bool applyText();
    bool applyTextColour(StillFrameScriptDataItem& text);
    bool applyMask();
    bool applyFinish();
    // The divisor of a frame's pixel rectangle; a zero divisor would make
    // infinite texture coordinates, so it is reported and sets nothing.
    bool divisor(const char* key, float& out) const;

    StillFrameData& layer_;
    ScriptVariable& variable_;
    ScriptVariable& sf_;
    StillFrameVariableRow row_;
    const bool flag_;
    bool replace_ = false;
    std::string key_;
    std::string imageName_;
    std::string maskName_;
    StillFrameScriptDataItem* item_ = nullptr;
    StillFrameScriptDataItem* text_ = nullptr;
    float kx_ = 1.0f;
    float ky_ = 1.0f;
};


} // namespace kv
