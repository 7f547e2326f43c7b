// Tolerant comparisons of the math value types for tests.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kv::test {

inline constexpr float MATH_TOLERANCE = 1e-5f;
inline constexpr float PI = std::numbers::pi_v<float>;

inline ::testing::AssertionResult near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = MATH_TOLERANCE)
{
    // Written as a negated <= so that a NaN in either vector fails; a plain > would let it pass. A
    // difference equal to the tolerance still counts as near.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                                 << ") is not (" << expected.x << ", " << expected.y << ", "
                                                 << expected.z << ")";
    return ::testing::AssertionSuccess();
}

// Compares component by component, so q and -q are not near each other although they stand for the
// same rotation. A test has to expect the sign that the code produces.
inline ::testing::AssertionResult near(const Quaternion& actual, const Quaternion& expected,
                                       float tolerance = MATH_TOLERANCE)
{
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3]
                                                 << ") is not (" << e[0] << ", " << e[1] << ", " << e[2] << ", "
                                                 << e[3] << ")";
    return ::testing::AssertionSuccess();
}

// Each row goes through the Vector3 overload, which brings its tolerance and NaN handling along.
// The first row that differs ends the comparison.
inline ::testing::AssertionResult near(const Matrix3& actual, const Matrix3& expected,
                                       float tolerance = MATH_TOLERANCE)
{
    for (int r = 0; r < 3; ++r) {
        // Not const, because the row number, counted from 0, is appended to the failure text.
        auto row = near(actual.row[r], expected.row[r], tolerance);
        if (!row)
            return row << " in row " << r;
    }
    return ::testing::AssertionSuccess();
}

} // namespace kv::test
