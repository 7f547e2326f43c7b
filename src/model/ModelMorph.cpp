#include "model/ModelMorph.h"

#include "model/ModelSceneHost.h"

namespace kv {

std::unique_ptr<ModelMorph> ModelMorph::create(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return std::unique_ptr<ModelMorph>(new ModelMorph(name));
}

bool ModelMorph::play(ModelSceneHost* host)
{
    float seconds = 0.0f;
    if (!host || !host->playVoice(name_, seconds) || !(seconds > 0.0f))
        seconds = UNTIMED_VOICE_SECONDS;
    length_ = seconds;
    position_ = 0.0;
    flags |= MORPH_PLAYING;
    return true;
}

void ModelMorph::advance(double seconds, std::array<float, MORPH_CHANNELS>& values)
{
    values.fill(0.0f);
    if (!playing())
        return;
    position_ += seconds;
    if (position_ >= static_cast<double>(length_))
        stop();
}

} // namespace kv
