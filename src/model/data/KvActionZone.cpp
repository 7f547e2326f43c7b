/*
 * Moves an action zone between its binary record and memory, and exports it as an XML tag. Reading
 * and writing take the fields in the same order, so a change to one needs the same change in the
 * other.
 */
#include "model/data/KvActionZone.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/data/ModelNames.h"
#include "model/data/ModelXml.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kv {

int32_t KvActionZone::read(DataStream& stream)
{
    KvActionZone zone;
    FieldReader in(stream, "action zone");
    in.string16(zone.name)(zone.action2parent)(zone.size)(zone.spot2action).string16(zone.bone);
    if (!in.failed())
        *this = std::move(zone);
    return in.result();
}

int32_t KvActionZone::write(DataStream& stream) const
{
    FieldWriter out(stream);
    writeModelName16(out, name)(action2parent)(size)(spot2action);
    writeModelName16(out, bone);
    return out.result();
}

void KvActionZone::exportXml(XmlTag& parent, int32_t number) const
{
    // The tag is named after the zone; a name that cannot be a tag name (a
    // file's choice) gives "zone", so the export stays well formed.
    const bool tagName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        // The cast matters: a negative char, as in a non-ASCII name, is outside what isalnum
        // accepts.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
    }) && std::isdigit(static_cast<unsigned char>(name.front())) == 0 && name.front() != '-' && name.front() != '.';
    // "gate_2" is kept, while "2nd" (leading digit), "big gate" (space) and an empty name all
    // become "zone"; the No attribute then tells such tags apart.
    XmlTag& tag = parent.addChild(tagName ? name : std::string("zone"));
    tag.setAttribute("No", "%i", number);
    tag.setAttribute("bone", "%s", bone.c_str());
    action2parent.dumpXml(tag.addChild("action2parent"));
    addModelVectorTag(tag, "spot2action", spot2action);
    addModelVectorTag(tag, "size", size);
}

} // namespace kv
