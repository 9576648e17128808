#include <gtest/gtest.h>

#include <cstdlib>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "engine/core/Json.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using testing::Distance;
using testing::PixelAt;
using testing::Rgba;

const Color kBackground{0.2f, 0.5f, 0.8f, 1.0f};
const Color kCapsule{1.0f, 0.55f, 0.1f, 1.0f};
const Color kOutline{0.9f, 0.1f, 0.6f, 1.0f};

/// A PNG read back into a bottom-to-top picture.
std::optional<Texture2D> LoadPng(const std::filesystem::path& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) return std::nullopt;
  Texture2D t(w, h);
  for (int y = 0; y < h; ++y) {
    std::copy(data + static_cast<std::size_t>((h - 1 - y) * w * 4), data + static_cast<std::size_t>((h - y) * w * 4),
              t.pixels().begin() + static_cast<std::ptrdiff_t>(y * w * 4));
  }
  stbi_image_free(data);
  return t;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDrawList::Clear();
    ParticleDrawList::Clear();
  }
  void TearDown() override {
    UiDrawList::Clear();
    ParticleDrawList::Clear();
  }

  /// A toon capsule with a pink outline in front of a camera on a blue background, lit from the upper left.
  static void BuildScene(Scene& scene) {
    auto& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.backgroundColor = kBackground;
    camera.fieldOfView = 60;

    auto& lightObject = scene.CreateGameObject("Sun");
    lightObject.transform().SetEulerAngles({35, 30, 0});
    lightObject.AddComponent<Light>();

    auto& capsule = scene.CreateGameObject("Capsule");
    capsule.transform().SetLocalScale({2, 2, 2});
    auto& renderer = capsule.AddComponent<MeshRenderer>();
    renderer.SetMesh("Capsule");
    auto material = std::make_shared<Material>("Toon");
    material->SetColor("_Color", kCapsule);
    material->SetColor("_OutlineColor", kOutline);
    material->SetFloat("_OutlineWidth", 4);  // 12 pixels at 1920 high
    renderer.SetSharedMaterial(material);
  }

  /// A solid green image in the upper left, a half-white veil in the lower
  /// right, and a red quad that must cover a blue one submitted after it.
  static void SubmitUi(const std::shared_ptr<Texture2D>& green) {
    auto rect = [](float x0, float y0, float x1, float y1) {
      UiQuad q;
      q.corners[0] = {x0, y0};
      q.corners[1] = {x1, y0};
      q.corners[2] = {x1, y1};
      q.corners[3] = {x0, y1};
      return q;
    };
    UiQuad image = rect(100, 1500, 400, 1800);
    image.texture = green;
    UiDrawList::Add(image);
    UiQuad veil = rect(680, 100, 980, 400);
    veil.color = {1, 1, 1, 0.5f};
    UiDrawList::Add(veil);
    UiQuad red = rect(100, 100, 300, 300);
    red.color = Color::Red();
    red.sortOrder = 5;
    UiDrawList::Add(red);
    UiQuad blue = rect(200, 200, 400, 400);
    blue.color = Color::Blue();
    blue.sortOrder = 1;
    UiDrawList::Add(blue);
  }

  /// The things every picture of this scene must show.
  static void CheckPicture(const Texture2D& picture) {
    ASSERT_EQ(picture.width(), 1080);
    ASSERT_EQ(picture.height(), 1920);
    const Rgba bg = testing::ToRgba(kBackground);
    for (auto [x, y] : {std::pair{0, 0}, {1079, 0}, {0, 1919}, {1079, 1919}}) {
      EXPECT_LE(Distance(PixelAt(picture, x, y), bg), 1) << "corner " << x << "," << y << " is "
                                                         << testing::Describe(PixelAt(picture, x, y));
    }
    // The capsule's lit side shows its colour as painted; its middle is orange either way.
    Rgba middle = PixelAt(picture, 540, 960);
    EXPECT_GT(middle.r, middle.g) << testing::Describe(middle);
    EXPECT_GT(middle.g, middle.b) << testing::Describe(middle);
    EXPECT_GT(Distance(middle, bg), 100);

    // Coming in from either side and from above, the first pixels that are not
    // background are the outline's colour, for roughly its 12-pixel width.
    const Rgba outline = testing::ToRgba(kOutline);
    auto checkEdge = [&](int x0, int y0, int dx, int dy, const char* side) {
      int x = x0, y = y0;
      while (Distance(PixelAt(picture, x, y), bg) <= 2) {
        x += dx, y += dy;
        ASSERT_TRUE(x > 0 && x < 1079 && y > 0 && y < 1919) << "no capsule found from the " << side;
      }
      int run = 0;
      // Skip the blended edge (wider when the scene is scaled up), then count outline-coloured pixels.
      for (int skip = 0; skip < 3 && Distance(PixelAt(picture, x, y), outline) > 12; ++skip) x += dx, y += dy;
      while (Distance(PixelAt(picture, x, y), outline) <= 12) {
        x += dx, y += dy;
        ++run;
      }
      EXPECT_GE(run, 8) << "outline on the " << side << " at " << x << "," << y << " is "
                        << testing::Describe(PixelAt(picture, x, y));
      EXPECT_LE(run, 16) << "outline on the " << side;
      // Inside the outline the capsule's own colour follows.
      Rgba inside = PixelAt(picture, x + 2 * dx, y + 2 * dy);
      EXPECT_GT(inside.r, inside.b) << side << " inside " << testing::Describe(inside);
    };
    checkEdge(1079, 960, -1, 0, "right");
    checkEdge(0, 960, 1, 0, "left");
    checkEdge(540, 1919, 0, -1, "top");

    Rgba image = PixelAt(picture, 250, 1650);
    EXPECT_LE(Distance(image, {0, 200, 0, 255}), 1) << testing::Describe(image);
    Rgba veil = PixelAt(picture, 830, 250);
    Rgba expected{(bg.r + 255 + 1) / 2, (bg.g + 255 + 1) / 2, (bg.b + 255 + 1) / 2, 255};
    EXPECT_LE(Distance(veil, expected), 2) << testing::Describe(veil);
    EXPECT_LE(Distance(PixelAt(picture, 250, 250), {255, 0, 0, 255}), 1) << "the higher sort order draws on top";
    EXPECT_LE(Distance(PixelAt(picture, 350, 350), {0, 0, 255, 255}), 1);
  }
};

TEST_F(ScreenshotTest, HeadlessScreenshotShowsOutlinedToonCapsuleAndUiQuads) {
  testing::TempDir dir;
  auto shot = dir.path() / "shots" / "frame2.png";
  Engine e(testing::HeadlessConfig(dir.path()));
  RenderConfig rc;
  rc.screenshots.push_back({2, shot});
  auto& render = InstallRendering(e, rc);
  BuildScene(e.scene());
  auto green = testing::SolidTexture(4, 4, 0, 200, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    SubmitUi(green);
    e.Frame();
    // Drawn or not, the lists start empty every frame.
    EXPECT_TRUE(UiDrawList::quads().empty());
  }
  ASSERT_TRUE(std::filesystem::exists(shot)) << "rendering: " << render.rendererName();
  EXPECT_FALSE(render.rendererName().empty());
  auto picture = LoadPng(shot);
  ASSERT_TRUE(picture);
  CheckPicture(*picture);
  if (const char* keep = std::getenv("RENDER_TEST_KEEP_PNG")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  // Only the asked-for frame is drawn headless.
  ASSERT_TRUE(e.report().contains("screenshots"));
  EXPECT_EQ(e.report()["screenshots"].size(), 1u);
  EXPECT_EQ(e.report()["screenshots"][0]["frame"], 2);
}

TEST_F(ScreenshotTest, CaptureMatchesAcrossQualityLevels) {
  testing::TempDir dir;
  Engine e(testing::HeadlessConfig(dir.path()));
  auto& render = InstallRendering(e, RenderConfig{});
  BuildScene(e.scene());
  auto green = testing::SolidTexture(4, 4, 0, 200, 0);
  // Anti-aliasing and a lower render scale change the edges, not what is where;
  // the UI is drawn at full resolution either way.
  for (const char* level : {"Low", "Medium", "High"}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(QualitySettings::SetQualityLevel(level));
    UiDrawList::Clear();
    SubmitUi(green);
    auto picture = render.CaptureFrame();
    ASSERT_TRUE(picture);
    const RenderQuality& q = QualitySettings::current();
    EXPECT_EQ(render.lastStats().sceneWidth, static_cast<int>(std::lround(1080 * q.renderScale)));
    if (const char* keep = std::getenv("RENDER_TEST_KEEP_PNG")) SavePng(*picture, std::string(keep) + "." + level + ".png");
    CheckPicture(*picture);
  }
}

/// Two pillars on a lit ground, the sun low from the left: each pillar
/// throws a shadow to its right, one near the camera and one 50 units off.
class ShadowTest : public ::testing::Test {
 protected:
  ShadowTest() : engine_(testing::HeadlessConfig(dir_.path())) {
    render_ = &InstallRendering(engine_, RenderConfig{});
    Scene& scene = engine_.scene();
    auto& cam = scene.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 8, -12});
    cam.transform().SetEulerAngles({20, 0, 0});
    camera_ = &cam.AddComponent<Camera>();
    auto& sun = scene.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({45, 90, 0});  // travelling down and along +x
    sun.AddComponent<Light>();
    auto& ground = scene.CreateGameObject("Ground");
    ground.transform().SetLocalScale({10, 1, 10});
    auto& g = ground.AddComponent<MeshRenderer>();
    g.SetMesh("Plane");
    g.SetSharedMaterial(std::make_shared<Material>("Lit"));
    for (float z : {0.0f, 40.0f}) {
      auto& pillar = scene.CreateGameObject("Pillar");
      pillar.transform().SetPosition({0, 1.5f, z});
      pillar.transform().SetLocalScale({1, 3, 1});
      auto& r = pillar.AddComponent<MeshRenderer>();
      r.SetMesh("Cube");
      r.SetSharedMaterial(std::make_shared<Material>("Lit"));
    }
  }
  /// The ground's brightness at a world point, averaged over a few pixels.
  int GroundAt(const Texture2D& picture, const Vector3& world) {
    Vector3 s = camera_->WorldToScreenPoint(world);
    int x = static_cast<int>(s.x), y = static_cast<int>(s.y), sum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) sum += PixelAt(picture, x + dx, y + dy).r;
    }
    return sum / 9;
  }
  testing::TempDir dir_;
  Engine engine_;
  RenderSystem* render_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(ShadowTest, ShadowsFallAwayFromTheLightWithinTheShadowDistance) {
  struct Case {
    const char* level;
    bool nearShadow, farShadow;
  };
  // Low draws shadows to 32 units, Medium to 64 in one cascade, High to 128 in two.
  for (const Case& c : {Case{"Low", true, false}, Case{"Medium", true, true}, Case{"High", true, true}}) {
    SCOPED_TRACE(c.level);
    ASSERT_TRUE(QualitySettings::SetQualityLevel(c.level));
    auto picture = render_->CaptureFrame();
    ASSERT_TRUE(picture);
    EXPECT_GT(render_->lastStats().shadowDraws, 0);
    int litNear = GroundAt(*picture, {-2, 0, 0}), shadedNear = GroundAt(*picture, {2, 0, 0});
    int litFar = GroundAt(*picture, {-2, 0, 40}), shadedFar = GroundAt(*picture, {2, 0, 40});
    EXPECT_GT(litNear, 230);
    EXPECT_GT(litFar, 230);
    if (c.nearShadow) {
      EXPECT_LT(shadedNear, 160) << "near shadow";
    }
    if (c.farShadow) {
      EXPECT_LT(shadedFar, 160) << "far shadow";
    } else {
      EXPECT_GT(shadedFar, 230) << "beyond the shadow distance";
    }
    if (const char* keep = std::getenv("RENDER_TEST_KEEP_PNG")) SavePng(*picture, std::string(keep) + ".shadow." + c.level + ".png");
  }
  QualitySettings::SetShadows(false);
  auto plain = render_->CaptureFrame();
  ASSERT_TRUE(plain);
  EXPECT_EQ(render_->lastStats().shadowDraws, 0);
  EXPECT_GT(GroundAt(*plain, {2, 0, 0}), 230) << "shadows switched off";
  QualitySettings::Reset();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(ScreenshotTest, AResolutionChangeResizesThePicture) {
  testing::TempDir dir;
  Engine e(testing::HeadlessConfig(dir.path()));
  auto& render = InstallRendering(e, RenderConfig{});
  BuildScene(e.scene());
  // What resolution control does on a slow device: the same shape, fewer pixels.
  Screen::SetResolution(540, 960, true);
  auto picture = render.CaptureFrame();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 540);
  EXPECT_EQ(picture->height(), 960);
  EXPECT_LE(Distance(PixelAt(*picture, 0, 0), testing::ToRgba(kBackground)), 1);
  Rgba middle = PixelAt(*picture, 270, 480);
  EXPECT_GT(middle.r, middle.b) << "the capsule stays in the middle";
}

}  // namespace
}  // namespace engine
