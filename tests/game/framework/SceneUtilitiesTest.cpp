/*
 * Builds small object trees from JSON templates and checks that components are found, saved and
 * removed by their type names. Each test goes through Build, which instantiates the text in the
 * fixture's scene, and then inspects the tree from its root. The removal tests call
 * ComponentsHandler directly, so no frame has to run between the call and the checks.
 */
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/ComponentsHandler.h"
#include "game/framework/SetRagdoll.h"
#include "game/framework/Test.h"
#include "support/EngineFixture.h"

namespace game {

namespace {

using SceneUtilitiesTest = testsupport::EngineTest;

// Template errors become test failures but do not stop the test, and the root is returned as it
// is, so callers assert that it is not null before using it.
engine::GameObject* Build(engine::Scene& scene, const char* text) {
  auto made = engine::InstantiateJson(scene, engine::Json::parse(text), "test");
  for (const auto& e : made.errors) ADD_FAILURE() << e;
  return made.root;
}

// Templates name components by their bare class names, whatever namespace the
// class lives in; a name that changed would break every template that uses it.
TEST_F(SceneUtilitiesTest, TemplatesNameEachComponentByItsClassName) {
  engine::GameObject* root = Build(scene(), R"({"name": "Utilities", "components": [
      {"type": "DontDestroySetter"}, {"type": "Test", "clear": true}, {"type": "SetRagdoll"},
      {"type": "Debugger"}, {"type": "ComponentsHandler", "typeNameToRemove": "SetRagdoll"},
      {"type": "ParticleCollisionDetector"}]})");
  ASSERT_NE(root, nullptr);
  // The game:: is needed: inside a TEST_F body the plain name Test means the googletest base
  // class.
  EXPECT_TRUE(root->GetComponent<game::Test>()->isCompleted());
  EXPECT_FALSE(root->GetComponent<game::Test>()->isFailed());

  // Writing the tree back covers the other direction. Transform is left out because the template
  // does not list it, and comparing one joined string checks the order as well as the names.
  engine::Json saved = engine::SerializeTree(*root);
  std::string types;
  for (const auto& c : saved["components"]) {
    if (c["type"] != "Transform") types += c["type"].get<std::string>() + " ";
  }
  EXPECT_EQ(types, "DontDestroySetter Test SetRagdoll Debugger ComponentsHandler ParticleCollisionDetector ");
}

TEST_F(SceneUtilitiesTest, ComponentsHandlerRemovesTheNamedTypeFromTheWholeSubtree) {
  engine::GameObject* root = Build(scene(), R"({"name": "Rig", "components": [
      {"type": "ComponentsHandler", "typeNameToRemove": "SetRagdoll"}, {"type": "SetRagdoll"}],
      "children": [{"name": "Hidden", "active": false, "components": [{"type": "SetRagdoll"}, {"type": "Test"}]}]})");
  ASSERT_NE(root, nullptr);
  // The argument true takes in inactive objects; without it the one on "Hidden" would not be
  // counted.
  ASSERT_EQ(root->GetComponentsInChildren<SetRagdoll>(true).size(), 2u);

  root->GetComponent<ComponentsHandler>()->RemoveComponents();

  EXPECT_TRUE(root->GetComponentsInChildren<SetRagdoll>(true).empty());
  EXPECT_EQ(root->GetComponentsInChildren<game::Test>(true).size(), 1u);
}

TEST_F(SceneUtilitiesTest, ComponentsHandlerNamingNoTypeRemovesNothingAndSaysSo) {
  engine::GameObject* root = Build(scene(), R"({"name": "Rig", "components": [
      {"type": "ComponentsHandler", "typeNameToRemove": "game::SetRagdoll"}, {"type": "SetRagdoll"}]})");
  ASSERT_NE(root, nullptr);

  root->GetComponent<ComponentsHandler>()->RemoveComponents();

  // The lookup takes bare class names, so the qualified name matches nothing and the component
  // stays.
  EXPECT_TRUE(Logged("Type not found: game::SetRagdoll"));
  EXPECT_NE(root->GetComponent<SetRagdoll>(), nullptr);
}

}  // namespace

}  // namespace game
