// What the animation tests share: animations made in memory (every track
// keyed on every frame from a function of the frame), entries of an
// animation manager that hold them, and a model with a skeleton in a fake
// scene that hands out that manager.
#pragma once

#include "../ModelSceneFake.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/ModelSkeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// A transform per frame.
using FrameTransform = std::function<BoneTransform(int32_t frame)>;

// The copy writes no terminator. It stops one byte short of the array and relies on that array
// being zeroed, so pass a fresh track; longer names are cut.
inline void setTrackName(AnimBoneTrack& track, const std::string& name)
{
    std::memcpy(track.name.data(), name.data(), std::min<size_t>(name.size(), AnimBoneTrack::NAME_BYTES - 1));
}

// An animation of `frames` frames with one track per bone, each keyed on
// every frame.
inline std::unique_ptr<KvAnimData> makeAnimation(int32_t frames, bool loop,
    const std::vector<std::pair<std::string, FrameTransform>>& bones)
{
    // The keys of all channels go into one pool, and a channel holds the indices of its first and
    // last key there. With 26 frames the first channel owns keys 0 to 25 and the second 26 to 51.
    auto data = std::make_unique<KvAnimData>();
    data->frameCount = static_cast<uint32_t>(frames);
    data->flags = loop ? KvAnimData::ANIM_LOOP : 0;
    for (const auto& [name, transform] : bones) {
        AnimBoneTrack track;
        setTrackName(track, name);
        track.firstFrame = 0;
        // Frames and key indices are inclusive at both ends, so 26 frames run from 0 to 25.
        track.lastFrame = frames - 1;
        for (int32_t c = 0; c < AnimBoneTrack::TRACK_CHANNEL_COUNT; ++c) {
            AnimKeyChannel& channel = track.channels[static_cast<size_t>(c)];
            channel.startFrame = 0;
            channel.firstKey = static_cast<int32_t>(data->keys.size());
            for (int32_t f = 0; f < frames; ++f) {
                const BoneTransform t = transform(f);
                // The order of these ten values must match the channel numbers, since the channel
                // picks its value by index. The transform is called afresh for each channel and
                // must depend on the frame alone.
                const float values[] = {t.translation.x, t.translation.y, t.translation.z, t.scale.x, t.scale.y,
                    t.scale.z, t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w};
                data->keys.push_back(values[c]);
            }
            channel.lastKey = static_cast<int32_t>(data->keys.size()) - 1;
        }
        data->tracks.push_back(track);
    }
    // Tracks are put in name order, like the fixture's bones. Channels point into the pool by
    // index, so moving a track does not disturb its keys.
    std::sort(data->tracks.begin(), data->tracks.end(),
        [](const AnimBoneTrack& a, const AnimBoneTrack& b) { return a.nameView() < b.nameView(); });
    return data;
}

// x translation = the frame number, the rest identity.
inline BoneTransform slide(int32_t frame)
{
    // A sampled x therefore reads back as a frame number, and root motion can be counted in
    // frames.
    BoneTransform t;
    t.translation.x = static_cast<float>(frame);
    return t;
}

// Frames are not checked against the animation's length, so a test may let an event reach past the
// end. The text is cut to leave a zero byte last.
inline void addEvent(KvAnimData& data, const std::string& text, int32_t from, int32_t to)
{
    AnimEvent event;
    std::memcpy(event.text.data(), text.data(), std::min<size_t>(text.size(), AnimEvent::TEXT_BYTES - 1));
    event.fromFrame = from;
    event.toFrame = to;
    data.events.push_back(event);
}

// Both clocks advance equally, so the result does not depend on which one is read.
inline CurrentTime worldStep(double dt)
{
    CurrentTime time;
    time.world.delta = dt;
    time.game.delta = dt;
    return time;
}

// Five masks are set, but only the first and the fourth can be chosen here.
inline SkeletonBone boneNamed(const std::string& name, float body = 1.0f, float face = 0.0f)
{
    SkeletonBone bone;
    std::memcpy(bone.name.data(), name.data(), std::min<size_t>(name.size(), SkeletonBone::NAME_BYTES - 1));
    bone.channelMasks = {body, 0.0f, 0.0f, face, 0.0f};
    return bone;
}

// Works without files: the entries get their data by hand, and the model reaches them through the
// manager set in the scene.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.animationManager = &manager;
        model->setSceneHost(&scene);
        model->animationSkeleton = &skeleton;
        setBones({"bip01", "root"});
    }

    // Replaces the whole skeleton and sorts it, so a bone index from findBone holds only until the
    // next call.
    void setBones(const std::vector<std::string>& names)
    {
        skeleton.bones.clear();
        for (const std::string& name : names)
            skeleton.bones.push_back(boneNamed(name));
        std::sort(skeleton.bones.begin(), skeleton.bones.end(),
            [](const SkeletonBone& a, const SkeletonBone& b) { return a.nameView() < b.nameView(); });
    }

    // The entry of that name holding the data, as a loaded header.
    ResourceEntry& addAnimation(const std::string& name, std::unique_ptr<KvAnimData> data)
    {
        // The entry takes over the data. Using a name again replaces what the entry held, so
        // finish instances of the old data first. The unavailable mark is cleared because no file
        // backs the entry and a push would otherwise be refused.
        ResourceEntry* entry = manager.findOrCreate(name, false);
        EXPECT_NE(entry, nullptr);
        entry->slot().setData(std::move(data));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        return *entry;
    }
    // The data is dereferenced unchecked, so the entry must already hold some.
    KvAnimData& dataOf(ResourceEntry& entry) { return *AnimationDataManager::dataOf(entry); }

    // A record must match in full; part of a message is not found.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    int32_t loggedCount(const std::string& text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            n += log->record(i).text == text ? 1 : 0;
        return n;
    }

    // The order of the members matters: the context refers to the three before it, the manager to
    // the context, and the model, declared last, is destroyed before the scene and skeleton it
    // points to.
    ScopedLogger log;
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    AnimationDataManager manager {context};
    ModelSceneFake scene;
    ModelSkeleton skeleton;
    std::unique_ptr<Model> model = std::make_unique<Model>("hero", PoseMatrix::identity());
};

} // namespace kv::test
