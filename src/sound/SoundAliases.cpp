/*
 * Turns requested sound names into sound sources and keeps one source per resource name and
 * channel. A request passes through resolve, which settles the name, then findOrAdd, which returns
 * the stored source or inserts a new one. The lists own the sources: closing a source leaves it in
 * place, so its pointer holds until its list is cleared. The service, loading and release passes
 * hold the engine lock from start to end, as insertion does, so they never meet a half-changed
 * list.
 */
#include "sound/SoundAliases.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/variables/ScriptVariable.h"
#include "sound/SoundContext.h"
#include "sound/SoundHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kv {

namespace {

// Names are cut to this length before they are searched or stored, so two names that differ only
// after byte 127 share one source.
constexpr size_t MAX_RESOURCE_NAME = 127;
constexpr size_t MAX_ALIAS_PATH = 511;

// Compares bytes as unsigned, so 0xE9 sorts after ASCII whether or not char is signed. findOrAdd's
// binary search relies on the lists being in exactly this order.
bool byteLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

} // namespace

SoundAliases::SoundAliases(SoundContext& context) : context_(context) {}

SoundAliases::~SoundAliases()
{
    releaseAll();
}

// Leaves resourceName alone when it returns false, so resolve can try one path after another into
// the same string. An alias with empty text still counts as found.
bool SoundAliases::findAlias(const std::string& path, std::string& resourceName) const
{
    ScriptVariable* root = context_.host ? context_.host->globalVariables() : nullptr;
    if (!root) {
        logger().error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
        return false;
    }
    if (!root->test(path))
        return false;
    ScriptVariable* variable = root->get(path);
    if (!variable)
        return false;
    resourceName = variable->asText().substr(0, MAX_RESOURCE_NAME);
    return true;
}

// For "door" in scene "cellar", a missing file leads to sounds.alias.alias_cellar.door, then
// sounds.alias.alias_shared.door, and at last to "door" itself, marked "direct".
ResolvedSoundName SoundAliases::resolve(int32_t channel, const std::string& requested) const
{
    ResolvedSoundName resolved;
    const SoundChannelInfo* info = soundChannelInfo(channel);
    const char* folder = info ? info->folder : "";
    if (context_.resources && context_.resources->find(".ogg", requested, folder) != NO_PACKAGE_FILE) {
        resolved = {requested.substr(0, MAX_RESOURCE_NAME), "direct"};
    } else {
        const std::string scene = context_.host ? context_.host->currentSceneName() : std::string();
        const std::string scenePath = ("sounds.alias.alias_" + scene + "." + requested).substr(0, MAX_ALIAS_PATH);
        const std::string sharedPath = ("sounds.alias.alias_shared." + requested).substr(0, MAX_ALIAS_PATH);
        if (findAlias(scenePath, resolved.resourceName))
            resolved.aliasPath = scenePath;
        else if (findAlias(sharedPath, resolved.resourceName))
            resolved.aliasPath = sharedPath;
        else
            resolved = {requested.substr(0, MAX_RESOURCE_NAME), "direct"};
    }
    const std::string& name = resolved.resourceName;
    // With "step##" and four matching files, a draw of 6 gives 6 % 4 + 1 = 3, hence "step03". The
    // variants must be numbered from 01 without gaps.
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "##") == 0) {
        // A copy, because name refers to the very string that the branches below overwrite.
        const std::string cut = name.substr(0, name.size() - 2);
        const int32_t count = context_.resources ? context_.resources->countByPrefix(".ogg", cut, folder) : 0;
        if (count > 0) {
            // The C library's generator: the one scripts seed through math.randomseed.
            const int pick = std::rand() % count + 1;
            char number[16];
            std::snprintf(number, sizeof(number), "%02i", pick);
            resolved.resourceName = (cut + number).substr(0, MAX_RESOURCE_NAME);
        } else if (count < 0) {
            resolved.resourceName = requested.substr(0, MAX_RESOURCE_NAME);
        } else {
            resolved.resourceName = cut;
        }
    }
    return resolved;
}

// The list keeps ownership, and insertion moves only the unique_ptrs, so pointers handed out
// earlier stay valid. aliasPath counts only when the source is created; a source found keeps the
// one it has.
SoundSource* SoundAliases::findOrAdd(int32_t channel, const std::string& resourceName, const std::string& aliasPath)
{
    if (!isSoundChannel(channel))
        return nullptr;
    // The sound thread walks these lists: an insertion may move them.
    const std::lock_guard lock(context_.engineLock);
    auto& list = sources_[static_cast<size_t>(channel)];
    const std::string name = resourceName.substr(0, MAX_RESOURCE_NAME);
    const auto at = std::lower_bound(list.begin(), list.end(), name,
                                     [](const std::unique_ptr<SoundSource>& source, const std::string& key) {
                                         return byteLess(source->resourceName(), key);
                                     });
    if (at != list.end() && (*at)->resourceName() == name)
        return at->get();
    auto source = std::make_unique<SoundSource>(context_, channel, name, aliasPath);
    // The sources get the flag's address, so a change made by a loading pass reaches those already
    // in the lists.
    source->setPreallocation(&preallocation_);
    return list.insert(at, std::move(source))->get();
}

// Resolves anew at each call, so a "##" name can give a different source every time.
SoundSource* SoundAliases::findEffect(int32_t channel, const std::string& requested)
{
    const ResolvedSoundName resolved = resolve(channel, requested);
    return findOrAdd(channel, resolved.resourceName, resolved.aliasPath);
}

void SoundAliases::serviceAll(double now)
{
    const std::lock_guard lock(context_.engineLock);
    for (auto& list : sources_) {
        for (auto& source : list) {
            if (!source->isOpen())
                continue;
            // A source in use is refilled; one without threads or instances is closed only after
            // its idle time, which spares reopening a sound that is soon played again. now must
            // come from the same clock as lastUsed.
            if (source->threadCount() > 0 || source->instanceCount() > 0)
                source->service(now);
            else if (now - source->lastUsed() > SoundSource::IDLE_CLOSE_SECONDS)
                (void)source->close();
        }
    }
}

void SoundAliases::deallocateUnreferenced()
{
    const std::lock_guard lock(context_.engineLock);
    preallocation_ = false;
    auto unreferenced = [](const SoundSource& source) { return source.isOpen() && source.instanceCount() == 0; };
    int32_t count = 0;
    for (const auto& list : sources_)
        count += static_cast<int32_t>(std::count_if(
            list.begin(), list.end(), [&](const std::unique_ptr<SoundSource>& s) { return unreferenced(*s); }));
    int32_t done = 0;
    for (auto& list : sources_) {
        for (auto& source : list) {
            if (!unreferenced(*source))
                continue;
            (void)source->deallocateThreads();
            // done is raised after use: four sources report 0, 0.25, 0.5 and 0.75, and the call
            // after the loops reports 1. count cannot be zero here, since the same test counted
            // this source.
            context_.setProgress(DEALLOCATE_PROGRESS_STAGE, static_cast<float>(done++) / static_cast<float>(count));
        }
    }
    context_.setProgress(DEALLOCATE_PROGRESS_STAGE, 1.0f);
}

bool SoundAliases::allocateAll()
{
    const std::lock_guard lock(context_.engineLock);
    auto waiting = [](const SoundSource& source) { return source.instanceCount() > 0 && !source.isOpen(); };
    int32_t count = 0;
    for (const auto& list : sources_)
        count += static_cast<int32_t>(std::count_if(
            list.begin(), list.end(), [&](const std::unique_ptr<SoundSource>& s) { return waiting(*s); }));
    bool result = true;
    int32_t done = 0;
    for (auto& list : sources_) {
        for (auto& source : list) {
            if (!waiting(*source))
                continue;
            // A failure is remembered but does not end the pass, so the remaining sources still
            // get their threads.
            if (!source->allocateThreads())
                result = false;
            context_.setProgress(ALLOCATE_PROGRESS_STAGE, static_cast<float>(done++) / static_cast<float>(count));
        }
    }
    context_.setProgress(ALLOCATE_PROGRESS_STAGE, 1.0f);
    // Preallocation comes back on only when every waiting source was allocated;
    // deallocateUnreferenced turned it off.
    preallocation_ = result;
    return result;
}

void SoundAliases::releaseAll()
{
    const std::lock_guard lock(context_.engineLock);
    for (int32_t channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel) {
        auto& list = sources_[static_cast<size_t>(channel)];
        bool closed = true;
        for (auto& source : list) {
            if (source->isOpen() || source->threadCount() > 0 || source->instanceCount() > 0) {
                if (!source->close())
                    closed = false;
            }
        }
        if (!closed) {
            logger().systemError("Not all sounds released from sound package %s", soundChannelInfo(channel)->name);
            // One source that fails to close keeps its channel's whole list, so pointers to its
            // sources stay valid, while the other channels are still released.
            continue;
        }
        list.clear();
    }
}

} // namespace kv
