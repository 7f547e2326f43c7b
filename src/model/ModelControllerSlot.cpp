/*
 * Implements the plain controller's serial lookup, follow role and saved record. The constructor
 * enters each controller in a shared map under a fresh serial and the destructor takes it out, so
 * bySerial finds live ones only. Neither the map nor the counter is locked.
 */
#include "model/ModelControllerSlot.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstdio>

#include <unordered_map>

namespace kv {

namespace {

// The live controllers by serial (main thread only).
std::unordered_map<uint64_t, ModelControllerSlot*>& liveControllerSlots()
{
    static std::unordered_map<uint64_t, ModelControllerSlot*> slots;
    return slots;
}

uint64_t nextControllerSerial()
{
    static uint64_t last = 0;
    // The first serial is 1, so 0 names no controller.
    return ++last;
}

} // namespace

ModelControllerSlot::ModelControllerSlot(ModelControllerType type, Model* model)
    : type_(type), model_(model), serial_(nextControllerSerial())
{
    liveControllerSlots()[serial_] = this;
}

ModelControllerSlot::~ModelControllerSlot()
{
    liveControllerSlots().erase(serial_);
}

ModelControllerSlot* ModelControllerSlot::bySerial(uint64_t serial)
{
    const auto found = liveControllerSlots().find(serial);
    return found == liveControllerSlots().end() ? nullptr : found->second;
}

bool ModelControllerSlot::follow2model(const std::string& target, float speed, float distance)
{
    // A longer line is cut to 191 characters, losing the numbers at its end first. Target "bob"
    // with speed 1.5 and distance 2 gives "follow2model bob 1.50 2.00".
    char line[192];
    (void)std::snprintf(line, sizeof(line), "follow2model %s %.2f %.2f", target.c_str(), static_cast<double>(speed),
        static_cast<double>(distance));
    // Recorded before the refusal is tested, so a refused request is listed too.
    call(line);
    if (refuseFollow)
        return false;
    moving_ = true;
    return true;
}

std::string ModelControllerSlot::getState(const std::string&) const
{
    logger().error("Controller NOT support getCUrrentState()");
    return {};
}

int32_t ModelControllerSlot::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(static_cast<int32_t>(type_))(uint32_t {0});
    return fields.result();
}

int32_t ModelControllerSlot::read(DataStream& in)
{
    FieldReader fields(in, "model controller");
    int32_t stored = 0;
    uint32_t reserved = 0;
    fields(stored)(reserved);
    if (fields.failed())
        return fields.result();
    // The type is fixed at construction, so a record can only confirm it.
    if (stored != static_cast<int32_t>(type_)) {
        logger().error("Model controller record of type %i read into a controller of type %i", stored,
            static_cast<int32_t>(type_));
        return -1;
    }
    // Reached only by a matching record; a failed read keeps the recorded calls.
    calls_.clear();
    return fields.result();
}

} // namespace kv
