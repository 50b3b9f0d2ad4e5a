/*
 * Checks rotations given as Euler angles in degrees: that they survive the way to a quaternion and
 * back, and which way each axis turns.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using engine::Quat;
using engine::Vec3;

TEST(Math, EulerAnglesComeBackFromTheQuaternion) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 180, 5}, {90, 30, 0}};
    for (Vec3 angles : cases) {
        Quat q = Quat::fromEuler(angles);
        Quat back = Quat::fromEuler(q.toEuler());
        Vec3 probe{0.3f, -1.2f, 2.0f};
        // Compares what the rotations do to a vector, because different angles can mean the same
        // rotation: 350 and -10, for example.
        EXPECT_TRUE(engine::nearlyEqual(q.rotate(probe), back.rotate(probe), 1e-3f)) << angles.x << "," << angles.y << "," << angles.z;
    }
}

TEST(Math, RotationsTurnTheWayTheAxisSays) {
    EXPECT_TRUE(engine::nearlyEqual(Quat::fromEuler({0, 0, 90}).rotate({1, 0, 0}), Vec3{0, 1, 0}));
    EXPECT_TRUE(engine::nearlyEqual(Quat::fromEuler({0, 90, 0}).rotate({0, 0, 1}), Vec3{1, 0, 0}));
    EXPECT_TRUE(engine::nearlyEqual(Quat::fromEuler({90, 0, 0}).rotate({0, 1, 0}), Vec3{0, 0, 1}));
}
