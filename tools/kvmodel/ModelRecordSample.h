// A model object with every field of its saved record set to something other
// than its default, for the record's tests, its fuzz seed and its benchmark:
// what Model::write then writes is the record's sample.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/resource/kinds/ShortName.h"
#include "model/Model.h"

#include <string>

namespace kv::modelrecord {

inline void fillSampleModel(Model& model)
{
    model.addElement("body");
    model.addElement("lid");
    model.addAction("open");
    const PoseMatrix pose {PoseMatrix::fromAxisAngle(0.5f, {0.0f, 1.0f, 0.0f}), {2.0f, 0.25f, -7.5f}};
    (void)model.setPose(pose);
    model.setScale({1.5f, 2.0f, 0.5f});
    model.look_distance = 6.5f;
    model.walk_distance = 2.25f;
    model.pvsIndex = 3;
    model.flags |= ModelFlag::POSE_CHANGED | ModelFlag::TEXTURE_SET_PENDING | ModelFlag::SHADOW_CASTER;
    model.flagsEx |= ModelFlagEx::CROWD | ModelFlagEx::POSE_REQUESTED;
    model.properties.textureSet = 2;
    model.properties.lightRules[1] = makeShortName("dusk");
    ModelAnimationRule rule;
    rule.id = makeShortName("idle");
    rule.animations.push_back(ModelRuleAnimation {makeShortName("keeper.idle"), 1, 0.75f});
    model.properties.rules.push_back(rule);
    ModelElement& lid = model.element(1);
    lid.currentLod = 2;
    // Texture set 3, in the top byte.
    lid.flags |= 3u << 24;
    model.setController(ModelControllerType::Boat);
    model.lights = {GameObjectLink(uint32_t {0x01000005}), GameObjectLink(uint32_t {0x02000009})};
    model.particles = {GameObjectLink(uint32_t {0x0300000C})};
    Model::ActionRanges ranges;
    ranges.maxRange3D = 4.0f;
    ranges.minRange3D = 0.5f;
    ranges.minSize2D = 16.0f;
    (void)model.setFirstActionRanges(ranges);
    model.actionItems[0].flags = 0x11;
    model.animation.flags = 0x40;
    model.animation.rootMotionActive = true;
    model.animation.rootMotion.translation.x = 0.125f;
    model.animation.headTracker.hasTarget = true;
    model.animation.headTracker.target = {1.0f, 1.75f, -3.0f};
    model.animation.channels[1].index = 0;
    model.animation.channels[1].remaining = 1.5;
    model.applyLightset("evening");
}

} // namespace kv::modelrecord
