/*
 * Turns a default model into two byte streams, saves them as a pair of files, and reads such a
 * pair back to export it as XML. Each writer returns its FieldWriter's result, which the caller
 * takes in as one part of its own. The data stream has no element count, so the dump reads the
 * header first and gives the data to the model that comes out of it.
 */
#include "kvmodel/ModelFileWriter.h"

#include "core/math/MathFields.h"
#include "core/resource/kinds/ShortName.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"

#include <algorithm>
#include <vector>

namespace kv {
namespace {

// A stored count replaces only the number, not the list: zoneCount 5 with two zones writes 5 and
// then two records.
int32_t countOr(const std::optional<int32_t>& stored, size_t held)
{
    return stored ? *stored : static_cast<int32_t>(held);
}

// The light rules go out with no count before them, while the rules and each rule's animations are
// preceded by theirs.
int32_t writePropertyFields(const ModelProperty& property, uint32_t magic, DataStream& stream)
{
    FieldWriter out(stream);
    out(magic)(property.textureSet);
    for (const ShortName& name : property.lightRules)
        out.part([&name](DataStream& s) { return writeShortName(s, name); });
    out(static_cast<uint32_t>(property.rules.size()));
    for (const ModelAnimationRule& rule : property.rules) {
        out.part([&rule](DataStream& s) { return writeShortName(s, rule.id); });
        out(static_cast<uint32_t>(rule.animations.size()));
        for (const ModelRuleAnimation& animation : rule.animations) {
            out.part([&animation](DataStream& s) { return writeShortName(s, animation.name); });
            out(animation.flags)(animation.speed);
        }
    }
    return out.result();
}

// Sorts pointers, so the const model keeps its own order and no zone is copied. The stable sort
// leaves zones of equal name in list order, which keeps the output repeatable.
int32_t writeSortedZones(const std::vector<KvActionZone>& zones, const ModelFileFields& fields, DataStream& stream)
{
    std::vector<const KvActionZone*> sorted;
    for (const KvActionZone& zone : zones)
        sorted.push_back(&zone);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const KvActionZone* a, const KvActionZone* b) { return a->name < b->name; });
    FieldWriter out(stream);
    out(countOr(fields.zoneCount, zones.size()));
    for (const KvActionZone* zone : sorted)
        out.record(*zone);
    return out.result();
}

bool saveModelStream(MemoryStream& bytes, const std::string& path, std::string& error)
{
    std::unique_ptr<FileStream> file = FileStream::create(path);
    if (!file || file->write(bytes.data(), bytes.size()) != bytes.size()) {
        error = "can't write [" + path + "]";
        return false;
    }
    return true;
}

} // namespace

// The element count stands beside the light count, ahead of the lights, but the elements
// themselves follow the particles.
int32_t writeModelHeader(const KvModelDefault& model, DataStream& stream, const ModelFileFields& fields)
{
    FieldWriter out(stream);
    out(fields.headerMagic)(fields.type)(model.headerWord)(model.pose);
    out.part([&](DataStream& s) { return writePropertyFields(model.property, fields.propertyMagic, s); });
    out(countOr(fields.elementCount, model.elements.size()))(countOr(fields.lightCount, model.lights.size()));
    for (const std::unique_ptr<ModelLight>& light : model.lights)
        out.part([&light](DataStream& s) { return light->save(s); });
    out(countOr(fields.particleCount, model.particles.size()));
    for (const KvModelParticle& particle : model.particles)
        out.record(particle);
    for (const std::unique_ptr<KvModelElement>& element : model.elements)
        out.part([&element](DataStream& s) { return element->write(s, true); });
    out.part([&](DataStream& s) { return writeSortedZones(model.zones, fields, s); });
    return out.result();
}

// Elements are written with the flag false here and true in the header, in the same list order, as
// nothing here numbers them. The zones go into both streams.
int32_t writeModelData(const KvModelDefault& model, DataStream& stream, const ModelFileFields& fields)
{
    FieldWriter out(stream);
    for (const std::unique_ptr<KvModelElement>& element : model.elements)
        out.part([&element](DataStream& s) { return element->write(s, false); });
    out.part([&](DataStream& s) { return writeSortedZones(model.zones, fields, s); });
    return out.result();
}

std::string modelDataPath(const std::string& headerPath)
{
    // A dot counts as an extension only after the last slash: "a/door.mh4" gives "a/door.mx4", but
    // "a.b/door" gives "a.b/door.mx4".
    const size_t slash = headerPath.find_last_of('/');
    const size_t dot = headerPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? headerPath.substr(0, dot) : headerPath) + ".mx4";
}

bool writeModelFiles(const KvModelDefault& model, const std::string& path, std::string& error)
{
    MemoryStream header;
    MemoryStream data;
    // Both streams are completed in memory before either file is created, so a model that can't be
    // stored leaves existing files untouched.
    if (writeModelHeader(model, header) < 0 || writeModelData(model, data) < 0) {
        error = "can't store the model (a name longer than 127 characters, or a mesh without its streams)";
        return false;
    }
    return saveModelStream(header, path, error) && saveModelStream(data, modelDataPath(path), error);
}

std::string dumpModelFile(const std::string& headerPath, std::string& error)
{
    std::unique_ptr<FileStream> file = FileStream::openRead(headerPath);
    if (!file) {
        error = "can't read [" + headerPath + "]";
        return {};
    }
    std::unique_ptr<KvModel> model;
    if (KvModel::readHeader(*file, model, headerPath.c_str()) < 0 || !model) {
        error = "[" + headerPath + "] is not model data";
        return {};
    }
    // A data file that can't be opened is no error: the export then shows what the header alone
    // holds.
    if (std::unique_ptr<FileStream> data = FileStream::openRead(modelDataPath(headerPath))) {
        if (model->read(*data, false, headerPath.c_str()) < 0) {
            error = "[" + modelDataPath(headerPath) + "] does not fit its header";
            return {};
        }
    }
    XmlTag root("model-data");
    model->exportXml(root);
    MemoryStream text;
    // The root only collects the export; its single child is what gets written, so any other
    // number of children is refused.
    if (root.childCount() != 1 || root.childAt(0).write(text, 0) < 0) {
        error = "can't export [" + headerPath + "]";
        return {};
    }
    std::string dumped(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(text.size()));
    // Every element begins its line with CR LF, the first one too.
    return dumped.rfind("\r\n", 0) == 0 ? dumped.substr(2) : dumped;
}

} // namespace kv
