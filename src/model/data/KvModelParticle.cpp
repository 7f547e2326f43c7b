/*
 * Reads, writes and exports a particle record of three fixed-size names, a placement and a size.
 * Reading fills a temporary, checks and normalises its names, and replaces the record only once
 * all of that has succeeded. Writing sends the fields in the same order as reading takes them, so
 * the two must change together.
 */
#include "model/data/KvModelParticle.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/util/StringUtils.h"
#include "core/xml/XmlTag.h"
#include "model/data/ModelXml.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

constexpr const char* PARTICLE_RECORD = "model particle";

// A name with no zero in its 128 bytes is refused; an empty one passes. Zeroing the tail matters
// to operator==, which compares whole arrays: "Fire", a zero and leftover bytes become "fire" and
// 124 zeros.
bool particleNameEnds(KvModelParticle::Name& name)
{
    const auto end = std::find(name.begin(), name.end(), '\0');
    if (end == name.end())
        return false;
    // The bytes after the terminator are kept out of the record.
    std::fill(end, name.end(), '\0');
    std::transform(name.begin(), end, name.begin(), lowerAscii);
    return true;
}

const char* particleNameText(const KvModelParticle::Name& name) { return name.data(); }

} // namespace

// At most 127 characters are copied, so the last byte stays zero as the terminator; a
// 200-character text loses its last 73. Letter case is kept, unlike in read().
KvModelParticle::Name KvModelParticle::makeName(std::string_view text)
{
    Name made {};
    std::memcpy(made.data(), text.data(), std::min<size_t>(text.size(), NAME_BYTES - 1));
    return made;
}

int32_t KvModelParticle::read(DataStream& stream)
{
    KvModelParticle record;
    FieldReader in(stream, PARTICLE_RECORD);
    in.bytes(record.name.data(), NAME_BYTES).bytes(record.effect.data(), NAME_BYTES).bytes(record.bone.data(), NAME_BYTES);
    in(record.local)(record.size);
    if (in.failed())
        return in.result();
    if (!particleNameEnds(record.name) || !particleNameEnds(record.effect) || !particleNameEnds(record.bone)) {
        logger().error("Can't read %s: a name longer than %d characters", PARTICLE_RECORD, NAME_BYTES - 1);
        return -1;
    }
    *this = record;
    return in.result();
}

int32_t KvModelParticle::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.bytes(name.data(), NAME_BYTES).bytes(effect.data(), NAME_BYTES).bytes(bone.data(), NAME_BYTES);
    out(local)(size);
    return out.result();
}

void KvModelParticle::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& tag = parent.addChild("particle");
    tag.setAttribute("No", "%i", number);
    tag.setAttribute("name", "%s", particleNameText(name));
    tag.setAttribute("particle", "%s", particleNameText(effect));
    tag.setAttribute("bone", "%s", particleNameText(bone));
    local.dumpXml(tag.addChild("local"));
    addModelVectorTag(tag, "size", size);
}

} // namespace kv
