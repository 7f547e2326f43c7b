// Animation sequence texts as scripts and dialogs hand them to a model, and
// the sequence records of saved games. A text the parser takes gives items
// that can play (a name that ends in its field, a length and a speed above
// 0) and writes a record that reads back to the same bytes; a record the
// reader takes does the same.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/AnimationSequence.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace kv::fuzz {

namespace {

// A few animations whose headers are made in memory: one that loops, a few
// that play once, and one of a single frame.
struct SequenceAnimations {
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    AnimationDataManager animations{context};

    SequenceAnimations()
    {
        add("walk", 26, true);
        for (const char* name : {"limp", "run", "wave", "sit", "idle_sit", "jump", "walk,2"})
            add(name, 11, false);
        add("pose", 1, false);
    }

    void add(std::string_view name, uint32_t frameCount, bool loops)
    {
        ResourceEntry* const entry = animations.findOrCreate(name, false);
        auto data = std::make_unique<KvAnimData>();
        data->frameCount = frameCount;
        data->flags = loops ? KvAnimData::ANIM_LOOP : 0u;
        entry->slot().setData(std::move(data));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER);
    }
};

bool namesEnd(const AnimationSequence& sequence)
{
    for (const AnimationSequenceItem& item : sequence.items) {
        if (item.name.back() != '\0')
            return false;
    }
    return true;
}

// Writes the sequence, reads it into another and writes that again: the
// same bytes each time.
void readSequenceAgain(const AnimationSequence& sequence)
{
    MemoryStream written;
    if (sequence.write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    AnimationSequence again;
    if (again.read(written) != written.size() || again.flags != sequence.flags || !namesEnd(again))
        __builtin_trap();
    MemoryStream rewritten;
    if (again.write(rewritten) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
}

} // namespace

void fuzzAnimationSequenceText(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    SequenceAnimations library;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    AnimationSequence sequence;
    if (!AnimationSequence::parse(sequence, text, library.animations))
        return;
    if (!namesEnd(sequence))
        __builtin_trap();
    for (const AnimationSequenceItem& item : sequence.items) {
        if (!(item.length > 0.0) || !(item.speed > 0.0) || item.padding != 0)
            __builtin_trap();
    }
    readSequenceAgain(sequence);
}

void fuzzAnimationSequenceRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    AnimationSequence sequence;
    const int32_t read = sequence.read(stream);
    if (read < 0) {
        if (!sequence.items.empty())
            __builtin_trap();
        return;
    }
    if (!namesEnd(sequence))
        __builtin_trap();
    readSequenceAgain(sequence);
}

int32_t writeAnimationSequenceSeed(DataStream& out)
{
    SequenceAnimations library;
    AnimationSequence sequence;
    if (!AnimationSequence::parse(sequence, "^ *0.5[walk] &0.3[limp] #0.2[x0.5 -jump x2,1.5] [sit] &",
                                  library.animations))
        return -1;
    return sequence.write(out);
}

} // namespace kv::fuzz
