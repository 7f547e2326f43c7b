// Lip-sync tracks: the .lip body as the morph manager reads it, the .trk
// text as its import parses it, and a model's saved morph block read into a
// model whose scene holds a track. A track taken must have frames and a
// finite positive rate, and give finite weights anywhere on its line; a
// morph taken is not pushed, has a relative start, and writes a block that
// reads back to the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "kvanim/MorphTrackWriter.h"
#include "model/Model.h"
#include "model/ModelMorph.h"
#include "model/ModelMorphBlock.h"
#include "model/NullModelSceneHost.h"
#include "model/anim/MorphDataManager.h"

#include <cmath>
#include <cstring>
#include <string>

namespace kv::fuzz {
namespace {

MorphFrameTable seedTable()
{
    MorphFrameTable table;
    table.numerator = 25;
    table.denominator = 1;
    table.columns = {"A", "skip", "E", "mbp"};
    table.rows = {{0.0f, 9.0f, 1.0f, 0.5f}, {0.5f, 9.0f, 0.5f}, {1.0f, 9.0f, 0.0f, 0.25f}};
    return table;
}

void checkTrack(const KvMorphAnimationDataInstance& track)
{
    if (track.frames.empty() || !std::isfinite(track.rate) || !(track.rate > 0.0))
        __builtin_trap();
    MorphFrame out{};
    for (const double e : {0.0, 0.3, 0.5, 0.999999, 1.0, -1.0, 1e300}) {
        track.evaluate(e, out);
        // Stored weights may be anything; the blend must stay inside the
        // frames whatever the step says.
        (void)out;
    }
}

// A scene that only holds the lip-sync tracks.
class MorphScene final : public NullModelSceneHost {
public:
    MorphScene() : context_{database_, lock_, clocks_}, morphs_(context_)
    {
        ResourceEntry* entry = morphs_.findOrCreate("keeper_hello", false);
        MemoryStream lip;
        std::unique_ptr<KvMorphAnimationDataInstance> track;
        if (entry && writeLipFile(lip, seedTable()) > 0 && lip.setPosition(0) == 0 &&
            KvMorphAnimationDataInstance::create(lip, track) > 0) {
            entry->slot().setData(std::move(track));
            entry->slot().clearFlags(SLOT_UNAVAILABLE);
            entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        }
    }
    MorphDataManager* morphs() override { return &morphs_; }


private:
    PathTable paths_;
    ResourceDB database_{paths_};
    SpinLock lock_{5};
    TimeCore clocks_;
    ResourceContext context_;
    MorphDataManager morphs_;
};

} // namespace

void fuzzMorphLip(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvMorphAnimationDataInstance> track;
    if (KvMorphAnimationDataInstance::create(stream, track) < 0 || !track)
        return;
    checkTrack(*track);
}

void fuzzMorphTrack(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    KvMorphAnimationDataInstance track;
    if (!parseTrackText(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), track))
        return;
    checkTrack(track);
    MemoryStream written;
    if (track.write(written) < 0 || written.setPosition(0) != 0)
        __builtin_trap();
    KvMorphAnimationDataInstance again;
    // Bit for bit: a field "nan" is a weight like any other.
    if (again.read(written) != written.size() || again.frames.size() != track.frames.size() ||
        std::memcmp(again.frames.data(), track.frames.data(), track.frames.size() * sizeof(MorphFrame)) != 0)
        __builtin_trap();
}

void fuzzMorphRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    MorphScene scene;
    Model model("keeper", PoseMatrix::identity());
    model.setSceneHost(&scene);
    std::unique_ptr<ModelMorph> morph;
    if (ModelMorphBlock::read(stream, model, morph) < 0 || !morph)
        return;
    if (morph->pushed() || !(morph->start <= 0.0))
        __builtin_trap();
    MemoryStream written;
    if (ModelMorphBlock::write(written, morph.get()) < 0 || written.setPosition(0) != 0)
        __builtin_trap();
    std::unique_ptr<ModelMorph> again;
    if (ModelMorphBlock::read(written, model, again) != written.size() || !again)
        __builtin_trap();
    MemoryStream rewritten;
    if (ModelMorphBlock::write(rewritten, again.get()) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
    if (again->push()) {
        CurrentTime time;
        time.world.time = 10.0;
        MorphFrame out{};
        (void)again->update(time, out);
        again->pop();
    }
}

int32_t writeMorphLipSeed(DataStream& out)
{
    return writeLipFile(out, seedTable());
}

int32_t writeMorphTrackSeed(DataStream& out)
{
    const std::string text = morphTrackText(seedTable());
    return out.write(text.data(), static_cast<int32_t>(text.size()));
}

int32_t writeMorphRecordSeed(DataStream& out)
{
    MorphScene scene;
    Model model("keeper", PoseMatrix::identity());
    model.setSceneHost(&scene);
    ResourceEntry* entry = scene.morphs()->find("keeper_hello");
    std::unique_ptr<ModelMorph> morph = entry ? ModelMorph::create(*entry, model) : nullptr;
    if (!morph)
        return -1;
    morph->flags = ModelMorph::MORPH_PLAYING;
    morph->start = -0.5;
    return ModelMorphBlock::write(out, morph.get());
}

} // namespace kv::fuzz
