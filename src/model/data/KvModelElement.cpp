/*
 * Moves one named element and its three levels of detail between memory and its record. Some flags
 * and the name suffix are not stored as held: write derives them through storedFlags and
 * storedName, leaving the object unchanged. The baked flag chooses the form in which the meshes
 * are stored, so it comes before them in the record and is passed to each mesh in both directions.
 */
#include "model/data/KvModelElement.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {
namespace {

constexpr const char* ELEMENT_RECORD = "model element";
constexpr std::string_view HIDE_SUFFIX = "_hide";

bool endsInHide(const std::string& name)
{
    return name.size() > 4 && name.size() >= HIDE_SUFFIX.size() &&
           std::string_view(name).substr(name.size() - HIDE_SUFFIX.size()) == HIDE_SUFFIX;
}

} // namespace

// One level is enough to set 0x2 or 0x8, and a level without bones sets 0x2. With flags 0x1A and
// the name "door_hide", the mask leaves 0x10; if each level starts with "root" and one has baked
// frames, 0x8 and 0x1 are added, giving 0x19.
uint32_t KvModelElement::storedFlags() const
{
    uint32_t stored = flags & ~(FLAG_NO_LEADING_ROOT | FLAG_BAKED);
    for (const KvMesh& mesh : lods) {
        if (mesh.bones.empty() || mesh.bones.front().name != "root")
            stored |= FLAG_NO_LEADING_ROOT;
        if (mesh.hasBakedFrames() || !mesh.bakedMatrices.empty())
            stored |= FLAG_BAKED;
    }
    if (endsInHide(name))
        stored |= FLAG_HIDDEN;
    return stored;
}

// "door_hide" is stored as "door". Reading does not put the suffix back, but 0x1 is kept in flags
// and survives the mask in storedFlags, so writing the element again keeps it hidden.
std::string KvModelElement::storedName() const
{
    return endsInHide(name) ? name.substr(0, name.size() - HIDE_SUFFIX.size()) : name;
}

void KvModelElement::release()
{
    for (int32_t lod = 0; lod < LOD_COUNT; ++lod) {
        KvMesh& mesh = lods[static_cast<size_t>(lod)];
        // Device data has to go before the meshes are freed below, so leftover levels are reported
        // and deallocated first.
        if (!mesh.allocated())
            continue;
        logger().error(" Model element [%s] lod %i is'nt deallocated. Deallocate element before releasing object",
            name.c_str(), lod);
        (void)mesh.deallocate();
    }
    for (KvMesh& mesh : lods)
        mesh.release();
}

int32_t KvModelElement::read(DataStream& stream, bool header)
{
    FieldReader in(stream, ELEMENT_RECORD);
    uint32_t stored = 0;
    uint8_t length = 0;
    in(stored);
    if (in.failed())
        return in.result();
    if (stored != MAGIC) {
        logger().error("Can't read %s: magic %08X, not %08X", ELEMENT_RECORD, stored, MAGIC);
        return -1;
    }
    in(length);
    if (in.failed())
        return in.result();
    // The length byte can say up to 255, so it is checked before the text is read.
    if (length > MAX_NAME) {
        logger().error("Can't read %s: name of %d characters, at most %d fit", ELEMENT_RECORD, int32_t {length},
                       MAX_NAME);
        return -1;
    }
    std::string text(length, '\0');
    uint32_t readFlags = 0;
    in.bytes(text.data(), length);
    in(readFlags);
    if (in.failed())
        return in.result();
    // The name and flags take the stored ones only once the whole element
    // has been read: a data file refused halfway leaves the header's.
    const bool baked = (readFlags & FLAG_BAKED) != 0;
    for (KvMesh& mesh : lods)
        in.part([&mesh, baked, header](DataStream& s) { return mesh.read(s, baked, header); });
    // Tests the flags just read, because the member still holds the earlier ones at this point.
    if (readFlags & FLAG_EXTRA_WORDS)
        in(extraWords[0])(extraWords[1])(extraWords[2]);
    if (in.failed())
        return in.result();
    name = std::move(text);
    flags = readFlags;
    return in.result();
}

int32_t KvModelElement::write(DataStream& stream, bool header) const
{
    const uint32_t written = storedFlags();
    const std::string text = storedName();
    // The length is one byte: a longer name cannot be stored at all.
    if (text.size() > 255)
        return -1;
    FieldWriter out(stream);
    out(magic)(static_cast<uint8_t>(text.size()));
    out.bytes(text.data(), static_cast<int32_t>(text.size()));
    out(written);
    // Taken from the derived flags, not the held ones, so that the mesh form matches the flag a
    // reader will see.
    const bool baked = (written & FLAG_BAKED) != 0;
    for (const KvMesh& mesh : lods)
        out.part([&mesh, baked, header](DataStream& s) { return mesh.write(s, baked, header); });
    if (written & FLAG_EXTRA_WORDS)
        out(extraWords[0])(extraWords[1])(extraWords[2]);
    return out.result();
}

} // namespace kv
