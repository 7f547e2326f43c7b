// The particle effects the 2D layer's items carry, made by the game.
#include "app/GameStillFrameHost.h"
#include "core/util/Random.h"

namespace kv {

std::unique_ptr<StillFrameParticleSystem> GameStillFrameHost::createParticle(const std::string& effect,
    const std::string& itemName)
{
    return particles_ ? particles_->make(effect, itemName) : nullptr;
}

uint32_t GameStillFrameHost::particleRandom()
{
    return particles_ ? particles_->maskRandom() : 0;
}

float GameStillFrameHost::particleUnit()
{
    return static_cast<float>(randomUnit());
}

} // namespace kv
