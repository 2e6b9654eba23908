// The physics world of one scene.
//
//   Helpers          conversions between engine and Bullet maths
//   Pair filter      which pairs of collision objects Bullet looks at
//   Life             the world, its components coming and going, clearing
//   Rebuilding       turning components into Bullet objects
//   Step             sync in, Bullet's step, write-back, trigger overlaps
//   Trigger reports  calling the components
//   Queries          ray casts
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleBoxCollision.h"
#include "engine/physics/CapsuleCapsuleCollision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

namespace {
// Logs slide a little and do not bounce.
constexpr float kFriction = 0.6f;
constexpr float kRestitution = 0.0f;
// A touch of rolling friction on bodies: without it Bullet's capsule-on-box contacts feed a
// resting log a little spin every step, and a log under steady extra weight rolls faster and
// faster instead of coming to rest.
constexpr float kRollingFriction = 0.01f;
constexpr int kSolverIterations = 3;
// The solver stops before its last pass once a pass changes the impulses by less than this (the
// sum of their squares), as it does where little is touching.
constexpr float kSolverResidual = 1e-4f;
// How near two surfaces must come for a contact point, as a share of each shape's size (Bullet's
// factor, 0.02 by default; a point is kept while the gap stays under it), and what bounding boxes
// are padded by. At a quarter of Bullet's, logs sliding past each other in a pile make fewer
// pairs and fewer points a step before they touch, and piles still stand.
constexpr float kContactBreaking = 0.005f;
constexpr int kManifoldPool = 1024;  // contact manifolds and pair algorithms made up front

// Rolling friction only where a body rests on something that does not move: there it stops the
// creeping spin of capsule-on-box contacts. Between two moving bodies it adds three solver rows
// per touching pair and holds nothing back that friction does not already (a log on a log rolls the
// one below), so a level's physics step costs 13 to 20 % less without it.
btScalar CombinedRollingFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (!a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject()) return 0;
    return btManifoldResult::calculateCombinedRollingFriction(a, b);
}

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }
// Exact comparisons: a pose we wrote reads back bit for bit, so any difference is a move by game
// code, however small.
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The world pose of a collider's shape: its object's pose, moved by the scaled centre.
btTransform ShapePose(const Collider& c) {
    Transform* t = c.transform();
    Quaternion q = t->rotation();
    return Pose(t->position() + q * Vector3::Scale(c.shapeCenter(), t->lossyScale()), q);
}

int GroupOf(int layer) { return static_cast<int>(1u << (layer & 31)); }

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Pair filter
// ---------------------------------------------------------------------------------------------

// Bullet asks this once, when two objects' bounding boxes start to overlap. Layer changes and
// kinematic switches re-add the object, so the answer is asked again.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Two bodies, the pairs a pile is made of, from what the broadphase and Bullet's objects
        // hold (the layers as group and mask bits, the kinematic flag), without going out to the
        // engine's records: the same answer as PairWanted gives.
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->getUserIndex() == kPhysicsBodyObject && b->getUserIndex() == kPhysicsBodyObject)
            return (p0->m_collisionFilterMask & p1->m_collisionFilterGroup) != 0 && !(a->isKinematicObject() && b->isKinematicObject());
        return world_.PairWanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

private:
    const PhysicsWorld& world_;
};

// Bullet tells this of every pair of objects whose boxes start or stop overlapping; it keeps those
// with a trigger volume in them, so comparing overlaps after a step looks at those pairs only and
// not at every contact in a pile of logs.
class PhysicsWorld::TriggerPairs : public btOverlappingPairCallback {
public:
    explicit TriggerPairs(const PhysicsWorld& w) : world_(w) {}
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        // A trigger volume is always in Bullet without contact response: a pair of two others
        // (every pair of a pile) is turned away without looking at the engine's records.
        if (!(Object(p0)->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
            !(Object(p1)->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return nullptr;
        if (world_.IsTriggerObject(Object(p0)) || world_.IsTriggerObject(Object(p1))) pairs[Key(p0, p1)] = {p0, p1};
        return nullptr;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
        if (!pairs.empty()) pairs.erase(Key(p0, p1));
        return nullptr;
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) override {
        std::erase_if(pairs, [&](const auto& e) { return e.second.first == p || e.second.second == p; });
    }
    std::unordered_map<uint64_t, std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> pairs;

private:
    static const btCollisionObject* Object(btBroadphaseProxy* p) { return static_cast<const btCollisionObject*>(p->m_clientObject); }
    static uint64_t Key(btBroadphaseProxy* a, btBroadphaseProxy* b) {
        uint32_t x = static_cast<uint32_t>(a->m_uniqueId), y = static_cast<uint32_t>(b->m_uniqueId);
        if (x > y) std::swap(x, y);
        return (uint64_t{x} << 32) | y;
    }
    const PhysicsWorld& world_;
};

namespace {
struct Described {
    const PhysicsBody* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    int layer = 0;
    bool known = false;
};
Described Describe(const btCollisionObject* o) {
    Described d;
    if (!o) return d;
    if (o->getUserIndex() == kPhysicsBodyObject) {
        auto* b = static_cast<const PhysicsBody*>(o->getUserPointer());
        d = {b, false, !b->kinematicInWorld, b->layer, true};
    } else if (o->getUserIndex() == kPhysicsColliderObject) {
        auto* pc = static_cast<const PhysicsCollider*>(o->getUserPointer());
        d = {pc->body, pc->trigger, pc->body && !pc->body->kinematicInWorld, pc->layer, true};
    }
    return d;
}
}  // namespace

bool PhysicsWorld::PairWanted(const btCollisionObject* a, const btCollisionObject* b) const {
    Described da = Describe(a), db = Describe(b);
    if (!da.known || !db.known) return false;
    if (!((matrix_[da.layer & 31] >> (db.layer & 31)) & 1u)) return false;
    if (!da.body && !db.body) return false;  // scenery never meets scenery, not even a trigger
    if (da.body == db.body) return false;    // the parts of one body
    // Two things that cannot move by contact need no contact, only a trigger report.
    if (!da.dynamic && !db.dynamic && !da.trigger && !db.trigger) return false;
    return true;
}

int PhysicsWorld::LayerOf(const btCollisionObject* o) const { return Describe(o).layer; }

bool PhysicsWorld::IsTriggerObject(const btCollisionObject* o) const { return Describe(o).trigger; }

PhysicsCollider* PhysicsWorld::ColliderAt(const btCollisionObject* o, int part) const {
    if (o->getUserIndex() == kPhysicsColliderObject) return static_cast<PhysicsCollider*>(o->getUserPointer());
    if (o->getUserIndex() != kPhysicsBodyObject) return nullptr;
    auto* b = static_cast<PhysicsBody*>(o->getUserPointer());
    if (b->compound) return part >= 0 && part < static_cast<int>(b->solids.size()) ? b->solids[part] : nullptr;
    return b->solids.empty() ? nullptr : b->solids.front();
}

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    filter_ = std::make_unique<PairFilter>(*this);
    triggerPairs_ = std::make_unique<TriggerPairs>(*this);
    emptyShape_ = std::make_unique<btEmptyShape>();
    config_ = std::make_unique<btDefaultCollisionConfiguration>(CollisionPools());
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    TuneBullet(*dispatcher_, *world_);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->getPairCache()->setInternalGhostPairCallback(triggerPairs_.get());
    gravity_ = scene.settings.gravity;
    world_->setGravity(ToBt(gravity_));
    matrix_ = scene.settings.collides;
    dt_ = Time::fixedDeltaTime();
}

PhysicsWorld::~PhysicsWorld() { Clear(false); }

void PhysicsWorld::TuneBullet(btCollisionDispatcher& dispatcher, btDiscreteDynamicsWorld& world) {
    // Closed forms for log on track and log on log, each pair with a manifold only while touching.
    RegisterCapsuleBoxCollision(dispatcher);
    RegisterCapsuleCapsuleCollision(dispatcher);
    gCalculateCombinedRollingFrictionCallback = CombinedRollingFriction;  // the same for every world
    // Three passes over the contacts instead of Bullet's ten: piles of a few dozen logs still
    // stand and press as before (split impulses take out the overlap apart from the velocities),
    // and Level01's physics step costs about a tenth less than at five.
    world.getSolverInfo().m_numIterations = kSolverIterations;
    world.getSolverInfo().m_leastSquaresResidualThreshold = kSolverResidual;
    gContactBreakingThreshold = kContactBreaking;  // Bullet's, the same for every world
    // Contacts are found at the poses the step starts from, so boxes swept over the coming move
    // only make the broadphase pair bodies early.
    world.getDispatchInfo().m_useContinuous = false;
}

btDefaultCollisionConstructionInfo PhysicsWorld::CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kManifoldPool;
    return info;
}

void PhysicsWorld::TuneBody(btRigidBody& body) {
    // No gyroscopic term: it costs every body a 3x3 solve a step, and a log, which the scenes let
    // turn about its own axis only, spins about a principal axis, where the term is nought anyway.
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
}

PhysicsWorld* PhysicsWorld::For(const GameObject* object) {
    if (!object) return nullptr;
    Scene* s = object->scene();
    if (!s || !s->isLive()) return nullptr;
    PhysicsWorld& w = s->Extension<PhysicsWorld>();
    return w.cleared_ ? nullptr : &w;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (cleared_ || rb.body_) return;
    auto* b = new PhysicsBody;
    b->world = this;
    b->rigidbody = &rb;
    b->object = rb.gameObject();
    b->transform = rb.transform();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, emptyShape_.get(), btVector3(1, 1, 1) * rb.mass_);
    info.m_friction = kFriction;
    info.m_restitution = kRestitution;
    info.m_rollingFriction = kRollingFriction;
    b->bt = std::make_unique<btRigidBody>(info);
    b->bt->setUserIndex(kPhysicsBodyObject);
    b->bt->setUserPointer(b);
    TuneBody(*b->bt);
    b->bt->setLinearVelocity(ToBt(rb.velocity_));
    b->bt->setAngularVelocity(ToBt(rb.angularVelocity_));
    rb.body_ = b;
    b->index = bodies_.size();
    bodies_.push_back(b);

    // Colliders already in the world below this object now move with it, down to the next body.
    std::vector<Transform*> stack{rb.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* g = t->gameObject();
        if (t != rb.transform())
            if (auto* other = g->GetComponent<Rigidbody>(); other && other->body_) continue;
        for (auto& comp : g->components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_ && c->record_->world == this) {
                Detach(*c->record_);
                Attach(*c->record_, b);
            }
        for (Transform* ch : t->children()) stack.push_back(ch);
    }
    MarkDirty(*b);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb, bool rehome) {
    PhysicsBody* b = rb.body_;
    if (!b) return;
    rb.velocity_ = FromBt(b->bt->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->bt->getAngularVelocity());
    if (b->inWorld) world_->removeRigidBody(b->bt.get());
    std::vector<PhysicsCollider*> left = std::move(b->colliders);
    for (PhysicsCollider* pc : left) {
        RemoveObject(*pc);
        pc->body = nullptr;
        pc->part = -1;
    }
    bodies_[b->index] = bodies_.back();
    bodies_[b->index]->index = b->index;
    bodies_.pop_back();
    std::erase(dirtyBodies_, b);
    rb.body_ = nullptr;
    // What stays behind moves with an ancestor's body, or becomes scenery where it is.
    for (PhysicsCollider* pc : left) Attach(*pc, rehome ? FindBodyFor(*pc->collider, b) : nullptr);
    delete b;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (cleared_ || c.record_) return;
    auto* pc = new PhysicsCollider;
    pc->world = this;
    pc->collider = &c;
    pc->serial = nextSerial_++;
    pc->trigger = c.isTrigger();
    c.record_ = pc;
    Attach(*pc, FindBodyFor(c, nullptr));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    PhysicsCollider* pc = c.record_;
    if (!pc) return;
    Detach(*pc);
    ForgetOverlaps(pc->serial);
    c.record_ = nullptr;
    delete pc;
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    PhysicsCollider* pc = c.record_;
    if (!pc) return;
    if (pc->trigger != c.isTrigger()) {
        // A volume that becomes solid (or the reverse) starts afresh, without reports.
        ForgetOverlaps(pc->serial);
        pc->trigger = c.isTrigger();
    }
    if (pc->body) MarkDirty(*pc->body);
    else MarkDirty(*pc);
}

void PhysicsWorld::BodyChanged(PhysicsBody& b) { MarkDirty(b); }

PhysicsBody* PhysicsWorld::FindBodyFor(const Collider& c, const PhysicsBody* excluding) const {
    for (Transform* t = c.transform(); t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->body_ && rb->body_ != excluding && rb->body_->world == this) return rb->body_;
    return nullptr;
}

void PhysicsWorld::Attach(PhysicsCollider& pc, PhysicsBody* body) {
    pc.body = body;
    if (body) {
        body->colliders.push_back(&pc);
        MarkDirty(*body);
    } else {
        pc.index = statics_.size();
        statics_.push_back(&pc);
        MarkDirty(pc);
    }
}

void PhysicsWorld::Detach(PhysicsCollider& pc) {
    RemoveObject(pc);
    if (PhysicsBody* b = pc.body) {
        // The body's shape points at this collider's shape: take the body out of Bullet now and
        // rebuild it before the next step.
        if (b->inWorld) {
            world_->removeRigidBody(b->bt.get());
            b->inWorld = false;
        }
        b->bt->setCollisionShape(emptyShape_.get());
        b->compound.reset();
        b->solids.clear();
        std::erase(b->colliders, &pc);
        MarkDirty(*b);
        pc.body = nullptr;
        pc.part = -1;
    } else {
        statics_[pc.index] = statics_.back();
        statics_[pc.index]->index = pc.index;
        statics_.pop_back();
        if (pc.dirty) std::erase(dirtyStatics_, &pc);
        std::erase(movedStatics_, &pc);
        pc.dirty = false;
    }
}

void PhysicsWorld::RemoveObject(PhysicsCollider& pc) {
    if (pc.object && pc.inWorld) world_->removeCollisionObject(pc.object.get());
    pc.inWorld = false;
}

void PhysicsWorld::MarkDirty(PhysicsBody& b) {
    if (!b.dirty) dirtyBodies_.push_back(&b);
    b.dirty = true;
}

void PhysicsWorld::MarkDirty(PhysicsCollider& pc) {
    if (!pc.dirty) dirtyStatics_.push_back(&pc);
    pc.dirty = true;
}

void PhysicsWorld::Clear(bool migrate) {
    std::vector<Rigidbody*> movedBodies;
    std::vector<Collider*> movedColliders;
    auto elsewhere = [&](const Component* c) { return migrate && c->gameObject()->scene() != &scene_; };
    std::vector<PhysicsCollider*> colliders(statics_.begin(), statics_.end());
    for (PhysicsBody* b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->bt.get());
        if (elsewhere(b->rigidbody)) movedBodies.push_back(b->rigidbody);
        b->rigidbody->body_ = nullptr;
        colliders.insert(colliders.end(), b->colliders.begin(), b->colliders.end());
    }
    for (PhysicsCollider* pc : colliders) {
        RemoveObject(*pc);
        if (elsewhere(pc->collider)) movedColliders.push_back(pc->collider);
        pc->collider->record_ = nullptr;
    }
    for (PhysicsBody* b : bodies_) delete b;
    for (PhysicsCollider* pc : colliders) delete pc;
    bodies_.clear();
    statics_.clear();
    dirtyBodies_.clear();
    dirtyStatics_.clear();
    movedStatics_.clear();
    overlaps_.clear();
    events_.clear();
    cleared_ = true;
    for (Rigidbody* rb : movedBodies)
        if (PhysicsWorld* w = For(rb->gameObject())) w->AddBody(*rb);
    for (Collider* c : movedColliders)
        if (PhysicsWorld* w = For(c->gameObject())) w->AddCollider(*c);
}

// ---------------------------------------------------------------------------------------------
// Rebuilding
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Flush() {
    // Scenery first, as it would be in a scene that loads before anything falls on it.
    while (!dirtyBodies_.empty() || !dirtyStatics_.empty()) {
        std::vector<PhysicsCollider*> statics = std::move(dirtyStatics_);
        dirtyStatics_.clear();
        for (PhysicsCollider* pc : statics) {
            pc->dirty = false;
            RebuildStatic(*pc);
        }
        std::vector<PhysicsBody*> bodies = std::move(dirtyBodies_);
        dirtyBodies_.clear();
        for (PhysicsBody* b : bodies) {
            b->dirty = false;
            RebuildBody(*b);
        }
    }
}

void PhysicsWorld::RefreshDamping(PhysicsBody& b) {
    // Drag takes drag * dt off the velocity each step, as the scene's authors expect; Bullet's
    // damping is a fraction lost per second, so convert at the world's step.
    auto perSecond = [&](float drag) {
        float kept = 1.0f - drag * dt_;
        if (kept <= 0.0f) return 1.0f;
        return std::clamp(1.0f - std::pow(kept, 1.0f / dt_), 0.0f, 1.0f);
    };
    b.bt->setDamping(perSecond(b.rigidbody->drag_), perSecond(b.rigidbody->angularDrag_));
}

bool PhysicsWorld::ShapeKey::operator==(const ShapeKey& o) const {
    return type == o.type && std::equal(std::begin(v), std::end(v), std::begin(o.v));
}

size_t PhysicsWorld::ShapeKeyHash::operator()(const ShapeKey& k) const {
    size_t h = std::hash<int>()(k.type);
    for (float f : k.v) h = h * 1000003u ^ std::hash<float>()(f);
    return h;
}

std::shared_ptr<btCollisionShape> PhysicsWorld::ShareShape(btCollisionShape* made) {
    ShapeKey key{made->getShapeType(), {0, 0, 0, 0, 0}};
    if (key.type == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* c = static_cast<const btCapsuleShape*>(made);
        key.v[0] = static_cast<float>(c->getUpAxis());
        key.v[1] = c->getRadius();
        key.v[2] = c->getHalfHeight();
        key.v[3] = c->getMargin();
    } else if (key.type == BOX_SHAPE_PROXYTYPE) {
        const auto* b = static_cast<const btBoxShape*>(made);
        const btVector3& e = b->getHalfExtentsWithoutMargin();
        key.v[0] = e.x();
        key.v[1] = e.y();
        key.v[2] = e.z();
        key.v[3] = b->getMargin();
    } else {
        return std::shared_ptr<btCollisionShape>(made);
    }
    // A log that shrinks or grows is rebuilt at a new size every frame, each size a new entry:
    // the ones no collider uses any more go once the list has doubled since the last sweep.
    if (shapes_.size() >= 2 * shapesSwept_ + 64) {
        std::erase_if(shapes_, [](const auto& entry) { return entry.second.expired(); });
        shapesSwept_ = shapes_.size();
    }
    std::weak_ptr<btCollisionShape>& slot = shapes_[key];
    if (std::shared_ptr<btCollisionShape> shared = slot.lock()) {
        delete made;
        return shared;
    }
    std::shared_ptr<btCollisionShape> shape(made);
    slot = shape;
    return shape;
}

void PhysicsWorld::ApplyBodySettings(PhysicsBody& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& bt = *b.bt;
    RefreshDamping(b);
    unsigned f = rb.constraints_;
    bt.setLinearFactor(btVector3(f & kFreezePositionX ? 0 : 1, f & kFreezePositionY ? 0 : 1, f & kFreezePositionZ ? 0 : 1));
    bt.setAngularFactor(btVector3(f & kFreezeRotationX ? 0 : 1, f & kFreezeRotationY ? 0 : 1, f & kFreezeRotationZ ? 0 : 1));
    if (!b.kinematicInWorld) {
        btVector3 inertia(1, 1, 1);
        inertia *= rb.mass_;  // a body without solid colliders turns like a unit sphere of its mass
        if (bt.getCollisionShape() != emptyShape_.get()) bt.getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
        bt.setMassProps(rb.mass_, inertia);
        bt.updateInertiaTensor();
    }
    // After the mass: Bullet keeps gravity as a force.
    if (rb.useGravity_) {
        bt.setFlags(bt.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        bt.setGravity(ToBt(gravity_));
    } else {
        bt.setFlags(bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bt.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::RebuildBody(PhysicsBody& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& bt = *b.bt;
    Transform* t = rb.transform();
    if (b.inWorld) world_->removeRigidBody(&bt);
    b.inWorld = false;
    for (PhysicsCollider* pc : b.colliders) RemoveObject(*pc);
    bt.setCollisionShape(emptyShape_.get());
    b.compound.reset();
    b.solids.clear();
    b.hasTriggers = false;

    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    const btTransform bodyPose = Pose(p, q);
    const btTransform toBody = bodyPose.inverse();
    bool centred = true;
    for (PhysicsCollider* pc : b.colliders) {
        Collider& c = *pc->collider;
        Transform* ct = c.transform();
        pc->shape = ShareShape(c.CreateShape(Abs(ct->lossyScale())));
        pc->layer = c.gameObject()->layer();
        if (ct == t) pc->local = btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(c.shapeCenter(), ct->lossyScale())));
        else pc->local = toBody * ShapePose(c);
        if (pc->trigger) {
            b.hasTriggers = true;
            continue;
        }
        pc->part = static_cast<int>(b.solids.size());
        b.solids.push_back(pc);
        if (!(pc->local.getOrigin().isZero() && pc->local.getRotation() == btQuaternion::getIdentity())) centred = false;
    }
    if (b.solids.size() == 1 && centred) {
        bt.setCollisionShape(b.solids.front()->shape.get());
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (PhysicsCollider* pc : b.solids) b.compound->addChildShape(pc->local, pc->shape.get());
        bt.setCollisionShape(b.compound.get());
    }

    const bool kinematic = rb.isKinematic_;
    if (kinematic != b.kinematicInWorld) {
        // A switch either way starts from rest; a kinematic body's velocity comes from its moves.
        bt.setLinearVelocity(btVector3(0, 0, 0));
        bt.setAngularVelocity(btVector3(0, 0, 0));
    }
    b.kinematicInWorld = kinematic;
    if (kinematic) {
        bt.setMassProps(0, btVector3(0, 0, 0));
        bt.setCollisionFlags((bt.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        bt.setCollisionFlags(bt.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    // The pose first: the inertia in world axes is computed from it.
    bt.setWorldTransform(bodyPose);
    bt.setInterpolationWorldTransform(bodyPose);
    ApplyBodySettings(b);
    b.lastPosition = p;
    b.lastRotation = q;
    b.lastScale = t->lossyScale();
    b.layer = rb.gameObject()->layer();
    world_->addRigidBody(&bt, GroupOf(b.layer), static_cast<int>(matrix_[b.layer]));
    b.inWorld = true;
    if (kinematic) bt.forceActivationState(DISABLE_DEACTIVATION);
    else bt.activate(true);
    PlaceRidingTriggers(b);
}

void PhysicsWorld::PlaceRidingTriggers(PhysicsBody& b) {
    if (!b.hasTriggers) return;
    const btTransform& bodyPose = b.bt->getWorldTransform();
    // A trigger sleeps with its body, so a resting body's volume costs nothing either.
    const int state = b.bt->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    for (PhysicsCollider* pc : b.colliders) {
        if (!pc->trigger) continue;
        int layer = pc->collider->gameObject()->layer();
        if (pc->inWorld && layer != pc->layer) RemoveObject(*pc);
        pc->layer = layer;
        if (!pc->object) {
            pc->object = std::make_unique<btCollisionObject>();
            pc->object->setUserIndex(kPhysicsColliderObject);
            pc->object->setUserPointer(pc);
        }
        pc->object->setWorldTransform(bodyPose * pc->local);
        if (!pc->inWorld)
            AddObject(*pc, btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        pc->object->forceActivationState(state);
    }
}

void PhysicsWorld::AddObject(PhysicsCollider& pc, int flags) {
    pc.object->setCollisionShape(pc.shape.get());
    pc.object->setCollisionFlags(flags);
    pc.object->setFriction(kFriction);
    pc.object->setRestitution(kRestitution);
    world_->addCollisionObject(pc.object.get(), GroupOf(pc.layer), static_cast<int>(matrix_[pc.layer & 31]));
    pc.inWorld = true;
}

void PhysicsWorld::RebuildStatic(PhysicsCollider& pc) {
    Collider& c = *pc.collider;
    Transform* t = c.transform();
    RemoveObject(pc);
    pc.lastScale = t->lossyScale();
    pc.lastPosition = t->position();
    pc.lastRotation = t->rotation();
    pc.layer = c.gameObject()->layer();
    pc.shape = ShareShape(c.CreateShape(Abs(pc.lastScale)));
    if (!pc.object) {
        pc.object = std::make_unique<btCollisionObject>();
        pc.object->setUserIndex(kPhysicsColliderObject);
        pc.object->setUserPointer(&pc);
    }
    pc.object->setWorldTransform(ShapePose(c));
    AddObject(pc, btCollisionObject::CF_STATIC_OBJECT | (pc.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    WakeStatic(pc);
}

// Scenery normally sleeps, so Bullet never compares it with resting bodies. For the step after it
// appears or moves it acts as a kinematic object instead: it meets resting bodies (trigger reports
// see them) and wakes those it pushes.
void PhysicsWorld::WakeStatic(PhysicsCollider& pc) {
    btCollisionObject& o = *pc.object;
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(ACTIVE_TAG);
    if (std::find(movedStatics_.begin(), movedStatics_.end(), &pc) == movedStatics_.end()) movedStatics_.push_back(&pc);
}

void PhysicsWorld::SettleStatics() {
    for (PhysicsCollider* pc : movedStatics_) {
        btCollisionObject& o = *pc->object;
        o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) | btCollisionObject::CF_STATIC_OBJECT);
        o.forceActivationState(ISLAND_SLEEPING);
    }
    movedStatics_.clear();
}

void PhysicsWorld::ReAddBody(PhysicsBody& b) {
    if (b.inWorld) world_->removeRigidBody(b.bt.get());
    b.layer = b.rigidbody->gameObject()->layer();
    world_->addRigidBody(b.bt.get(), GroupOf(b.layer), static_cast<int>(matrix_[b.layer]));
    b.inWorld = true;
    if (b.kinematicInWorld) b.bt->forceActivationState(DISABLE_DEACTIVATION);
    else b.bt->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Step
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (cleared_) return;
    auto t0 = std::chrono::steady_clock::now();
    SyncIn(dt);
    auto t1 = std::chrono::steady_clock::now();
    // One step of exactly dt: the engine's fixed step is the only clock physics follows.
    world_->stepSimulation(dt, 0, dt);
    auto t2 = std::chrono::steady_clock::now();
    WriteBack();
    CompareOverlaps();
    SettleStatics();
    auto t3 = std::chrono::steady_clock::now();
    stats_.bulletMs += Ms(t2 - t1);
    stats_.engineMs += Ms(t1 - t0) + Ms(t3 - t2);
    ++stats_.steps;
}

void PhysicsWorld::SyncIn(float dt) {
    if (dt != dt_) {
        dt_ = dt;
        for (PhysicsBody* b : bodies_) RefreshDamping(*b);
    }
    if (!Same(scene_.settings.gravity, gravity_)) {
        gravity_ = scene_.settings.gravity;
        world_->setGravity(ToBt(gravity_));
        for (PhysicsBody* b : bodies_)  // Bullet would skip the sleeping ones
            if (b->rigidbody->useGravity_) b->bt->setGravity(ToBt(gravity_));
    }
    if (scene_.settings.collides != matrix_) {
        matrix_ = scene_.settings.collides;
        for (PhysicsBody* b : bodies_) MarkDirty(*b);
        for (PhysicsCollider* pc : statics_) MarkDirty(*pc);
    }
    Flush();

    // Game code may have moved transforms, changed layers or scaled objects since the last step.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        PhysicsBody& b = *bodies_[i];
        GameObject* g = b.object;
        Transform* t = b.transform;
        if (!Same(t->lossyScale(), b.lastScale)) {
            RebuildBody(b);
        } else {
            if (g->layer() != b.layer) ReAddBody(b);
            Vector3 p = t->position();
            Quaternion q = t->rotation();
            if (!Same(p, b.lastPosition) || !Same(q, b.lastRotation)) {
                btTransform pose = Pose(p, q);
                b.bt->setWorldTransform(pose);
                // A kinematic body keeps its previous pose to move from, so Bullet gives it the
                // velocity of the move and it pushes what it meets; a moving body is teleported.
                if (!b.kinematicInWorld) {
                    b.bt->setInterpolationWorldTransform(pose);
                    b.bt->activate(true);
                }
                b.lastPosition = p;
                b.lastRotation = q;
            }
        }
        if (b.hasTriggers) PlaceRidingTriggers(b);
        b.activeBeforeStep = b.bt->isActive();
    }
    for (size_t i = 0; i < statics_.size(); ++i) {
        PhysicsCollider& pc = *statics_[i];
        Collider& c = *pc.collider;
        Transform* t = c.transform();
        if (!Same(t->lossyScale(), pc.lastScale)) {
            RebuildStatic(pc);
            continue;
        }
        int layer = c.gameObject()->layer();
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        bool moved = !Same(p, pc.lastPosition) || !Same(q, pc.lastRotation);
        if (layer != pc.layer) {
            RemoveObject(pc);
            pc.layer = layer;
            AddObject(pc, pc.object->getCollisionFlags());
            moved = true;
        }
        if (moved) {
            pc.lastPosition = p;
            pc.lastRotation = q;
            pc.object->setWorldTransform(ShapePose(c));
            world_->updateSingleAabb(pc.object.get());
            WakeStatic(pc);
        }
    }
}

void PhysicsWorld::WriteBack() {
    int awake = 0;
    for (PhysicsBody* b : bodies_) {
        if (!b->inWorld || b->kinematicInWorld) continue;
        const bool active = b->bt->isActive();
        // A body that fell asleep during this step still moved in it.
        if (!active && !b->activeBeforeStep) continue;
        awake += active;
        const btTransform& w = b->bt->getWorldTransform();
        Transform* t = b->transform;
        t->SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
        b->lastPosition = t->position();
        b->lastRotation = t->rotation();
    }
    stats_.awakeBodies = awake;
}

void PhysicsWorld::CompareOverlaps() {
    std::vector<Overlap>& now = scratch_;
    now.clear();
    btOverlappingPairCache* cache = world_->getPairCache();
    for (const auto& [key, proxies] : triggerPairs_->pairs) {
        btBroadphasePair* pair = cache->findPair(proxies.first, proxies.second);
        if (!pair || !pair->m_algorithm) continue;
        manifolds_.resize(0);
        pair->m_algorithm->getAllContactManifolds(manifolds_);
        for (int i = 0; i < manifolds_.size(); ++i) {
            const btPersistentManifold* m = manifolds_[i];
            const int points = m->getNumContacts();
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            // A compound body may touch the volume with several of its colliders: each point
            // says which.
            const bool compound =
                (o0->getUserIndex() == kPhysicsBodyObject && static_cast<const PhysicsBody*>(o0->getUserPointer())->compound) ||
                (o1->getUserIndex() == kPhysicsBodyObject && static_cast<const PhysicsBody*>(o1->getUserPointer())->compound);
            uint64_t lastKey = 0;
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                PhysicsCollider* a = ColliderAt(o0, pt.m_index0);
                PhysicsCollider* b = ColliderAt(o1, pt.m_index1);
                if (a && b) {
                    if (a->serial > b->serial) std::swap(a, b);
                    uint64_t overlap = (uint64_t{a->serial} << 32) | b->serial;
                    if (overlap != lastKey) now.push_back({overlap, a->collider, b->collider});
                    lastKey = overlap;
                }
                if (!compound) break;
            }
        }
    }
    std::sort(now.begin(), now.end(), [](const Overlap& x, const Overlap& y) { return x.key < y.key; });
    now.erase(std::unique(now.begin(), now.end(), [](const Overlap& x, const Overlap& y) { return x.key == y.key; }), now.end());

    // Exits first, then enters, each in order of the colliders' arrival.
    size_t i = 0, j = 0;
    std::vector<TriggerEvent> enters;
    while (i < overlaps_.size() || j < now.size()) {
        if (j == now.size() || (i < overlaps_.size() && overlaps_[i].key < now[j].key)) {
            events_.push_back({false, overlaps_[i].a, overlaps_[i].b});
            ++i;
        } else if (i == overlaps_.size() || now[j].key < overlaps_[i].key) {
            enters.push_back({true, now[j].a, now[j].b});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    events_.insert(events_.end(), enters.begin(), enters.end());
    overlaps_.swap(now);
}

void PhysicsWorld::ForgetOverlaps(uint32_t serial) {
    std::erase_if(overlaps_, [&](const Overlap& o) {
        return static_cast<uint32_t>(o.key >> 32) == serial || static_cast<uint32_t>(o.key) == serial;
    });
}

// ---------------------------------------------------------------------------------------------
// Trigger reports
// ---------------------------------------------------------------------------------------------

namespace {
// Still worth reporting: both colliders in the world and neither object on its way out.
bool Reportable(Collider* a, Collider* b) {
    return a && b && a->isActiveAndEnabled() && b->isActiveAndEnabled() && !a->IsDestroying() && !b->IsDestroying() &&
           !a->gameObject()->IsDestroying() && !b->gameObject()->IsDestroying();
}
}  // namespace

void PhysicsWorld::DispatchTriggers() {
    if (events_.empty()) return;
    std::vector<TriggerEvent> events = std::move(events_);
    events_.clear();
    std::vector<Ref<Component>> receivers;
    for (const TriggerEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.a : e.b).get();
            Collider* other = (side == 0 ? e.b : e.a).get();
            if (!Reportable(self, other)) break;
            // A snapshot: callbacks may add or remove components on this very object.
            receivers.clear();
            for (auto& comp : self->gameObject()->components())
                if (comp.get() != self->gameObject()->transform()) receivers.emplace_back(comp.get());
            for (const Ref<Component>& r : receivers) {
                Component* c = r.get();
                if (!c || c->IsDestroying()) continue;
                if (!Reportable(e.a.get(), e.b.get())) break;
                if (e.enter) c->OnTriggerEnter(other);
                else c->OnTriggerExit(other);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers, RaycastHit& hit) {
    if (cleared_) return false;
    Flush();
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return false;
    // Bullet needs an end point; 10 km is beyond any level.
    const float length = std::isfinite(maxDistance) ? maxDistance : 1.0e4f;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct Closest : btCollisionWorld::RayResultCallback {
        const PhysicsWorld* world;
        uint32_t mask;
        bool skipTriggers;
        int part = -1;
        btVector3 normal;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!((mask >> (world->LayerOf(o) & 31)) & 1u)) return false;
            return !(skipTriggers && world->IsTriggerObject(o));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            // Inside a compound shape Bullet numbers the child it hit.
            part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } cb;
    cb.world = this;
    cb.mask = static_cast<uint32_t>(layerMask);
    cb.skipTriggers = triggers == QueryTriggerInteraction::Ignore;
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    PhysicsCollider* pc = ColliderAt(cb.m_collisionObject, cb.part);
    if (!pc) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(cb.normal).normalized();
    hit.collider = pc->collider;
    hit.rigidbody = pc->body ? pc->body->rigidbody : nullptr;
    return true;
}
