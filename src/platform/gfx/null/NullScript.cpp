/*
 * Keeps one scripted failure per call name, so a new rule replaces the old one, and take() counts
 * each rule down until it is used up.
 */
#include "platform/gfx/null/NullScript.h"

namespace kv::platform {

void NullScript::failNext(const std::string& call, GfxResult result, int32_t times)
{
    failures_[call] = {result, times > 0 ? times : 0};
}

void NullScript::failAfter(const std::string& call, int32_t after, GfxResult result, int32_t times)
{
    failures_[call] = {result, times > 0 ? times : 0, after > 0 ? after : 0};
}

void NullScript::failAlways(const std::string& call, GfxResult result)
{
    failures_[call] = {result, -1};
}

void NullScript::clear(const std::string& call)
{
    failures_.erase(call);
}

GfxResult NullScript::take(const std::string& call)
{
    const auto found = failures_.find(call);
    if (found == failures_.end() || found->second.times == 0) {
        return GFX_OK;
    }
    // The grace calls are spent first: with after 1 and times 2, one take succeeds, the next two
    // fail, and the fourth succeeds.
    if (found->second.after > 0) {
        --found->second.after;
        return GFX_OK;
    }
    const GfxResult result = found->second.result;
    // A count of -1 skips the countdown, so it never expires.
    if (found->second.times > 0 && --found->second.times == 0) {
        failures_.erase(found);
    }
    return result;
}

} // namespace kv::platform
