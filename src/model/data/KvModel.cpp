/*
 * Starts the loading of a model header and picks the class that holds it. readHeader checks the
 * magic, has create make an empty model for the stored type, fills the shared fields and hands the
 * rest of the stream to that model's read. Types 1 and 2 come from the kinds given to setKinds, so
 * these must be registered before such a header is read.
 */
#include "model/data/KvModel.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/xml/XmlTag.h"
#include "model/data/KvModelDefault.h"
#include "render/pass/queue/ObjectContext.h"

namespace kv {
namespace {

const ModelKinds* registeredModelKinds = nullptr;

const char* modelTypeName(int32_t type)
{
    switch (type) {
    case KvModel::TYPE_DEFAULT:
        return "default";
    case KvModel::TYPE_SPRITE:
        return "sprite";
    default:
        return "grid";
    }
}

} // namespace

// Defined here because destroying renderContext needs the complete ObjectContext, which the header
// only forward declares.
KvModel::KvModel() = default;
KvModel::~KvModel() = default;

void KvModel::setKinds(const ModelKinds* kinds) { registeredModelKinds = kinds; }

const ModelKinds* KvModel::kinds() { return registeredModelKinds; }

void KvModel::exportXml(XmlTag& parent) const
{
    parent.addChild("model").setAttribute("type", "%s", modelTypeName(type()));
}

std::unique_ptr<KvModel> KvModel::create(int32_t type)
{
    if (type == TYPE_DEFAULT)
        return std::make_unique<KvModelDefault>();
    // Unknown types are refused here, so the registered factory is asked for types 1 and 2 alone.
    if (type != TYPE_SPRITE && type != TYPE_GRID)
        return nullptr;
    if (registeredModelKinds && registeredModelKinds->create)
        return registeredModelKinds->create(type);
    return nullptr;
}

int32_t KvModel::readHeader(DataStream& stream, std::unique_ptr<KvModel>& out, const char* resourceName)
{
    // Cleared first, so each early return below leaves the caller with null.
    out.reset();
    FieldReader in(stream, "model header");
    uint32_t magic = 0;
    int32_t type = 0;
    in(magic);
    if (in.failed())
        return in.result();
    if (magic != HEADER_MAGIC) {
        logger().error("Can't read model [%s]: magic %08X, not %08X", resourceName, magic, HEADER_MAGIC);
        return -1;
    }
    in(type);
    if (in.failed())
        return in.result();
    std::unique_ptr<KvModel> model = create(type);
    if (!model) {
        logger().error("Can't read model [%s]: unknown model type %d", resourceName, type);
        return -1;
    }
    in(model->headerWord)(model->pose);
    if (in.failed())
        return in.result();
    const int32_t body = model->read(stream, true, resourceName);
    if (body < 0) {
        (void)model->release();
        return body;
    }
    // A light that cannot be registered is reported; the model stands.
    (void)model->registerLights(resourceName);
    out = std::move(model);
    // The body bypasses this reader, so its bytes are added: 60 for magic, type, word and pose,
    // plus 1000 of body, gives 1060.
    return in.result() + body;
}

} // namespace kv
