// Screen-action fixtures made by the kvactions writer: fields to bytes, bytes
// to engine data, and actions covering rectangles of the grid.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvactions/ActionsFileWriter.h"
#include "ui/SceneActionData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// An action covering the cells [x0, x1] x [y0, y1].
inline tools::ActionFields actionOver(const std::string& name, int32_t order, int32_t x0, int32_t y0, int32_t x1,
                                      int32_t y1)
{
    tools::ActionFields action;
    action.name = name;
    action.order = order;
    action.fillCells(x0, y0, x1, y1);
    return action;
}

inline tools::ActionDataFields oneScreen(const std::string& name, std::vector<tools::ActionFields> actions)
{
    tools::ActionDataFields data;
    data.screens.push_back(tools::ActionScreenFields{name, {}, std::move(actions), {}});
    return data;
}

inline MemoryStream streamOfBytes(const std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    if (!bytes.empty())
        (void)stream.write(bytes.data(), static_cast<int32_t>(bytes.size()));
    (void)stream.setPosition(0);
    return stream;
}

// loadSceneActionData over the writer's bytes of `fields`.
inline int32_t loadActionFields(const tools::ActionDataFields& fields, std::unique_ptr<KvSceneActionData>& out)
{
    MemoryStream stream = streamOfBytes(tools::actionDataBytes(fields));
    return loadSceneActionData(stream, out);
}

inline std::vector<uint8_t> writtenBytes(const KvSceneActionData& data)
{
    MemoryStream stream;
    if (data.write(stream) < 0)
        return {};
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

} // namespace kv::test
