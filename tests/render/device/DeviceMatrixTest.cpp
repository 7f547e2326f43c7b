// An engine matrix reaches the device with each number in its place.
#include "render/device/DeviceMatrix.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DeviceMatrix, TheDeviceSeesEachNumberInItsPlace)
{
    Matrix4 m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.m[row][column] = static_cast<float>(row * 10 + column);
    const platform::GfxMatrix device = toGfxMatrix(m);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(device.at(row, column), m.m[row][column]) << row << ", " << column;
}

} // namespace
} // namespace kv
