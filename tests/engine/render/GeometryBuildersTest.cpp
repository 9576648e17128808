/*
 * Checks the geometry that the renderer draws, along with the settings it draws with. Mesh tests
 * look at the sizes, winding and outline normals of the built-in shapes and of combined meshes.
 * Ribbon tests give lines and trails known positions and times and read back the points they
 * append for drawing, without needing a graphics context. The last tests cover the static quality
 * levels and the screen values set when rendering is installed; the quality settings are shared by
 * the whole process and have to be put back after use.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

/// Triangles whose clockwise-front normal disagrees with their vertices' normals.
int WrongWayTriangles(const Mesh& m) {
  int wrong = 0;
  for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    auto a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
    // This product points to the side from which a, b, c run clockwise. For a = (0, 0, 0), b = (0,
    // 1, 0) and c = (1, 0, 0) it is (0, 0, -1), which agrees with a normal facing a viewer who
    // looks along +z.
    Vector3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    // The length is twice the triangle's area. Near zero the direction is only rounding noise, so
    // such triangles are not judged.
    if (glm::length(face) < 1e-6f) continue;  // pole slivers
    // The three normals are summed because on curved shapes none of them needs to match the flat
    // face exactly. A product of zero also counts as wrong.
    if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) ++wrong;
  }
  return wrong;
}

TEST(MeshTest, PrimitivesHaveTheirSizesAndFaceOutwards) {
  struct Case {
    const char* name;
    Vector3 size;
  };
  const Case cases[] = {{"Cube", {1, 1, 1}},     {"Sphere", {1, 1, 1}}, {"Capsule", {1, 2, 1}},
                        {"Cylinder", {1, 2, 1}}, {"Plane", {10, 0, 10}}, {"Quad", {1, 1, 0}},
                        {"RoundedBox", {1, 1, 1}}, {"Cone", {1, 1, 1}}, {"Torus", {1, 0.3f, 1}},
                        {"Hemisphere", {1, 0.5f, 1}}, {"Star", {0.951057f, 0.904508f, 0.3f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = Mesh::Primitive(c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, Mesh::Primitive(c.name)) << "built once and shared";
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(mesh->bounds().size()[axis], c.size[axis], 1e-5f);
    // Shapes are centred on their bounds, even the lopsided ones: the hemisphere, 0.5 high,
    // reaches from -0.25 to 0.25 and does not sit on y = 0.
    EXPECT_NEAR(glm::length(mesh->bounds().center), 0.0f, 1e-5f);
    EXPECT_EQ(WrongWayTriangles(*mesh), 0);
    if (mesh->lowDetail) {
      EXPECT_EQ(WrongWayTriangles(*mesh->lowDetail), 0);
    }
    ASSERT_EQ(mesh->outlineNormals.size(), mesh->vertices.size());
  }
  EXPECT_EQ(Mesh::Primitive("Box"), Mesh::Primitive("Cube"));
  EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
  // The quad faces the default camera, which looks along +z.
  EXPECT_EQ(Mesh::Primitive("Quad")->normals[0], Vector3(0, 0, -1));
}

TEST(MeshTest, OutlineNormalsCloseHardEdges) {
  auto cube = Mesh::Primitive("Cube");
  // Every corner of the cube pushes out along its diagonal, whichever face it belongs to.
  for (std::size_t i = 0; i < cube->vertices.size(); ++i) {
    // The cube is centred on the origin, so a corner's position is also its diagonal. Faces have
    // their own normals at a shared corner; pushing each face out along its own would open gaps in
    // the outline there.
    Vector3 diagonal = glm::normalize(cube->vertices[i]);
    EXPECT_NEAR(glm::dot(cube->outlineNormals[i], diagonal), 1.0f, 1e-5f);
  }
}

TEST(MeshTest, CombinePlacesPartsAndKeepsMirroredOnesFacingOut) {
  auto cube = Mesh::Primitive("Cube");
  Matrix4 right = glm::translate(Matrix4(1.0f), Vector3(2, 0, 0));
  // The scale applies first and the move second, so x = 0.5 becomes -0.5 and then -2.5. Mirroring
  // one axis reverses the winding, and Combine has to turn these triangles round again or they
  // would face inwards.
  Matrix4 mirrored = glm::scale(glm::translate(Matrix4(1.0f), Vector3(-2, 0, 0)), Vector3(-1, 1, 1));
  auto combined = Mesh::Combine({{cube.get(), right}, {cube.get(), mirrored}});
  EXPECT_EQ(combined->vertexCount(), 2 * cube->vertexCount());
  EXPECT_NEAR(combined->bounds().min().x, -2.5f, 1e-5f);
  EXPECT_NEAR(combined->bounds().max().x, 2.5f, 1e-5f);
  EXPECT_EQ(WrongWayTriangles(*combined), 0);
  auto version = combined->version();
  combined->vertices[0].x = 100;
  // After a direct write to the vertices, MarkChanged has to raise the version and let the bounds
  // take in the new position, here x = 100 instead of 2.5.
  combined->MarkChanged();
  EXPECT_GT(combined->version(), version);
  EXPECT_NEAR(combined->bounds().max().x, 100.0f, 1e-5f);
}

class RibbonTest : public ::testing::Test {
 protected:
  RibbonTest() : engine_(testing::HeadlessConfig(dir_.path())) {}
  // Declared before the engine, whose config uses its path, so the folder is created first and
  // removed last.
  testing::TempDir dir_;
  Engine engine_;
};

TEST_F(RibbonTest, LineWidthAndColourRunAlongItsLength) {
  auto& go = engine_.scene().CreateGameObject("Aim");
  auto& line = go.AddComponent<LineRenderer>();
  line.SetPositionCount(3);
  EXPECT_EQ(line.positionCount(), 3);
  line.SetPosition(0, {0, 0, 0});
  line.SetPosition(1, {1, 0, 0});
  // The segments are 1 and 3 long, so the middle point lies at 1/4 of the length, although it is
  // half way by index. Its width is 1 + (0 - 1) * 0.25 = 0.75, and white fading to black gives the
  // same value for red.
  line.SetPosition(2, {4, 0, 0});
  line.SetPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line.GetPosition(7), Vector3(0.0f));
  line.startWidth = 1;
  line.endWidth = 0;
  line.startColor = Color::White();
  line.endColor = Color::Black();
  std::vector<RibbonPoint> points;
  line.AppendRibbon(points);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[1].width, 0.75f, 1e-6f) << "a quarter of the length in";
  EXPECT_NEAR(points[1].color.r, 0.75f, 1e-6f);
  EXPECT_NEAR(points[2].width, 0.0f, 1e-6f);
  // Local points follow the object.
  line.useWorldSpace = false;
  go.transform().SetPosition({0, 5, 0});
  // AppendRibbon adds to what the vector already holds, so without this the old world-space points
  // would still be at the front.
  points.clear();
  line.AppendRibbon(points);
  EXPECT_NEAR(points[2].position.y, 5.0f, 1e-6f);
  EXPECT_NEAR(line.bounds().center.y, 5.0f, 1e-6f);
  line.SetPositionCount(0);
  EXPECT_TRUE(line.empty());
}

TEST_F(RibbonTest, TrailAddsPointsAsItMovesAndForgetsOldOnes) {
  auto& go = engine_.scene().CreateGameObject("Trail");
  auto& trail = go.AddComponent<TrailRenderer>();
  trail.time = 0.5f;
  trail.minVertexDistance = 0.1f;
  // Advance takes the current time in seconds, not the time passed since the last call. The first
  // call stores a point at once, as there is no earlier one to measure a distance from.
  trail.Advance(0.0);
  EXPECT_EQ(trail.positionCount(), 1);
  go.transform().SetPosition({0.05f, 0, 0});
  trail.Advance(0.1);
  EXPECT_EQ(trail.positionCount(), 1) << "moved less than minVertexDistance";
  std::vector<RibbonPoint> points;
  trail.AppendRibbon(points);
  ASSERT_EQ(points.size(), 2u) << "the head is drawn where the object is now";
  EXPECT_FLOAT_EQ(points[0].position.x, 0.05f);
  go.transform().SetPosition({1, 0, 0});
  trail.Advance(0.2);
  go.transform().SetPosition({2, 0, 0});
  trail.Advance(0.3);
  EXPECT_EQ(trail.positionCount(), 3);
  points.clear();
  trail.AppendRibbon(points);
  // The object stands on its newest stored point, so no extra head point is added, unlike above,
  // where one stored point gave two.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_FLOAT_EQ(points[0].width, trail.startWidth) << "newest first, at full width";
  // A trail tapers by age, where a line tapers by length. The oldest point is 0.3 seconds old out
  // of 0.5, so it has gone 0.6 of the way from startWidth to endWidth.
  EXPECT_NEAR(points[2].width, trail.startWidth + (trail.endWidth - trail.startWidth) * 0.6f, 1e-5f) << "0.3 s of 0.5";
  trail.Advance(0.65);  // the first point is 0.65 s old
  EXPECT_EQ(trail.positionCount(), 2);
  // Stored points run from oldest to newest, the reverse of the ribbon's order. The point from
  // time 0 has been dropped, so the one from 0.2 is now first.
  EXPECT_EQ(trail.GetPosition(0), Vector3(1, 0, 0));
  trail.emitting = false;
  go.transform().SetPosition({5, 0, 0});
  // The object has moved 3 units, enough for a new point if it were emitting. The point from 0.2
  // is about 0.5 seconds old, right at the limit, and is still kept.
  trail.Advance(0.7);
  EXPECT_EQ(trail.positionCount(), 2) << "no new points while not emitting";
  trail.Clear();
  EXPECT_EQ(trail.positionCount(), 0);
  EXPECT_TRUE(trail.empty());
}

TEST_F(RibbonTest, TrailsAgeWithTheFrameClock) {
  auto& go = engine_.scene().CreateGameObject("Trail");
  auto& trail = go.AddComponent<TrailRenderer>();
  trail.time = 0.1f;
  // Nothing here calls Advance by hand; the trail has to be advanced by the engine's frames with
  // this system added.
  engine_.AddSystem<RenderSystem>();
  for (int i = 0; i < 12; ++i) {
    go.transform().SetPosition({static_cast<float>(i), 0, 0});
    engine_.Frame();  // 1/60 s each
  }
  // Points younger than 0.1 s: the last six or seven frames.
  EXPECT_GE(trail.positionCount(), 6);
  // 0.1 seconds are six frames, so points aged 0 to 5 frames stay for certain. The one aged
  // exactly six frames may fall on either side through rounding, hence a range and not one number.
  EXPECT_LE(trail.positionCount(), 7);
  EXPECT_EQ(trail.GetPosition(trail.positionCount() - 1), Vector3(11, 0, 0));
}

TEST(QualitySettingsTest, LevelsSwitchByNameAndValuesAreKeptInRange) {
  // The settings are static, so the test starts from the defaults and restores them at the end, or
  // its changes would reach later tests.
  QualitySettings::Reset();
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  auto version = QualitySettings::version();
  ASSERT_TRUE(QualitySettings::SetQualityLevel("High"));
  EXPECT_GT(QualitySettings::version(), version);
  EXPECT_EQ(QualitySettings::current().shadowCascades, 2);
  EXPECT_FALSE(QualitySettings::SetQualityLevel("Ultra"));
  EXPECT_EQ(QualitySettings::current().name, "High") << "an unknown name changes nothing";
  EXPECT_FALSE(QualitySettings::SetQualityLevel(7));

  // The knobs resolution control turns.
  QualitySettings::SetMsaaSamples(3);
  // Three samples are lowered to two, the nearest power of two below. The setters here correct a
  // value out of range instead of refusing it, unlike SetQualityLevel, which returns false and
  // leaves the settings alone.
  EXPECT_EQ(QualitySettings::current().msaaSamples, 2);
  QualitySettings::SetShadowCascades(5);
  EXPECT_EQ(QualitySettings::current().shadowCascades, 2);
  QualitySettings::SetRenderScale(0.0f);
  // The scale has a floor above zero, so that a render target never shrinks to nothing.
  EXPECT_FLOAT_EQ(QualitySettings::current().renderScale, 0.1f);
  QualitySettings::SetShadowDistance(-4);
  EXPECT_FLOAT_EQ(QualitySettings::current().shadowDistance, 0);
  QualitySettings::SetShadowResolution(100000);
  EXPECT_EQ(QualitySettings::current().shadowResolution, 8192);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), -1) << "no longer one of the named levels";

  // Filled by position, so it depends on the order of RenderQuality's fields.
  RenderQuality tier{"Tier2048", 0.8f, 4, 1, 64, 2048, true};
  QualitySettings::Apply(tier);
  EXPECT_EQ(QualitySettings::current(), tier);
  // Applying settings does not make them a named level. Once the tier is the only entry in the
  // list, applying it again gives index 0.
  QualitySettings::SetLevels({tier});
  QualitySettings::Apply(tier);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  QualitySettings::Reset();
}

TEST(RenderOptionsTest, InstallSetsTheScreen) {
  testing::TempDir dir;
  Engine e(testing::HeadlessConfig(dir.path()));
  RenderConfig config;
  config.screenWidth = 720;
  config.screenHeight = 1280;
  config.dpi = 326;
  // There is no real display to ask, so the size and dpi in the config must come back through
  // Screen as they were given.
  InstallRendering(e, config);
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::nativeHeight(), 1280);
  EXPECT_FLOAT_EQ(Screen::dpi(), 326);
  EXPECT_EQ(Screen::refreshRate(), 60) << "headless without a display: 60";
  EXPECT_NE(e.GetSystem<WindowSystem>(), nullptr) << "headless, the event pump still runs";
  EXPECT_FALSE(e.GetSystem<WindowSystem>()->hasContext());
}

}  // namespace
}  // namespace engine
