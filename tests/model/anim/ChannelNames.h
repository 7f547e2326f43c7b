// The names of the animations a channel holds, bottom first: what a test of
// the commands that fill the channels compares.
#pragma once

#include "model/anim/AnimationChannel.h"

#include <string>
#include <vector>

namespace kv::test {

inline std::vector<std::string> channelAnimations(const AnimationChannel& channel)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < channel.count(); ++i)
        if (const AnimationInstance* instance = channel.instance(i))
            names.emplace_back(instance->name());
    return names;
}

} // namespace kv::test
