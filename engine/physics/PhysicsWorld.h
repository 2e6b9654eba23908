// The physics world of one scene: a Bullet dynamics world and the records that tie its objects to
// the scene's Rigidbody and Collider components. PhysicsSystem steps it at every fixed step; game
// code never sees it (tests and benchmarks read its figures).
//
//   Records        what the world keeps per body and per collider
//   PhysicsWorld   adding and removing components, the step, trigger reports, queries
//
// How scene objects map onto Bullet:
//   - a Rigidbody is one btRigidBody whose shape is its solid colliders (the shape itself for a
//     single centred collider on the body's object, a compound shape otherwise);
//   - a trigger collider on a body is a collision object of its own that rides with the body;
//   - a collider without a body is a static collision object, moved when its transform moves.
// Every collision object takes the layer of the object it stands for (a body's shape: the body's
// object); the scene's layer matrix filters pairs in the broadphase, so contacts and trigger
// reports alike. Structural changes (new bodies, new or changed colliders, kinematic switches)
// wait in a list that is applied before the next step or query.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class PhysicsWorld;

// =============================================================================================
// Records
// =============================================================================================

// What btCollisionObject::getUserIndex() says the user pointer is.
enum PhysicsObjectKind : int { kPhysicsNone = 0, kPhysicsBodyObject = 1, kPhysicsColliderObject = 2 };

struct PhysicsBody;

struct PhysicsCollider {
    PhysicsWorld* world = nullptr;
    Collider* collider = nullptr;
    PhysicsBody* body = nullptr;  // the body it moves with, or null: static scenery
    uint32_t serial = 0;          // order of arrival: sorts trigger reports
    bool trigger = false;
    std::shared_ptr<btCollisionShape> shape;  // shared by colliders of the same size (ShareShape)
    // Statics and triggers have a collision object of their own; a body's solid parts do not.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    int layer = 0;
    btTransform local = btTransform::getIdentity();  // in the body's frame (parts of a body)
    int part = -1;                                   // index in the body's shape (solid parts)
    // Statics: the transform pose last seen, to notice game code moving them.
    Vector3 lastPosition, lastScale;
    Quaternion lastRotation;
    bool dirty = false;  // waits in the world's list of statics to rebuild
    size_t index = 0;    // in the world's static list
};

struct PhysicsBody {
    PhysicsWorld* world = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* object = nullptr;  // the body's object and its transform, looked at every step
    Transform* transform = nullptr;
    std::unique_ptr<btRigidBody> bt;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<PhysicsCollider*> colliders;  // solid parts and riding triggers
    std::vector<PhysicsCollider*> solids;     // by part index
    bool hasTriggers = false;
    bool inWorld = false;
    bool kinematicInWorld = false;
    bool activeBeforeStep = false;
    bool dirty = false;  // waits in the world's list of bodies to rebuild
    int layer = 0;
    Vector3 lastPosition, lastScale;  // the transform pose last written or seen
    Quaternion lastRotation;
    size_t index = 0;  // in the world's body list
};

// =============================================================================================
// PhysicsWorld
// =============================================================================================

class PhysicsWorld : public SceneExtension {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // What the engine sets in Bullet beyond its defaults (closed-form capsule-box and capsule-
    // capsule tests, rolling friction only against what does not move, solver passes, no swept
    // boxes, no gyroscopic term), all through Bullet's public settings and registries, for a bare
    // Bullet world that is to behave like the engine's (benchmarks).
    static void TuneBullet(btCollisionDispatcher& dispatcher, btDiscreteDynamicsWorld& world);
    static void TuneBody(btRigidBody& body);  // likewise for every body
    // Bullet's pools for contact manifolds and pair algorithms, sized for a level's start: Bullet
    // makes 4,096 of each up front (4.4 MB a world, a third of the memory a level's start touches);
    // past the pool, Bullet takes more from the heap as it needs them.
    static btDefaultCollisionConstructionInfo CollisionPools();

    // The world of the scene the object is in; null for stored templates.
    static PhysicsWorld* For(const GameObject* object);

    Scene& scene() { return scene_; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }

    // --- Components coming and going (from their OnEnable / OnDisable) ---
    void AddBody(Rigidbody& rb);
    // `rehome` false when the objects are being torn down: the colliders left behind are not
    // looked at until the next flush (by which time they are gone too).
    void RemoveBody(Rigidbody& rb, bool rehome = true);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);  // shape or trigger setting
    void BodyChanged(PhysicsBody& b);   // kinematic switch: rebuilt before the next step
    void ApplyBodySettings(PhysicsBody& b);  // mass, drag, gravity, frozen axes, in place

    // --- The step: pending changes, transforms moved by game code, Bullet's step, poses written
    //     back, trigger overlaps compared with the last step's ---
    void Step(float dt);
    // Calls OnTriggerEnter / OnTriggerExit for what the last Step found. Callbacks may destroy
    // objects, remove components and create bodies.
    void DispatchTriggers();
    // Applies pending structural changes now (queries call it).
    void Flush();

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers, RaycastHit& hit);

    // Lets go of every component and empties the world. With `migrate`, components whose objects
    // have moved to another scene (kept across loads) come back in that scene's world.
    void Clear(bool migrate);

    // What the last steps cost, for benchmarks: milliseconds in Bullet's step and in the engine's
    // own work around it (sync, write-back, trigger comparison).
    struct Stats {
        double bulletMs = 0, engineMs = 0;
        int steps = 0;
        int awakeBodies = 0;  // at the end of the last step
    };
    const Stats& stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }
    size_t bodyCount() const { return bodies_.size(); }
    size_t triggerOverlapCount() const { return overlaps_.size(); }

private:
    struct Overlap {
        uint64_t key;  // lower serial in the high half
        Ref<Collider> a, b;
    };
    struct TriggerEvent {
        bool enter;
        Ref<Collider> a, b;
    };
    class PairFilter;
    friend class PairFilter;
    class TriggerPairs;
    friend class TriggerPairs;

    PhysicsBody* FindBodyFor(const Collider& c, const PhysicsBody* excluding) const;
    void Attach(PhysicsCollider& pc, PhysicsBody* body);
    void Detach(PhysicsCollider& pc);
    void RemoveObject(PhysicsCollider& pc);
    void MarkDirty(PhysicsBody& b);
    void MarkDirty(PhysicsCollider& pc);
    void RebuildBody(PhysicsBody& b);
    void RebuildStatic(PhysicsCollider& pc);
    void AddObject(PhysicsCollider& pc, int flags);
    void ReAddBody(PhysicsBody& b);
    void WakeStatic(PhysicsCollider& pc);
    void SettleStatics();
    void PlaceRidingTriggers(PhysicsBody& b);
    void SyncIn(float dt);
    void WriteBack();
    void CompareOverlaps();
    void ForgetOverlaps(uint32_t serial);
    void RefreshDamping(PhysicsBody& b);
    int LayerOf(const btCollisionObject* o) const;
    bool IsTriggerObject(const btCollisionObject* o) const;
    PhysicsCollider* ColliderAt(const btCollisionObject* o, int part) const;
    bool PairWanted(const btCollisionObject* a, const btCollisionObject* b) const;

    Scene& scene_;
    // Declared first so that they outlive the Bullet world that points at them.
    std::unique_ptr<PairFilter> filter_;
    std::unique_ptr<TriggerPairs> triggerPairs_;
    std::unique_ptr<btEmptyShape> emptyShape_;
    // Capsules and boxes of equal size share one Bullet shape, as a hand-built Bullet world would:
    // a thousand logs read one shape instead of a thousand scattered through memory.
    struct ShapeKey {
        int type;
        float v[5];
        bool operator==(const ShapeKey& o) const;
    };
    struct ShapeKeyHash {
        size_t operator()(const ShapeKey& k) const;
    };
    std::unordered_map<ShapeKey, std::weak_ptr<btCollisionShape>, ShapeKeyHash> shapes_;
    size_t shapesSwept_ = 0;  // entries left after the last sweep of shapes no longer used
    std::shared_ptr<btCollisionShape> ShareShape(btCollisionShape* made);
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<PhysicsBody*> bodies_;
    std::vector<PhysicsCollider*> statics_;
    std::vector<PhysicsBody*> dirtyBodies_;
    std::vector<PhysicsCollider*> dirtyStatics_;
    std::vector<PhysicsCollider*> movedStatics_;
    std::vector<Overlap> overlaps_;  // sorted by key
    std::vector<Overlap> scratch_;
    btManifoldArray manifolds_;
    std::vector<TriggerEvent> events_;
    std::array<uint32_t, 32> matrix_;
    Vector3 gravity_;
    float dt_ = 0.02f;
    uint32_t nextSerial_ = 1;
    bool cleared_ = false;
    Stats stats_;
};
