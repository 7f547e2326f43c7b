// Path grids for the tests, made from floor plans by the grid writer.
#pragma once

#include "character/PathGrid.h"
#include "core/stream/MemoryStream.h"
#include "kvgrid/GridPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

// The grid of a plan; an empty grid (and a test failure) when the plan is
// wrong.
inline PathGrid gridFromPlan(const std::string& text)
{
    tools::GridPlan plan;
    PathGrid grid;
    std::string error = tools::parseGridPlan(text, plan);
    if (error.empty())
        error = tools::buildPathGrid(plan, grid);
    EXPECT_EQ(error, "") << text;
    return grid;
}

// The ".grid" file of a plan, damage and all, as a stream to read.
inline MemoryStream gridFileFromPlan(const std::string& text)
{
    std::vector<uint8_t> bytes;
    EXPECT_EQ(tools::gridFileFromPlan(text, bytes), "") << text;
    MemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    (void)stream.setPosition(0);
    return stream;
}

} // namespace kv::test
