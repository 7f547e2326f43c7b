// Animation rules maps for tests, made by kvanim's writer from its text
// form, and a model whose scene hands out a rules manager holding them.
#pragma once

#include "AnimationFixture.h"

#include "core/stream/MemoryStream.h"
#include "kvanim/AnimRulesSource.h"
#include "model/anim/AnimCtrlRulesManager.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {

inline AnimRulesImage rulesImage(const std::string& text)
{
    AnimRulesSourceResult source = parseAnimRulesSource(text);
    EXPECT_EQ(source.error, "");
    return std::move(source.rules);
}

inline std::string rulesBytes(const AnimRulesImage& image)
{
    MemoryStream out;
    EXPECT_GE(writeAnimRulesFile(out, image), 0);
    return contentsOf(out);
}

class AnimControlTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        scene.rulesManager = &rules;
        for (const char* name : {"idle", "walk", "run", "crouch", "wave", "take_cup_pick", "hold_cup"})
            addAnimation(name, makeAnimation(5, true, {{"bip01", slide}}));
    }

    // Reads the map from writer-made bytes into the manager's entry of
    // that name, as its header; true when the reader took it.
    bool addMap(const std::string& name, const std::string& text)
    {
        ResourceEntry* entry = rules.findOrCreate(name, false);
        if (!entry)
            return false;
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        MemoryStream stream = memoryStreamOf(rulesBytes(rulesImage(text)));
        return entry->slot().loadHeader(&stream);
    }

    // The animation names on a channel, oldest first.
    std::vector<std::string> playing(int32_t channel) const
    {
        std::vector<std::string> names;
        const AnimationChannel& on = model->animation.channels[static_cast<size_t>(channel)];
        for (int32_t i = 0; i < on.count(); ++i)
            names.emplace_back(on.instance(i)->name());
        return names;
    }

    AnimCtrlRulesManager rules {context};
};

} // namespace kv::test
