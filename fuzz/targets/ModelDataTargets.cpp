// Model data files: the header file (.mh4) of any model, and the data file
// (.mx4) read against the header of a small skinned model, as the model
// resource reads them. What was read is exported and written again; the
// written files read back and write the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "model/data/KvModelDefault.h"
#include "scene/light/SceneModelLight.h"

#include <cstring>
#include <memory>

namespace kv::fuzz {
namespace {

// Two elements (a skinned limb over three levels, a box of water with its
// texture), a light on a bone, a particle and two zones.
constexpr const char* FUZZ_MODEL_SOURCE = R"(
position 0 0 1
texture-set 1
lightset day lamp_day
rule idle stand 1 1
element body casts
lod 0 limb 6 0.25
lod 1 limb 3 0.5
lod 2 limb 1 1.5
element lid_hide
material kind 27 texture sea_water weight 0.5
lod 0 box 1 0.2 1
lod 1 plane 1 1
light lamp 0 1 0 4 root
particle smoke smoke root 0 1 0 0.5 0.5 0.5
zone talk root 0 1 1 0.5 0.5 0.5
zone open root 0 1 0 0.5 0.5 0.5
)";

std::unique_ptr<KvModelDefault> fuzzSourceModel()
{
    KvModel::setKinds(&sceneModelKinds());
    return parseModelSource(FUZZ_MODEL_SOURCE).model;
}

bool sameModelBytes(MemoryStream& a, MemoryStream& b)
{
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

// Writes the model's files; the header, read again (with its data when the
// model holds it), writes the same bytes.
void rewriteModel(const KvModelDefault& model, bool withData)
{
    MemoryStream header;
    MemoryStream data;
    if (writeModelHeader(model, header) < 0 || writeModelData(model, data) < 0)
        __builtin_trap();
    (void)header.setPosition(0);
    (void)data.setPosition(0);
    std::unique_ptr<KvModel> again;
    if (KvModel::readHeader(header, again, "fuzz") != header.size() || !again)
        __builtin_trap();
    if (withData && again->read(data, false, "fuzz") != data.size())
        __builtin_trap();
    MemoryStream rewritten;
    if (writeModelHeader(static_cast<const KvModelDefault&>(*again), rewritten) < 0 ||
        !sameModelBytes(header, rewritten))
        __builtin_trap();
}

void exportModel(const KvModel& model)
{
    XmlTag root("fuzz");
    model.exportXml(root);
    Vector3 size;
    model.boundingSize(size);
}

} // namespace

void fuzzModelHeader(std::span<const uint8_t> bytes)
{
    KvModel::setKinds(&sceneModelKinds());
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvModel> model;
    if (KvModel::readHeader(stream, model, "fuzz") < 0)
        return;
    if (!model)
        __builtin_trap();
    exportModel(*model);
    if (model->type() == KvModel::TYPE_DEFAULT)
        rewriteModel(static_cast<const KvModelDefault&>(*model), false);
}

void fuzzModelData(std::span<const uint8_t> bytes)
{
    std::unique_ptr<KvModelDefault> source = fuzzSourceModel();
    MemoryStream header;
    if (!source || writeModelHeader(*source, header) < 0)
        __builtin_trap();
    (void)header.setPosition(0);
    std::unique_ptr<KvModel> model;
    if (KvModel::readHeader(header, model, "fuzz") < 0 || !model)
        __builtin_trap();
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    if (model->read(stream, false, "fuzz") < 0)
        return;
    exportModel(*model);
    const auto& read = static_cast<const KvModelDefault&>(*model);
    // What was read indexes safely: every part's range lies in its mesh.
    for (const std::unique_ptr<KvModelElement>& element : read.elements) {
        for (const KvMesh& mesh : element->lods) {
            for (const std::unique_ptr<KvMeshPart>& part : mesh.parts) {
                const size_t s = static_cast<size_t>(part->stream);
                if (s >= mesh.streams.size() || !mesh.streams[s] || part->vertexCount > mesh.streams[s]->count() ||
                    static_cast<size_t>(part->startIndex) + static_cast<size_t>(part->indexCount) > mesh.indices.size())
                    __builtin_trap();
            }
        }
    }
    rewriteModel(read, true);
}

int32_t writeModelHeaderSeed(DataStream& out)
{
    std::unique_ptr<KvModelDefault> model = fuzzSourceModel();
    return model ? writeModelHeader(*model, out) : -1;
}

int32_t writeModelDataSeed(DataStream& out)
{
    std::unique_ptr<KvModelDefault> model = fuzzSourceModel();
    return model ? writeModelData(*model, out) : -1;
}

} // namespace kv::fuzz
