#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Flag : public Behaviour {};
class Data : public Component {};

/// A parent with two children (the second holding a behaviour and a
/// component) and a second root, for each change to be made on.
struct Tree {
  GameObject *parent, *first, *second, *other;
  explicit Tree(Scene& scene) {
    parent = &scene.CreateGameObject("Parent");
    first = &scene.CreateGameObject("First", parent);
    second = &scene.CreateGameObject("Second", parent);
    second->AddComponent<Flag>();
    second->AddComponent<Data>();
    other = &scene.CreateGameObject("Other");
  }
};

struct Change {
  const char* what;
  std::function<void(Scene&, Tree&)> apply;
  std::function<void(Scene&, Tree&)> prepare = nullptr;  // before the version is read
};

}  // namespace

class StructureVersionTest : public testsupport::EngineTest {};

// Caches of the hierarchy trust the version: any change they could have seen
// must move it, or they keep pointers to what is gone.
TEST_F(StructureVersionTest, EveryChangeOfTheHierarchyMovesIt) {
  std::vector<Change> changes = {
      {"object created", [](Scene& s, Tree& t) { s.CreateGameObject("New", t.parent); }},
      {"root created", [](Scene& s, Tree&) { s.CreateGameObject("Root"); }},
      {"component added", [](Scene&, Tree& t) { t.first->AddComponent<Data>(); }},
      {"component destroyed now", [](Scene& s, Tree& t) { s.DestroyImmediate(*t.second->GetComponent<Data>()); }},
      {"component destroyed at frame end",
       [](Scene& s, Tree& t) {
         s.Destroy(*t.second->GetComponent<Data>());
         s.FlushDestroyed();
       }},
      {"object destroyed now", [](Scene& s, Tree& t) { s.DestroyImmediate(*t.first); }},
      {"inactive object destroyed", [](Scene& s, Tree& t) { s.DestroyImmediate(*t.first); },
       [](Scene&, Tree& t) { t.first->SetActive(false); }},
      {"object deactivated", [](Scene&, Tree& t) { t.second->SetActive(false); }},
      {"object under an inactive parent deactivated", [](Scene&, Tree& t) { t.second->SetActive(false); },
       [](Scene&, Tree& t) { t.parent->SetActive(false); }},
      {"behaviour disabled", [](Scene&, Tree& t) { t.second->GetComponent<Flag>()->SetEnabled(false); }},
      {"behaviour on an inactive object enabled",
       [](Scene&, Tree& t) { t.second->GetComponent<Flag>()->SetEnabled(true); },
       [](Scene&, Tree& t) {
         t.second->GetComponent<Flag>()->SetEnabled(false);
         t.second->SetActive(false);
       }},
      {"reparented", [](Scene&, Tree& t) { t.first->transform().SetParent(&t.other->transform()); }},
      {"made a root", [](Scene&, Tree& t) { t.first->transform().SetParent(nullptr); }},
      {"sibling order changed", [](Scene&, Tree& t) { t.second->transform().SetAsFirstSibling(); }},
  };
  for (const Change& change : changes) {
    scene().Clear();
    Tree tree(scene());
    if (change.prepare) change.prepare(scene(), tree);
    std::uint64_t before = scene().structureVersion();
    change.apply(scene(), tree);
    EXPECT_NE(scene().structureVersion(), before) << change.what;
  }
}

// It is read on every UI ray cast: poses, look-ups and frames must leave it be.
TEST_F(StructureVersionTest, MovesReadsAndFramesLeaveItAlone) {
  Tree tree(scene());
  Frames(2);
  std::uint64_t before = scene().structureVersion();
  tree.second->transform().SetLocalPosition({1, 2, 3});
  tree.parent->transform().Rotate({0, 0, 30});
  (void)tree.second->GetComponent<Flag>();
  (void)tree.parent->GetComponentsInChildren<Data>();
  tree.first->SetActive(true);                               // already active
  tree.second->GetComponent<Flag>()->SetEnabled(true);       // already enabled
  tree.first->transform().SetParent(&tree.parent->transform());  // already its parent
  Frames(2);
  EXPECT_EQ(scene().structureVersion(), before);
}
