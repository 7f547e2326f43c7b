// A sprite's saved record, read into a sprite of a three-element model as a
// loaded game reads it: the name, the hidden lists, the poses, the flags and
// the element states. What was read is written again; that record reads back
// and writes the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "scene/Sprite.h"
#include "scene/kinds/SpriteDataManager.h"

#include <cstring>
#include <memory>

namespace kv::fuzz {
namespace {

// The sprite resource "chart": a background, a part of it and a door.
struct ChartSpriteResource {
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    SpriteDataManager sprites{context};
    ResourceEntry* entry = nullptr;

    ChartSpriteResource()
    {
        entry = sprites.findOrCreate("chart", false);
        auto model = std::make_unique<KvModelSprite>();
        for (const char* id : {"background", "bg-sky", "door"}) {
            SpriteElement element = emptySpriteElement();
            setSpriteElementName(element.id, id);
            setSpriteElementName(element.texture, "chart-paper");
            model->elements.push_back(element);
        }
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setData(std::move(model));
        entry->slot().setFlags(SLOT_HEADER);
    }
};

ChartSpriteResource& chartSprite()
{
    static ChartSpriteResource resource;
    return resource;
}

std::unique_ptr<Sprite> freshChartSprite()
{
    return Sprite::create(chartSprite().entry, false, nullptr, "", nullptr);
}

} // namespace

void fuzzSpriteRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<Sprite> sprite = freshChartSprite();
    if (!sprite || sprite->read(stream) < 0)
        return;
    if (sprite->pushed())
        __builtin_trap();
    MemoryStream written;
    if (sprite->write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    std::unique_ptr<Sprite> again = freshChartSprite();
    if (again->read(written) != written.size())
        __builtin_trap();
    MemoryStream rewritten;
    if (again->write(rewritten) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
}

int32_t writeSpriteRecordSeed(DataStream& out)
{
    std::unique_ptr<Sprite> sprite = Sprite::create(chartSprite().entry, true, nullptr, "chart", nullptr);
    sprite->initialize(PoseMatrix::translation(Vector3{0.0f, 2.0f, -3.0f}));
    sprite->hiddenObjects = {4, 9};
    sprite->hiddenParticles = {6};
    if (!sprite->elementShow("door"))
        return -1;
    sprite->element(0).texture.setup("chart-paper", TextureRef::KIND_2D, 0, 0, 0);
    return sprite->write(out);
}

} // namespace kv::fuzz
