/*
 * Tests two pieces of geometry maths: where a ray meets a plane, and the axis-aligned box around a
 * transformed box. The second is compared with a box built by transforming the eight corners one
 * at a time.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Geometry.h"

namespace engine {
namespace {

TEST(GeometryTest, PlaneRaycastReportsDistanceInFrontBehindAndParallel) {
  Plane zPlane(Vector3(0, 0, -1), Vector3(0, 0, 0));
  float enter = 0;
  EXPECT_TRUE(zPlane.Raycast(Ray({1, 2, -10}, {0, 0, 1}), enter));
  EXPECT_FLOAT_EQ(enter, 10.0f);
  // A miss still writes enter: facing away yields the negative distance, so only the return value
  // tells a hit.
  EXPECT_FALSE(zPlane.Raycast(Ray({1, 2, -10}, {0, 0, -1}), enter));
  EXPECT_FLOAT_EQ(enter, -10.0f);
  EXPECT_FALSE(zPlane.Raycast(Ray({1, 2, -10}, {1, 0, 0}), enter));
  EXPECT_FLOAT_EQ(enter, 0.0f);
  Ray slanted({0, 0, -4}, {0, 3, 4});  // normalised to (0, 0.6, 0.8)
  // The plane is 4 away in z and the ray gains 0.8 per unit, so enter is 5 and y is 5 * 0.6 = 3.
  ASSERT_TRUE(zPlane.Raycast(slanted, enter));
  EXPECT_NEAR(slanted.GetPoint(enter).y, 3.0f, 1e-5f);
  EXPECT_NEAR(slanted.GetPoint(enter).z, 0.0f, 1e-5f);
}

TEST(GeometryTest, TransformedBoundsEncloseEveryRotatedCorner) {
  Bounds local(Vector3(1, 0, 0), Vector3(2, 1, 4));
  Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(5, -2, 3)) * glm::mat4_cast(Math::Euler(30, 45, 10)) *
              glm::scale(Matrix4(1.0f), Vector3(2, 1, 0.5f));
  Bounds world = local.Transformed(m);
  Bounds fromCorners;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    Vector3 corner = local.center + local.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    Vector3 p = Vector3(m * Vector4(corner, 1));
    // The first corner seeds the box, so the default box's own position cannot widen the result.
    if (first) {
      fromCorners.SetMinMax(p, p);
      first = false;
    } else {
      fromCorners.Encapsulate(p);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(world.min()[axis], fromCorners.min()[axis], 1e-4f);
    EXPECT_NEAR(world.max()[axis], fromCorners.max()[axis], 1e-4f);
  }
  EXPECT_TRUE(world.Intersects(Bounds(world.max(), Vector3(1))));
  EXPECT_FALSE(world.Intersects(Bounds(world.max() + Vector3(1.01f), Vector3(1))));
}

}  // namespace
}  // namespace engine
