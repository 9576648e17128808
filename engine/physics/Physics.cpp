/*
 * Keeps the global physics settings and forwards queries to the current PhysicsWorld. The settings
 * live in the current Services, not in the world, so they can be set before a world exists.
 * Changes to ignored pairs or to the layer matrix notify the world, while gravity and the trigger
 * flag are simply stored. Without a world, queries find nothing.
 */
#include "engine/physics/Physics.h"

#include <array>
#include <set>
#include <utility>

#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
using BodyPair = std::pair<std::uint64_t, std::uint64_t>;

// Row a of matrix has bit b set while layers a and b collide. It starts with all bits set, so
// every layer meets every other, and both directions of a pair are kept equal.
struct PhysicsSettings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  std::array<unsigned, 32> matrix = [] {
    std::array<unsigned, 32> m;
    m.fill(~0u);
    return m;
  }();
  std::set<BodyPair> ignoredPairs;
};

PhysicsSettings& Settings() { return Services::Current().Get<PhysicsSettings>(); }
std::array<unsigned, 32>& Matrix() { return Settings().matrix; }
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }
std::set<BodyPair>& IgnoredPairs() { return Settings().ignoredPairs; }
// The index fills the high half and the generation the low half, so ids that share an index but
// differ in generation stay distinct: index 5, generation 2 packs to 0x0000000500000002.
std::uint64_t Key(ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }
BodyPair Pair(ObjectId a, ObjectId b) {
  std::uint64_t x = Key(a), y = Key(b);
  // The smaller key goes first, so (a, b) and (b, a) are one entry in the set.
  return x < y ? BodyPair{x, y} : BodyPair{y, x};
}
}  // namespace

void Physics::IgnoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore) {
  // Both branches yield true only if the set really changed; repeating a call does not disturb the
  // world.
  bool changed = ignore ? IgnoredPairs().insert(Pair(a.GetInstanceID(), b.GetInstanceID())).second
                        : IgnoredPairs().erase(Pair(a.GetInstanceID(), b.GetInstanceID())) > 0;
  if (changed) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->OnLayerMatrixChanged();
  }
}

bool Physics::GetIgnoreCollision(const Rigidbody& a, const Rigidbody& b) {
  return IgnoredPairs().count(Pair(a.GetInstanceID(), b.GetInstanceID())) > 0;
}

bool Physics::IgnoresPair(ObjectId a, ObjectId b) {
  // The empty test spares the simulation from building keys and searching when no pair is ignored.
  return !IgnoredPairs().empty() && IgnoredPairs().count(Pair(a, b)) > 0;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
  auto& m = Matrix();
  unsigned before1 = m[static_cast<std::size_t>(layer1)];
  auto set = [&](int a, int b) {
    if (ignore) m[static_cast<std::size_t>(a)] &= ~(1u << b);
    else m[static_cast<std::size_t>(a)] |= 1u << b;
  };
  set(layer1, layer2);
  set(layer2, layer1);
  // Comparing one row is enough because both rows are written together. Ignoring layers 3 and 5
  // clears bit 5 of row 3 and bit 3 of row 5, so neither changes without the other.
  if (before1 != m[static_cast<std::size_t>(layer1)]) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->OnLayerMatrixChanged();
  }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return (Matrix()[static_cast<std::size_t>(layer1)] & (1u << layer2)) == 0;
}

unsigned Physics::LayerCollisionMask(int layer) {
  return ValidLayer(layer) ? Matrix()[static_cast<std::size_t>(layer)] : 0u;
}

// Points into the live settings, so later matrix changes show through the same pointer.
const unsigned* Physics::LayerMatrix() { return Matrix().data(); }

Vector3 Physics::gravity() { return Settings().gravity; }
void Physics::SetGravity(const Vector3& gravity) { Settings().gravity = gravity; }
bool Physics::queriesHitTriggers() { return Settings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Settings().queriesHitTriggers = hit; }

void Physics::ResetSettings() {
  // The ignored pairs are kept; they are undone one by one through IgnoreCollision.
  auto& settings = Settings();
  settings.gravity = Vector3(0.0f, -9.81f, 0.0f);
  settings.queriesHitTriggers = true;
  settings.matrix.fill(~0u);
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->OnLayerMatrixChanged();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction query) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // On a miss, hit keeps whatever the caller had in it.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, query, &hit, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction query) {
  RaycastHit hit;
  // Passing hit as the third argument selects the overload above, so this does not call itself.
  return Raycast(origin, direction, hit, maxDistance, layerMask, query);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction query) {
  std::vector<RaycastHit> hits;
  // Giving a list instead of a single hit makes the world collect all hits rather than stop at the
  // nearest.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Raycast(origin, direction, maxDistance, layerMask, query, nullptr, &hits);
  return hits;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction query) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->SphereCast(origin, radius, direction, maxDistance, layerMask, query, hit);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction query) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapSphere(position, radius, layerMask, query) : std::vector<Collider*>{};
}

}  // namespace engine
