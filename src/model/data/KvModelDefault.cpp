/*
 * Reads, writes, measures and frees the body of a mesh model. A header read goes through
 * readHeaderParts, which creates the elements that the later data read fills again, so the header
 * must come first: the data form carries no element count. Nested readers each return their byte
 * count or a negative result, which the outer reader gathers through part. Both forms end with the
 * zones, and write has to keep the same field order as the reading methods.
 */
#include "model/data/KvModelDefault.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/xml/XmlTag.h"
#include "render/pass/queue/ObjectContext.h"

#include <algorithm>

namespace kv {
namespace {

constexpr const char* MODEL_BODY_RECORD = "model";
// The least bytes an element's header form and a zone take, for the counts.
constexpr int32_t MESH_HEADER_MIN_BYTES = 4 + 4 + 48 + 48 + 64 + 4 + 4;
// Magic, name length and flags around an empty name, then three meshes: 9 + 3 * 176 = 537 bytes.
// The extra words are left out because they depend on a flag.
constexpr int32_t ELEMENT_MIN_BYTES = 4 + 1 + 4 + KvModelElement::LOD_COUNT * MESH_HEADER_MIN_BYTES;
constexpr int32_t ZONE_MIN_BYTES = 2 + 48 + 12 + 12 + 2;
constexpr int32_t LIGHT_MIN_BYTES = 4;

int32_t readZones(FieldReader& in, std::vector<KvActionZone>& zones)
{
    int32_t count = 0;
    in.count(count, ZONE_MIN_BYTES);
    if (in.failed())
        return in.result();
    // Read aside: a data file refused halfway keeps the header's zones,
    // which the zone searches still use (sorted by name).
    std::vector<KvActionZone> read(static_cast<size_t>(count));
    for (KvActionZone& zone : read)
        in.record(zone);
    if (!in.failed())
        zones = std::move(read);
    return in.result();
}

} // namespace

KvModelDefault::~KvModelDefault() = default;

int32_t KvModelDefault::readLights(DataStream& stream, const char* resourceName)
{
    FieldReader in(stream, MODEL_BODY_RECORD);
    int32_t count = 0;
    in.count(count, LIGHT_MIN_BYTES);
    if (in.failed())
        return in.result();
    lights.clear();
    const ModelKinds* registered = kinds();
    // A count of zero needs no reader, so models without lights load even when no kinds are
    // registered.
    if (count > 0 && (!registered || !registered->readLight)) {
        logger().error("Can't read model [%s]: %d lights and no light reader", resourceName, count);
        return -1;
    }
    lights.resize(static_cast<size_t>(count));
    for (std::unique_ptr<ModelLight>& light : lights) {
        in.part([&light, registered](DataStream& s) { return registered->readLight(s, light); });
        // A reader that reports success but leaves the light null is treated as a failure too,
        // since write and the XML export dereference each entry.
        if (in.failed() || !light) {
            logger().error("Can't read model [%s]: light record %d", resourceName,
                           static_cast<int32_t>(&light - lights.data()));
            // Drops the records read so far together with the null slots that resize made for the
            // rest.
            lights.clear();
            return -1;
        }
    }
    return in.result();
}

// Reads what precedes the elements in header form and makes that many empty ones. The old elements
// stay until the counts, lights and particles have all been read, though property is overwritten
// at once.
int32_t KvModelDefault::readHeaderParts(DataStream& stream, const char* resourceName)
{
    FieldReader in(stream, MODEL_BODY_RECORD);
    in.record(property);
    int32_t elementCount = 0;
    // The element count is stored ahead of the lights and particles, so it is kept until the
    // elements are made at the end.
    in.count(elementCount, ELEMENT_MIN_BYTES);
    in.part([this, resourceName](DataStream& s) { return readLights(s, resourceName); });
    if (in.failed())
        return in.result();
    int32_t particleCount = 0;
    in.count(particleCount, KvModelParticle::STORED_SIZE);
    if (in.failed())
        return in.result();
    particles.resize(static_cast<size_t>(particleCount));
    for (KvModelParticle& particle : particles)
        in.record(particle);
    if (in.failed())
        return in.result();
    // Releasing before the pointers are replaced lets an element deallocate levels that still hold
    // device data.
    for (std::unique_ptr<KvModelElement>& element : elements)
        element->release();
    elements.resize(static_cast<size_t>(elementCount));
    for (std::unique_ptr<KvModelElement>& element : elements)
        element = std::make_unique<KvModelElement>();
    return in.result();
}

int32_t KvModelDefault::read(DataStream& stream, bool header, const char* resourceName)
{
    FieldReader in(stream, MODEL_BODY_RECORD);
    if (header)
        in.part([this, resourceName](DataStream& s) { return readHeaderParts(s, resourceName); });
    // A data file refused halfway leaves the header's element names and
    // flags, which the model's users go on reading.
    std::vector<std::pair<std::string, uint32_t>> headerNames;
    // Taken after the header step, which may have replaced the elements. The copies matter for a
    // data read only.
    for (const std::unique_ptr<KvModelElement>& element : elements)
        headerNames.emplace_back(element->name, element->flags);
    for (std::unique_ptr<KvModelElement>& element : elements)
        in.part([&element, header](DataStream& s) { return element->read(s, header); });
    // The result can be ignored because the zones go through this same reader, which keeps the
    // bytes and any failure.
    readZones(in, zones);
    if (in.failed() && !header) {
        // Elements read before the failure have already taken the data file's names and flags. If
        // the second of three fails, the first is put back here, and the others get the values
        // they still had.
        for (size_t i = 0; i < elements.size() && i < headerNames.size(); ++i) {
            elements[i]->name = headerNames[i].first;
            elements[i]->flags = headerNames[i].second;
        }
    }
    return in.result();
}

int32_t KvModelDefault::write(DataStream& stream, bool header) const
{
    FieldWriter out(stream);
    if (header) {
        out.record(property);
        out(static_cast<uint32_t>(elements.size()))(static_cast<uint32_t>(lights.size()));
        for (const std::unique_ptr<ModelLight>& light : lights)
            out.part([&light](DataStream& s) { return light->save(s); });
        out(static_cast<uint32_t>(particles.size()));
        for (const KvModelParticle& particle : particles)
            out.record(particle);
    }
    for (const std::unique_ptr<KvModelElement>& element : elements)
        out.part([&element, header](DataStream& s) { return element->write(s, header); });
    out(static_cast<uint32_t>(zones.size()));
    for (const KvActionZone& zone : zones)
        out.record(zone);
    return out.result();
}

// Spans the boxes around each placement origin, using the half-sizes unrotated. On x, a centre of
// 1 with half 2 and a centre of 5 with half 1 give -1 to 6, so a size of 7. Without a non-empty
// mesh each side stays at -10000 - 10000 = -20000.
void KvModelDefault::boundingSize(Vector3& out) const
{
    Vector3 low {BOUNDS_START, BOUNDS_START, BOUNDS_START};
    Vector3 high {-BOUNDS_START, -BOUNDS_START, -BOUNDS_START};
    for (const std::unique_ptr<KvModelElement>& element : elements) {
        for (const KvMesh& mesh : element->lods) {
            if (mesh.empty())
                continue;
            const Vector3& centre = mesh.placement.origin;
            const Vector3& half = mesh.box.halfSize;
            low = {std::min(low.x, centre.x - half.x), std::min(low.y, centre.y - half.y),
                   std::min(low.z, centre.z - half.z)};
            high = {std::max(high.x, centre.x + half.x), std::max(high.y, centre.y + half.y),
                    std::max(high.z, centre.z + half.z)};
        }
    }
    out = {high.x - low.x, high.y - low.y, high.z - low.z};
}

// Frees the contents even when the model is still in use. The false result only tells the caller
// that it was allocated or had a render context.
bool KvModelDefault::release()
{
    bool clean = true;
    if (allocated) {
        clean = logger().error(" KvModel is allocated at this time. Can't release. Deallocate first.");
        (void)deallocate("");
    }
    if (renderContext) {
        clean = logger().error(" KvModel:release() -> first deattach from render context");
        (void)renderContext->checkReleased();
    }
    property.rules.clear();
    // Runs after the model-wide deallocation, so a level that is still allocated here is one which
    // that pass left behind.
    for (std::unique_ptr<KvModelElement>& element : elements)
        element->release();
    elements.clear();
    lights.clear();
    particles.clear();
    zones.clear();
    return clean;
}

} // namespace kv
