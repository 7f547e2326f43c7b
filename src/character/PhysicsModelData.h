// A physics model description, the resource object of one entry of the
// physics model manager: the actors (shapes) and joints of the header file
// (.fh4) and, read later, the actors' geometry of the data file (.fx4).
// Kept for a physics engine; none is attached, so nothing is ever
// allocated from it.
#pragma once

#include "character/PhysicsDescriptionJoint.h"
#include "character/PhysicsDescriptionRigit.h"
#include "core/resource/ResourceData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;
class ResourceSlot;
class XmlTag;

class KvPhysicsModelData final : public ResourceData {
public:
    KvPhysicsModelData() = default;
    ~KvPhysicsModelData() override;
    KvPhysicsModelData(const KvPhysicsModelData&) = delete;
    KvPhysicsModelData& operator=(const KvPhysicsModelData&) = delete;

    // The header reader of the manager: a description read from the slot's
    // header file; a header that does not read whole leaves out empty (the
    // manager reports the failed load).
    [[nodiscard]] static int32_t create(ResourceSlot& slot, DataStream& stream,
                                        std::unique_ptr<KvPhysicsModelData>& out);

    // Reads the header file into this empty description; false, with the
    // failure logged, when a record is damaged. modelName names the model in
    // the messages.
    [[nodiscard]] bool readHeader(DataStream& stream, std::string_view modelName);
    // Reads each actor's arrays of the data file in actor order; bytes read or
    // the first negative result.
    [[nodiscard]] int32_t readData(DataStream& stream, int32_t mode) override;
    // Reports each empty actor slot when the data is dropped.
    void releaseData() override { checkActorData(); }
    void releaseHeader(const char* name) override { release(name); }

    void checkActorData() const;
    // Deletes every actor and joint description.
    void release(const char* name);

    // The index of the first actor of that name, or -1.
    int32_t findActor(std::string_view name) const;
    // The description as elements "rigit" and "joint" under parent.
    void exportXml(XmlTag& parent) const;

    bool allocated = false;    // set only while an engine holds bodies made from it
    std::vector<std::unique_ptr<KvPhysicsRigit>> rigits;
    std::vector<std::unique_ptr<KvPhysicsDataJoint>> joints;
};

} // namespace kv
