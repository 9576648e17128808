/*
 * Checks how JSON templates become game objects, and how live objects are cloned. Tests write
 * template files into a private assets root, instantiate them by path without extension, and
 * inspect the resulting objects, the list of errors and the log. Two reflected component types,
 * Mover and Marker, supply the fields that templates set, including references to other objects
 * that must be resolved inside the right copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace tpl {

class Mover : public Behaviour {
 public:
  float speed = 1;
  int lane = 0;
  Vector3 direction{0, 0, 1};
  std::vector<std::string> tags;
  Ref<Transform> target;
  Ref<Mover> partner;
  // Left out of REFLECT, so it is not a template field: it records what Awake saw.
  bool awokeWithTarget = false;
  // Notes whether the reference was already resolved when Awake ran; looking at target after
  // Instantiate could not tell the two orders apart.
  void Awake() override { awokeWithTarget = static_cast<bool>(target); }
  REFLECT(speed, lane, direction, tags, target, partner)
};
REGISTER_COMPONENT(Mover)

class Marker : public Component {
 public:
  std::string label;
  REFLECT(label)
};
REGISTER_COMPONENT(Marker)

}  // namespace tpl

using tpl::Marker;
using tpl::Mover;

class TemplateTest : public testsupport::EngineTest {
 protected:
  // The base SetUp comes first, since the assets root belongs to the running engine and setting it
  // earlier would not reach that engine. The folder is emptied for each test, so no template from
  // an earlier one can be found by accident.
  void SetUp() override {
    EngineTest::SetUp();
    root_ = testsupport::ProcessTempDir() / ("fartgame-templates-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    previousRoot_ = Resources::Root();
    Resources::SetRoot(root_);
  }
  void TearDown() override {
    Resources::SetRoot(previousRoot_);
    EngineTest::TearDown();
  }
  // Takes the path as Instantiate does, without ".json", and writes the text unchecked so that
  // broken JSON can be stored too. The stream is a temporary, closed at the end of the statement,
  // so the file is complete before it is read.
  void Write(const std::string& path, const std::string& text) {
    fs::path file = root_ / (path + ".json");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  fs::path root_, previousRoot_;
};

// Left overrides speed, 2.5 to 4, and the label deep inside its tree, while Right keeps the
// template's values. The partner of Left names Right, which comes later in the children list, so
// references can only be resolved once the siblings exist.
TEST_F(TemplateTest, NestedTemplatesWithOverridesAndInTreeReferences) {
  Write("Characters/Runner", R"({
    "name": "Runner",
    "components": [{"type": "Mover", "speed": 2.5, "target": "Body/Head", "tags": ["a", "b"]}],
    "children": [{"name": "Body", "position": {"x": 0, "y": 1, "z": 0},
                  "children": [{"name": "Head", "position": {"x": 0, "y": 0.5, "z": 0},
                                "components": [{"type": "Marker", "label": "head"}]}]}]
  })");
  Write("Levels/Level1", R"({
    "name": "Level1",
    "children": [
      {"template": "Characters/Runner", "name": "Left", "position": {"x": -2, "y": 0, "z": 0},
       "set": {".": {"Mover": {"speed": 4, "partner": "/Right:Mover"}},
               "Body/Head": {"Marker": {"label": "left head"}}}},
      {"template": "Characters/Runner", "name": "Right", "position": {"x": 2, "y": 0, "z": 0}}
    ]
  })");
  auto result = Instantiate(scene(), "Levels/Level1");
  ASSERT_NE(result.root, nullptr);
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  GameObject* left = scene().Find("Level1/Left");
  GameObject* right = scene().Find("Level1/Right");
  ASSERT_TRUE(left && right);
  Mover* l = left->GetComponent<Mover>();
  Mover* r = right->GetComponent<Mover>();
  EXPECT_FLOAT_EQ(l->speed, 4);
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "b"}));
  // Each copy's reference points into its own copy.
  EXPECT_EQ(l->target.Get(), left->transform().Find("Body/Head"));
  EXPECT_EQ(r->target.Get(), right->transform().Find("Body/Head"));
  EXPECT_EQ(l->partner.Get(), r);
  EXPECT_TRUE(l->awokeWithTarget) << "Awake runs after every field is set";
  EXPECT_EQ(left->transform().Find("Body/Head")->gameObject().GetComponent<Marker>()->label, "left head");
  EXPECT_EQ(right->transform().Find("Body/Head")->gameObject().GetComponent<Marker>()->label, "head");
  // World position, summed down the tree: y is 0 for Left, 1 for Body and 0.5 for Head, giving
  // 1.5, while x comes from Left alone.
  EXPECT_FLOAT_EQ(l->target->position().y, 1.5f);
  EXPECT_FLOAT_EQ(l->target->position().x, -2.0f);
}

// A change to one instance must not reach the template data that the next instance is built from.
TEST_F(TemplateTest, InstancesHaveFreshState) {
  Write("Thing", R"({"name": "Thing", "components": [{"type": "Mover", "lane": 3}]})");
  auto a = Instantiate(scene(), "Thing");
  a.root->GetComponent<Mover>()->lane = 99;
  auto b = Instantiate(scene(), "Thing");
  EXPECT_EQ(b.root->GetComponent<Mover>()->lane, 3);
}

struct BadCase {
  const char* name;
  const char* text;
  // Only a part of the message, looked for both in the returned errors and in the log; one
  // matching error is enough, as a fault may bring others with it.
  const char* expectedFragment;
};

class MalformedTemplate : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(MalformedTemplate, GivesAClearErrorNamingTheFileAndPlace) {
  // Needed by the BadSetPath case, which nests this template and then names a path that is not in
  // it.
  Write("Leaf", R"({"name": "Leaf"})");
  // The fixed path matters: the expected messages quote "Bad/Case.json", and the SelfInclusion
  // case nests "Bad/Case" in itself.
  Write("Bad/Case", GetParam().text);
  auto result = Instantiate(scene(), "Bad/Case");
  ASSERT_FALSE(result.errors.empty());
  bool found = false;
  for (auto& e : result.errors) found = found || e.find(GetParam().expectedFragment) != std::string::npos;
  EXPECT_TRUE(found) << result.errors.front();
  EXPECT_TRUE(Logged(GetParam().expectedFragment));
}

// Expected texts show how a place is written: object name, component index, type in brackets, then
// field, as in A.components[0](Mover).speed. The type is missing where it is itself unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTemplate,
    ::testing::Values(
        BadCase{"UnknownType", R"({"name": "A", "components": [{"type": "NoSuchThing"}]})",
                "Bad/Case.json: A.components[0]: unknown component type \"NoSuchThing\""},
        BadCase{"UnknownField", R"({"name": "A", "components": [{"type": "Mover", "sped": 3}]})",
                "Bad/Case.json: A.components[0](Mover): unknown field \"sped\""},
        BadCase{"WrongKind", R"({"name": "A", "components": [{"type": "Mover", "speed": "fast"}]})",
                "Bad/Case.json: A.components[0](Mover).speed: expected a number"},
        BadCase{"BadReference", R"({"name": "A", "components": [{"type": "Mover", "target": "Nope/Head"}]})",
                "A.components[0](Mover).target: reference \"Nope/Head\" does not name"},
        BadCase{"MissingNested", R"({"name": "A", "children": [{"template": "Not/There"}]})",
                "missing template \"Not/There\""},
        BadCase{"BadSetPath", R"({"name": "A", "children": [{"template": "Leaf", "set": {"X/Y": {}}}]})",
                "set.X/Y: no object at this path"},
        BadCase{"UnknownMember", R"({"name": "A", "positon": {"x": 1}})", "unknown member \"positon\""},
        BadCase{"SelfInclusion", R"({"name": "A", "children": [{"template": "Bad/Case"}]})", "nest too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text stops inside the components array. Nothing can be built from it, so the root is null,
// unlike a file that parses but has faulty parts.
TEST_F(TemplateTest, MalformedJsonIsAnErrorNotACrash) {
  Write("Broken", R"({"name": "A", "components": [)");
  auto result = Instantiate(scene(), "Broken");
  EXPECT_EQ(result.root, nullptr);
  EXPECT_TRUE(Logged("Broken.json: malformed JSON"));
}

TEST_F(TemplateTest, ValidPartsAreBuiltBesideTheFaultyOnes) {
  Write("Partial", R"({"name": "P", "components": [{"type": "NoSuchThing"}, {"type": "Marker", "label": "kept"}],
                      "children": [{"name": "Child"}]})");
  auto result = Instantiate(scene(), "Partial");
  ASSERT_NE(result.root, nullptr);
  EXPECT_EQ(result.root->GetComponent<Marker>()->label, "kept");
  EXPECT_NE(result.root->transform().Find("Child"), nullptr);
  // Exactly one error: the unknown component is reported, and neither the Marker after it nor the
  // child is affected.
  EXPECT_EQ(result.errors.size(), 1u);
}

TEST_F(TemplateTest, CloneCopiesStateAndRemapsReferencesIntoTheCopy) {
  Write("Runner", R"({"name": "Runner", "components": [{"type": "Mover", "target": "Head"}],
                     "children": [{"name": "Head"}]})");
  GameObject* outside = &scene().CreateGameObject("Outside");
  auto original = Instantiate(scene(), "Runner");
  // Changed after instantiation, so a clone rebuilt from the template file would show the default
  // speed of 1 instead of 7.
  original.root->GetComponent<Mover>()->speed = 7;
  // A reference to itself: in the copy it has to point to the copy's own Mover, not back to the
  // original.
  original.root->GetComponent<Mover>()->partner = Ref<Mover>(original.root->GetComponent<Mover>());
  Marker& m = outside->AddComponent<Marker>();
  (void)m;
  GameObject& copy = scene().Clone(*original.root);
  Mover* c = copy.GetComponent<Mover>();
  EXPECT_FLOAT_EQ(c->speed, 7);
  EXPECT_EQ(c->target.Get(), copy.transform().Find("Head"));
  EXPECT_EQ(c->partner.Get(), c);
}
