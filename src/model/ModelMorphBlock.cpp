#include "model/ModelMorphBlock.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/Model.h"
#include "model/ModelMorph.h"
#include "model/ModelSceneHost.h"
#include "model/anim/MorphDataManager.h"

#include <array>
#include <string>

namespace kv {

int32_t ModelMorphBlock::write(DataStream& out, const ModelMorph* morph)
{
    FieldWriter fields(out);
    fields(morph ? MARKER_MORPH : MARKER_NONE);
    if (morph)
        fields.record(*morph);
    return fields.result();
}

int32_t ModelMorphBlock::read(DataStream& in, Model& model, std::unique_ptr<ModelMorph>& out)
{
    out.reset();
    FieldReader fields(in, "model morph");
    uint32_t marker = 0;
    fields(marker);
    if (fields.failed() || marker == MARKER_NONE)
        return fields.result();
    if (marker != MARKER_MORPH) {
        logger().error("Morph save is invalid");
        return -1;
    }
    uint8_t length = 0;
    fields(length);
    if (fields.failed())
        return fields.result();
    if (length > MAX_NAME_BYTES) {
        logger().error("Can't read model morph: name of %i bytes", static_cast<int>(length));
        return -1;
    }
    std::array<char, MAX_NAME_BYTES + 1> name{};
    if (length > 0)
        fields.bytes(name.data(), length);
    uint32_t flags = 0;
    double start = 0.0;
    fields(flags)(start);
    if (fields.failed())
        return fields.result();
    MorphDataManager* const morphs = model.sceneHost() ? model.sceneHost()->morphs() : nullptr;
    // A morph saved after its track had gone has no name: no entry is made
    // for it.
    ResourceEntry* const entry = morphs && name[0] != '\0' ? morphs->findOrCreate(name.data(), true) : nullptr;
    if (!entry) {
        logger().error("Fail to create morph [%s] for object [%s]", name.data(), model.name().c_str());
        return fields.result();
    }
    out = ModelMorph::create(*entry, model);
    if (out) {
        out->flags = flags & ~ModelMorph::MORPH_PUSHED;
        // A start that is not relative could never be turned into the
        // line's own time: the line goes on from its beginning.
        out->start = start <= 0.0 ? start : ModelMorph::LATEST_SAVED_START;
    }
    return fields.result();
}

} // namespace kv
