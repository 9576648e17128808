#pragma once
// Internal to engine/physics: the Bullet world behind the physics components.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

/// Drive rows appended to a joint's own rows: per axis of the connected
/// body's rest joint frame, a spring-damper impulse towards the target. The
/// impulse is the explicit spring-damper impulse, but never more than what
/// brings the joint onto the target within the step, so any stiffness is stable.
struct DriveRows {
  int count = 0;  // 0, 1 (about the joint's x axis) or 3
  btScalar spring[3] = {0, 0, 0};
  btScalar damper[3] = {0, 0, 0};
  btScalar maxForce[3] = {0, 0, 0};
  btQuaternion target = btQuaternion::getIdentity();  // wanted rotation of B's frame relative to A's rest frame
  btTransform frameA = btTransform::getIdentity();    // in A's centre-of-mass frame
  btTransform frameB = btTransform::getIdentity();
};
void AppendDriveRows(const btTypedConstraint& c, const DriveRows& drive, btTypedConstraint::btConstraintInfo2* info,
                     int firstRow);

template <class Base>
class Driven final : public Base {
 public:
  using Base::Base;
  DriveRows drive;
  void getInfo1(btTypedConstraint::btConstraintInfo1* info) override {
    Base::getInfo1(info);
    baseRows_ = info->m_numConstraintRows;
    if (drive.count > 0) {
      info->m_numConstraintRows += drive.count;
      info->nub -= drive.count;
    }
  }
  void getInfo2(btTypedConstraint::btConstraintInfo2* info) override {
    Base::getInfo2(info);
    if (drive.count > 0) AppendDriveRows(*this, drive, info, baseRows_);
  }

 private:
  int baseRows_ = 0;
};

using DynamicsWorld = btDiscreteDynamicsWorld;

struct MaterialData {
  float friction = 0.6f, bounce = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

/// What a collider record was built from, to see what changed.
struct ColliderSettings {
  bool isTrigger = false;
  Collider::ScaledShape shape;
  PhysicMaterial material;
  int layer = 0;
  friend bool operator==(const ColliderSettings&, const ColliderSettings&) = default;
};

struct ColliderRec {
  bool live = false;
  Ref<Collider> collider;
  std::uint32_t serial = 0;
  int body = -1;  // owning body slot; -1: static
  bool built = false;
  bool trigger = false;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers have their own
  int childIndex = -1;                        // solid colliders of a compound body
  bool onBodyObject = false;                  // on the same object as its body
  btTransform local = btTransform::getIdentity();  // shape frame in the owner's pivot frame (static: world)
  ColliderSettings settings;
  Vector3 lossyScale{1.0f};
  std::uint64_t change = ~0ull;
  MaterialData material;
};

struct RigidbodySettings {
  float mass = 1, drag = 0, angularDrag = 0.05f, maxAngularVelocity = 7;
  bool useGravity = true, isKinematic = false;
  int constraints = 0;
  friend bool operator==(const RigidbodySettings&, const RigidbodySettings&) = default;
};

struct BodyRec {
  bool live = false;
  Ref<Rigidbody> rb;
  std::uint32_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // a body without solid colliders
  std::vector<int> solids, triggers;           // collider slots, in registration order
  btTransform com = btTransform::getIdentity();  // centre-of-mass frame in the pivot frame
  btTransform comInv = btTransform::getIdentity();
  btVector3 unitInertia{1, 1, 1};  // inertia per unit mass
  bool dirty = true;               // shape set changed: rebuild
  bool inWorld = false;
  bool settingsKnown = false;
  RigidbodySettings settings;
  float dampingStep = -1;  // step the damping was converted for
  int version = 0;         // bumps when the centre-of-mass frame changes
  int depth = 0;
  std::uint64_t change = ~0ull;
  Rigidbody* stepping = nullptr;  // its component, valid from PollBodies to the end of the step
  // The body whose transform is this one's parent, when there is one (compared, never followed).
  const Transform* parentTransform = nullptr;
  int parentBody = -1;
  long long writtenAt = -1;  // the step whose pose it last wrote
  unsigned layerBits = 0;  // layers of its solid colliders
  // Interpolation: the pivot pose before and after the last step.
  Vector3 prevPos{0.0f}, curPos{0.0f};
  Quaternion prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  btVector3 stepVelocity{0, 0, 0};  // linear velocity before the last step
  bool hasMove = false;
  bool moved = false;  // travelled to a move target in the last step
  btTransform moveTarget = btTransform::getIdentity();
  bool shownPose = false;  // the transform shows an interpolated pose
  bool userPose = false;   // the transform was written since the step; teleport to it
  Vector3 userPos{0.0f};
  Quaternion userRot{1, 0, 0, 0};
};

struct JointSettings {
  int kind = 0;
  Ref<Rigidbody> connected;
  Vector3 anchor{0.0f}, axis{1, 0, 0}, secondary{0, 1, 0}, connectedAnchor{0.0f};
  bool autoConfigure = true, enableCollision = false;
  int motion[6] = {0, 0, 0, 0, 0, 0};
  float linearLimit = 0, lowX = 0, highX = 0, limitY = 0, limitZ = 0;
  bool useLimits = false, useMotor = false;
  float motorVelocity = 0, motorForce = 0;
  bool freeSpin = false;
  bool operator==(const JointSettings& o) const;
};

struct JointRec {
  bool live = false;
  Ref<Joint> joint;
  std::uint32_t serial = 0;
  int bodyB = -1, bodyA = -1;  // own body, connected body (-1: world)
  int versionA = -1, versionB = -1;
  bool pending = true;
  bool framesKnown = false;
  btTransform pivotFrameA = btTransform::getIdentity(), pivotFrameB = btTransform::getIdentity();  // joint frames in the bodies' pivot frames (A: world when unconnected)
  std::unique_ptr<btTypedConstraint> constraint;
  DriveRows* drive = nullptr;
  int driveRows = 0;  // rows its drive uses when active
  int kind = 0;       // configurable, fixed or hinge
  JointSettings settings;
  bool loggedMissingBody = false;
};

struct PairState {
  std::uint64_t key = 0;  // (lower serial << 32) | higher serial
  int a = -1, b = -1;     // collider slots, a has the lower serial
  Ref<Collider> ca, cb;
  Ref<Rigidbody> ra, rb;  // their bodies when the pair began
  bool trigger = false;
  // Collision data of the latest step, from a's side.
  std::vector<ContactPoint> contacts;
  Vector3 impulse{0.0f};
  Vector3 relativeVelocity{0.0f};  // b's velocity minus a's
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Current() { return current_; }

  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Joint& joint);
  void Unregister(Joint& joint);
  void MarkJointStale(Joint& joint);

  /// The body behind a component, with every pending change applied; null when not simulated.
  btRigidBody* Ready(const Rigidbody& rb);
  BodyRec* Record(const Rigidbody& rb);
  Rigidbody* AttachedBody(const Collider& collider) const;
  const JointRec* Record(const Joint& joint) const;
  void TeleportFromTransform(const Rigidbody& rb);
  void SetMoveTarget(const Rigidbody& rb, const Vector3* position, const Quaternion* rotation);
  /// The joint's rest frame on the connected body and its frame on its own body, in world space.
  bool JointFrames(const Joint& joint, btTransform& restA, btTransform& frameB, btVector3& wA, btVector3& wB) const;
  btTransform PivotPose(const BodyRec& b) const { return b.body->getWorldTransform() * b.comInv; }

  void Step(float dt);
  void ShowInterpolatedPoses();
  void Shutdown();

  // Queries.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction query, RaycastHit* closest, std::vector<RaycastHit>* all);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction query, RaycastHit& hit);
  std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask,
                                       QueryTriggerInteraction query);
  /// Whether a query with these settings sees the object (objectOnly: before the child is known).
  bool QueryAccepts(const btCollisionObject* object, int childIndex, int layerMask, bool triggers, bool objectOnly,
                    int* colliderSlot) const;
  void FillHit(RaycastHit& hit, int colliderSlot) const;

  int bodyCount() const;
  int staticColliderCount() const;
  int constraintCount() const { return world_->getNumConstraints(); }
  long long stepCount() const { return steps_; }

  // Used by the Bullet callbacks.
  /// Whether two broadphase proxies may touch: layers, triggers, bodies. Reads
  /// only what was stored on the proxies when their objects joined the world.
  bool ShouldPair(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const;
  const ColliderRec* ColliderOf(const btCollisionObject* object, int childIndex) const;
  void OnLayerMatrixChanged() { layerMatrixChanged_ = true; }

 private:
  enum ObjectKind { kBodyObject = 1, kColliderObject = 2 };
  enum Event { kEnter = 0, kStay = 1, kExit = 2 };
  // Stored in a proxy's filter mask (the group holds the layer bits); the
  // owning body's slot is the object's third user index.
  enum PairFlags { kPairValid = 1, kPairTrigger = 2, kPairDynamic = 4, kPairHasBody = 8 };
  struct Hit {
    std::uint64_t key = 0;
    int a = -1, b = -1;
    bool trigger = false, awake = false;
    float distance = 0;
    int point = 0;
  };
  struct ContactPointData {
    std::uint64_t key = 0;
    Vector3 point{0.0f}, normal{0.0f};
    float separation = 0, impulse = 0;
  };
  /// What a body is made of: its shape, its centre-of-mass frame in the pivot
  /// frame and its inertia per unit mass.
  struct BodyShape {
    btCollisionShape* shape = nullptr;
    btTransform com = btTransform::getIdentity();
    btVector3 inertia{0, 0, 0};
  };

  template <class Rec>
  static int Allocate(std::vector<Rec>& recs, std::vector<int>& free);
  int FindOwner(const Collider& collider) const;
  void Flush();
  void ReassignOwners();
  void BuildCollider(int slot);
  void RemoveColliderObjects(int slot);
  /// Its Bullet objects go and its body forgets it (to be rebuilt); built again at the next flush.
  void DetachCollider(int slot);
  void RebuildBody(int slot);
  /// Keeps the body's built solids and places each in the body's pivot frame.
  void PlaceSolids(BodyRec& b, const Rigidbody& rb, const btTransform& pivotInv);
  BodyShape ComposeShape(BodyRec& b);
  BodyShape ComposeCompound(BodyRec& b);
  unsigned SolidLayerBits(const BodyRec& b) const;
  void RemoveBodyFromWorld(BodyRec& b);
  void AddBodyToWorld(int slot);
  void ApplySettings(int slot, bool force);
  void ApplyDamping(BodyRec& b, float dt);
  void BuildJoint(int slot);
  /// The joint's frames in its bodies' pivot frames, from their present poses.
  void PlaceJointFrames(JointRec& j, Joint& joint, const Rigidbody& own, const Rigidbody* connected,
                        const BodyRec& B, const BodyRec* A);
  void RemoveJointConstraint(JointRec& j);
  void JointsOfBodyStale(int bodySlot);
  void PollColliders();
  /// A collider whose shape or trigger flag changed: its Bullet objects and
  /// pairs go now, and the next flush builds it afresh.
  void Unbuild(int colliderSlot);
  void MoveToLayer(ColliderRec& c, int layer);
  /// Carries a moved collider's static object, or notes that a child
  /// collider moved relative to its body (which is then rebuilt).
  void FollowMove(ColliderRec& c, const Collider& collider);
  void PollBodies();
  void SyncJoints();
  void Teleport(BodyRec& b, const Vector3& position, const Quaternion& rotation);
  void AddColliderObject(ColliderRec& c);
  void WritePose(BodyRec& b, Transform& t, const Vector3& position, const Quaternion& rotation);
  void SortWriteOrder();
  bool WantsMessage(const PairState& pair, int event) const;
  void SyncTriggerFollowers();
  void WriteBack();
  void RecordChanges();
  void CollectContacts();
  /// This step's contact points from Bullet's manifolds, in pair-key order.
  void GatherHits();
  /// (index into the next pairs, or -(index + 1) into the exits; event), in key order.
  using PairEvents = std::vector<std::pair<int, int>>;
  /// Last step's pairs against this step's hits: what goes on, begins and ends.
  void MatchPairs(std::vector<PairState>& next, PairEvents& events, std::vector<PairState>& exits);
  PairState NewPair(const Hit& h) const;
  /// This step's points and velocities of a pair; `point` walks the sorted points.
  void FillPair(PairState& p, std::size_t& point) const;
  void DeliverEvents(PairEvents& events, std::vector<PairState>& exits);
  std::vector<PairState> RemovePairsOf(int colliderSlot);
  void DeliverExits(std::vector<PairState>& exits);
  void Deliver(const PairState& pair, int event);
  bool PairAlive(std::uint64_t key) const;
  int Depth(const Transform& t) const;
  btTransform ColliderWorld(const ColliderRec& c, const Collider& collider) const;

  static inline PhysicsWorld* current_ = nullptr;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<DynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<BodyRec> bodies_;
  std::vector<ColliderRec> colliders_;
  std::vector<JointRec> joints_;
  std::vector<int> freeBodies_, freeColliders_, freeJoints_;
  std::vector<int> writeOrder_;  // body slots, parents before children
  // The hierarchy the write order was last sorted for.
  bool writeOrderChanged_ = true;
  const Scene* sortedScene_ = nullptr;
  std::uint64_t sortedVersion_ = 0;
  std::uint32_t nextSerial_ = 1;
  bool structureDirty_ = false;
  bool ownersDirty_ = false;
  bool layerMatrixChanged_ = false;
  bool anyInterpolation_ = false;
  bool shuttingDown_ = false;
  bool writingBack_ = false;  // parents' simulated poses are what their transforms now hold
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  float lastStep_ = 0.0f;
  long long steps_ = 0;

  std::vector<PairState> pairs_;  // sorted by key
  std::vector<PairState> sparePairs_;
  const unsigned* layerMatrix_ = nullptr;
  std::vector<Hit> hits_;          // scratch of CollectContacts
  std::vector<ContactPointData> points_;
};

}  // namespace engine
