// A model's voice: a sound with its lip-sync morph.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "model/ModelMorph.h"
#include "model/ModelSceneHost.h"
#include "model/anim/MorphDataManager.h"

#include <algorithm>
#include <memory>

namespace kv {

bool Model::createMorph(const std::string& name)
{
    if (!active()) {
        logger().error("Can't create morph for invisible object [%s]", this->name().c_str());
        return false;
    }
    if (morph_) {
        logger().error("Can't create model [%s] morph [%s]: First release old morph [%s]", this->name().c_str(),
            name.c_str(), morph_->name().c_str());
        return false;
    }
    MorphDataManager* const morphs = sceneHost_ ? sceneHost_->morphs() : nullptr;
    // Track names are held to their first 127 bytes, as every resource name.
    const std::string stored = name.substr(0, std::min(name.find('\0'), ResourceSlot::MAX_NAME_LENGTH));
    ResourceEntry* const entry = morphs && !stored.empty() ? morphs->findOrCreate(stored, true) : nullptr;
    if (entry)
        morph_ = ModelMorph::create(*entry, *this);
    if (!morph_) {
        logger().error("Fail to create morph [%s] for object [%s]", name.c_str(), this->name().c_str());
        return false;
    }
    if ((flags & ModelFlag::PUSHED) != 0)
        (void)morph_->push();
    return true;
}

bool Model::releaseMorph()
{
    // The morph leaves the model before its voice stops: the voice's stop
    // handler may start the model's next line, which must not free the
    // morph being stopped nor be freed with it.
    if (std::unique_ptr<ModelMorph> old = std::move(morph_)) {
        if (old->playing())
            (void)old->stop();
        if (old->pushed())
            old->pop();
    }
    animation.skeleton.morphWeights.fill(0.0f);
    return true;
}

float Model::voice(const std::string& name)
{
    if (!active()) {
        logger().error("Can't play voice [%s] invisible object [%s]", name.c_str(), this->name().c_str());
        return 0.0f;
    }
    (void)releaseMorph();
    if (!createMorph(name))
        return 0.0f;
    if (!morph_->play()) {
        (void)releaseMorph();
        logger().error("Can't play morph [%s] for model [%s]", name.c_str(), this->name().c_str());
        return 0.0f;
    }
    return static_cast<float>(morph_->length());
}

bool Model::test_voice() const
{
    return morph_ && morph_->playing();
}

void Model::stop_voice()
{
    if (morph_)
        (void)releaseMorph();
}

} // namespace kv
