/*
 * Tests how renderers obtain, share and copy materials, and how JSON templates fill in meshes,
 * materials and skinned parts. Some tests build renderers directly in the scene; the others parse
 * a template, pass it to InstantiateJson and look up the resulting components by child name.
 * Template problems arrive as strings in the result while the objects are still built, so tests
 * check both. Material assets are cached across the process and the resource root is global, so
 * both have to be put back for tests to stay independent.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// Gives each test its own headless engine over a temporary directory. Members are built in
// declaration order, so dir_ must stay above engine_, whose configuration reads its path; on
// teardown the engine goes first and the directory after it.
class MaterialTest : public ::testing::Test {
 protected:
  // The cache outlives a fixture, so it is cleared on both sides: a material loaded by an earlier
  // test must not answer for the same path here, nor one from here in a later test.
  MaterialTest() : engine_(testing::HeadlessConfig(dir_.path())) { Material::ClearAssetCache(); }
  ~MaterialTest() override { Material::ClearAssetCache(); }
  // Adds a new object with a cube to the scene and has it use the given material itself, not a
  // copy, so two calls with one pointer give two renderers sharing it.
  MeshRenderer& MakeRenderer(const std::shared_ptr<Material>& material) {
    auto& r = engine_.scene().CreateGameObject("R").AddComponent<MeshRenderer>();
    r.SetMesh("Cube");
    r.SetSharedMaterial(material);
    return r;
  }
  testing::TempDir dir_;
  Engine engine_;
};

TEST_F(MaterialTest, InstanceChangesTouchOnlyTheirRenderer) {
  auto shared = std::make_shared<Material>("Toon");
  shared->name = "Skin";
  shared->SetColor("_Color", Color::Red());
  MeshRenderer& a = MakeRenderer(shared);
  MeshRenderer& b = MakeRenderer(shared);

  // The first material() call makes the private copy and puts it on the renderer. That is why b is
  // only examined through sharedMaterial() below: calling material() on it would give it an
  // instance too.
  Material& own = a.material();
  EXPECT_NE(&own, shared.get());
  EXPECT_EQ(own.name, "Skin (Instance)");
  EXPECT_EQ(own.GetColor("_Color"), Color::Red()) << "the copy starts from the shared values";
  own.SetColor("_OutlineColor", Color::Green());
  own.SetFloat("_OutlineWidth", 3);
  EXPECT_EQ(&a.material(), &own) << "one instance per renderer";
  EXPECT_EQ(a.sharedMaterial().get(), &own) << "the renderer now uses its instance";
  EXPECT_TRUE(a.hasInstancedMaterial());

  EXPECT_EQ(shared->GetColor("_OutlineColor"), Color::Black()) << "the shader's default, untouched";
  EXPECT_FLOAT_EQ(shared->GetFloat("_OutlineWidth"), 1.0f);
  EXPECT_EQ(b.sharedMaterial(), shared);
  EXPECT_FALSE(b.hasInstancedMaterial());

  // A change to the shared material reaches every renderer still using it, not the instance.
  shared->SetColor("_Color", Color::Blue());
  // The instance took its values when it was copied, so b turns blue while a stays red.
  EXPECT_EQ(b.sharedMaterial()->GetColor("_Color"), Color::Blue());
  EXPECT_EQ(a.material().GetColor("_Color"), Color::Red());

  // Assigning a shared material again drops the instance.
  a.SetSharedMaterial(shared);
  EXPECT_FALSE(a.hasInstancedMaterial());
  // With the old instance dropped, material() makes a fresh copy instead of handing out the shared
  // object.
  EXPECT_NE(&a.material(), shared.get());
}

TEST_F(MaterialTest, PropertiesDefaultToTheShaderAndUnknownShadersAreNull) {
  Material toon("Toon");
  ASSERT_NE(toon.shader(), nullptr);
  EXPECT_EQ(toon.shader()->name(), "Toon");
  EXPECT_TRUE(toon.HasProperty("_OutlineColor"));
  EXPECT_TRUE(toon.HasProperty("_OutlineWidth"));
  EXPECT_FALSE(toon.HasProperty("_Glossiness"));
  EXPECT_EQ(toon.GetColor("_Color"), Color::White());
  // A property that neither the shader nor the material has reads as zero rather than failing.
  EXPECT_FLOAT_EQ(toon.GetFloat("_Nothing"), 0.0f);
  // Toon does not declare this property, yet setting it stores it on the material, and HasProperty
  // then reports it.
  toon.SetFloat("_Glossiness", 0.5f);
  EXPECT_TRUE(toon.HasProperty("_Glossiness"));
  auto version = toon.version();
  // SetColor without a name pairs with color(). The version only has to grow, so the test does not
  // fix the step.
  toon.SetColor(Color::Green());
  EXPECT_GT(toon.version(), version) << "the renderer sees the change";
  EXPECT_EQ(toon.color(), Color::Green());

  Material lit("Lit");
  EXPECT_FALSE(lit.HasProperty("_OutlineColor")) << "an outline check on a non-toon material can tell";
  // An unknown shader name is kept as text even though it resolves to no shader, so it can still
  // be reported.
  Material missing("NoSuchShader");
  EXPECT_EQ(missing.shader(), nullptr);
  EXPECT_EQ(missing.shaderName(), "NoSuchShader");
}

TEST_F(MaterialTest, TemplatesNameMeshesAndMaterialsInline) {
  Json node = Json::parse(R"({
    "name": "Player",
    "children": [
      {"name": "Body", "components": [
        {"type": "MeshRenderer", "mesh": "Capsule",
         "material": {"shader": "Toon", "_Color": "#ff8800", "_OutlineColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "_OutlineWidth": 2}}
      ]},
      {"name": "Hat", "components": [
        {"type": "MeshFilter", "mesh": "Cylinder"},
        {"type": "MeshRenderer", "castShadows": false}
      ]}
    ]
  })");
  auto result = InstantiateJson(engine_.scene(), node, "Player.json");
  ASSERT_TRUE(result.root);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  auto* body = result.root->transform().Find("Body")->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->sharedMesh(), nullptr);
  EXPECT_EQ(body->sharedMesh()->name, "Capsule");
  ASSERT_NE(body->sharedMaterial(), nullptr);
  EXPECT_EQ(body->sharedMaterial()->shaderName(), "Toon");
  Color orange = body->sharedMaterial()->GetColor("_Color");
  // The hex pair 88 is 136 of 255, about 0.533.
  EXPECT_NEAR(orange.g, 0x88 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(body->sharedMaterial()->GetFloat("_OutlineWidth"), 2);
  // A capsule is 1 wide and 2 high.
  EXPECT_NEAR(body->bounds().size().y, 2.0f, 1e-5f);
  EXPECT_NEAR(body->bounds().size().x, 1.0f, 1e-5f);

  auto* hat = result.root->transform().Find("Hat")->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(hat->sharedMesh(), nullptr);
  EXPECT_EQ(hat->sharedMesh()->name, "Cylinder") << "taken from the MeshFilter beside it";
  EXPECT_FALSE(hat->castShadows);
}

TEST_F(MaterialTest, TemplateFaultsNameTheFileAndThePlace) {
  Json node = Json::parse(R"({
    "name": "Broken",
    "components": [
      {"type": "MeshRenderer", "mesh": "Teapot", "material": {"shader": "Glass", "_Color": 5, "colour": "red"}}
    ]
  })");
  auto result = InstantiateJson(engine_.scene(), node, "Broken.json");
  ASSERT_TRUE(result.root);
  std::string all;
  // All errors are joined into one text so the checks depend neither on their order nor on how
  // many there are, and a failure prints the whole list.
  for (auto& e : result.errors) all += e + "\n";
  EXPECT_NE(all.find("Broken.json"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown mesh \"Teapot\""), std::string::npos) << all;
  EXPECT_NE(all.find("unknown shader \"Glass\""), std::string::npos) << all;
  EXPECT_NE(all.find("unknown material member \"colour\""), std::string::npos) << all;
  // What was valid is kept: a material without a shader (drawn in the error colour), no mesh.
  auto* r = result.root->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sharedMesh(), nullptr);
  EXPECT_TRUE(r->empty());
  ASSERT_NE(r->sharedMaterial(), nullptr);
  EXPECT_EQ(r->sharedMaterial()->shader(), nullptr);
  EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_Color"), 5) << "a number is taken as a float property";
}

TEST_F(MaterialTest, MaterialAssetsAreSharedByPath) {
  std::filesystem::create_directories(dir_.path() / "assets" / "Materials");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // anything loads it.
  std::ofstream(dir_.path() / "assets" / "Materials" / "Skin.json") << R"({"shader": "Toon", "_Color": "#ffe0c0"})";
  auto previous = Resources::Root();
  Resources::SetRoot(dir_.path() / "assets");
  Json node = Json::parse(R"({"name": "Two", "children": [
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Materials/Skin"}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Materials/Skin"}]},
    {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Materials/Missing"}]}
  ]})");
  auto result = InstantiateJson(engine_.scene(), node, "Two.json");
  // Restored before the first ASSERT, because a failing ASSERT returns from the test at once and
  // would leave the global root pointing into the temporary directory.
  Resources::SetRoot(previous);
  ASSERT_TRUE(result.root);
  auto* a = result.root->transform().Find("A")->gameObject().GetComponent<MeshRenderer>();
  auto* b = result.root->transform().Find("B")->gameObject().GetComponent<MeshRenderer>();
  auto* c = result.root->transform().Find("C")->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(a->sharedMaterial(), nullptr);
  // This compares pointers: both renderers hold the very same material, not two equal ones.
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_EQ(a->sharedMaterial()->assetPath(), "Materials/Skin");
  EXPECT_EQ(a->sharedMaterial()->shaderName(), "Toon");
  // A missing asset still gives a material, one that draws in the error colour.
  ASSERT_NE(c->sharedMaterial(), nullptr);
  EXPECT_EQ(c->sharedMaterial()->shader(), nullptr);
  // Clones keep naming the asset, so they share it too.
  GameObject& copy = engine_.scene().Clone(a->gameObject());
  EXPECT_EQ(copy.GetComponent<MeshRenderer>()->sharedMaterial(), a->sharedMaterial());
}

TEST_F(MaterialTest, SkinnedPartsFollowTheirBones) {
  Json node = Json::parse(R"({
    "name": "Rig",
    "children": [
      {"name": "Hips", "children": [{"name": "Head", "position": {"x": 0, "y": 1.5, "z": 0}}]},
      {"name": "Body", "components": [
        {"type": "SkinnedMeshRenderer", "material": {"shader": "Toon"},
         "parts": [
           {"mesh": "Capsule", "bone": "Hips", "scale": {"x": 0.5, "y": 0.5, "z": 0.5}},
           {"mesh": "Sphere", "bone": "Hips/Head", "position": {"x": 0, "y": 0.25, "z": 0}, "scale": {"x": 0.5, "y": 0.5, "z": 0.5}}
         ]}
      ]}
    ]
  })");
  auto result = InstantiateJson(engine_.scene(), node, "Rig.json");
  ASSERT_TRUE(result.root);
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  auto* skin = result.root->transform().Find("Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->parts.size(), 2u);
  // Capsule from -0.5 to 0.5, sphere (0.25 across) centred at 1.75.
  Bounds before = skin->bounds();
  EXPECT_NEAR(before.min().y, -0.5f, 1e-4f);
  EXPECT_NEAR(before.max().y, 2.0f, 1e-4f);

  Transform* hips = result.root->transform().Find("Hips");
  // Only the bones move from here on; the Body object stays put. Hips carries Head along in x, and
  // Head's new height puts the sphere's centre at 3 + 0.25 = 3.25 and its top at 3.5.
  hips->SetPosition({10, 0, 0});
  Transform* head = result.root->transform().Find("Hips/Head");
  head->SetLocalPosition({0, 3, 0});
  std::vector<RenderPart> parts;
  skin->AppendParts(parts);
  ASSERT_EQ(parts.size(), 2u);
  // Column 3 of a glm matrix holds the translation, so these read each part's world position.
  EXPECT_NEAR(parts[0].localToWorld[3].x, 10.0f, 1e-5f);
  EXPECT_NEAR(parts[1].localToWorld[3].y, 3.25f, 1e-5f);
  Bounds after = skin->bounds();
  EXPECT_NEAR(after.center.x, 10.0f, 1e-4f);
  EXPECT_NEAR(after.max().y, 3.5f, 1e-4f);

  // A destroyed bone leaves its part on the renderer's own object.
  engine_.scene().DestroyImmediate(head->gameObject());
  // AppendParts adds to the vector, so without clearing it the old entries would be counted again.
  parts.clear();
  skin->AppendParts(parts);
  ASSERT_EQ(parts.size(), 2u);
  // Body sits at the origin, so only the part's own offset of 0.25 remains.
  EXPECT_NEAR(parts[1].localToWorld[3].y, 0.25f, 1e-5f);
}

}  // namespace
}  // namespace engine
