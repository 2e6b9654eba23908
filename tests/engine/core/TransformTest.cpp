// World poses in a hierarchy: whatever moves (the object, a parent, a grandparent, a new parent),
// every read gives what composing the chain from the root down gives at that moment, bit for bit.
// Seeded runs repeat exactly only if a kept pose never differs from a fresh one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "tests/support/EngineTest.h"

namespace {
// Compares the world poses a transform reports with poses recomputed from local values on the
// spot. The recomputation walks from an object up to its root and composes back down, giving a
// reference that holds no state between calls. A fixture builds a three-level chain and a separate
// root with uneven scales and angles, and tests read poses, change something, and compare again.
// Reading before a change matters: a pose kept from that read is what could go stale.
struct Fresh {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// The root-down composition, written out independently of the transform's own code.
Fresh Compose(const Transform* t) {
    // Collected from the object up to the root, then walked in reverse, since each level needs its
    // parent's finished pose.
    std::vector<const Transform*> chain;
    for (; t; t = t->parent()) chain.push_back(t);
    Fresh p{chain.back()->localPosition(), chain.back()->localRotation(), chain.back()->localScale()};
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        // Position comes first because it needs the parent's rotation and scale, which the next
        // two lines overwrite. With a parent at x = 1, unrotated and scaled by 2, a child at local
        // x = 3 lands at 1 + 2 * 3 = 7.
        p.position = p.position + p.rotation * Vector3::Scale(p.scale, (*it)->localPosition());
        p.rotation = p.rotation * (*it)->localRotation();
        // Scales multiply per axis and ignore rotation: the fixture's root (1.5, 0.5, 2) and leaf
        // (0.8, 1, 1.25) give (1.2, 0.5, 2.5).
        p.scale = Vector3::Scale(p.scale, (*it)->localScale());
    }
    return p;
}

// Stricter than comparing floats with ==: 0.0 and -0.0 differ here, so even a different order of
// operations with a nearly equal result can fail.
template <class T> bool Bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

class Hierarchy : public EngineTest {
protected:
    Transform *root, *mid, *leaf, *other;
    void SetUp() override {
        EngineTest::SetUp();
        root = GameObject::Create("Root")->transform();
        mid = GameObject::Create("Mid", root)->transform();
        leaf = GameObject::Create("Leaf", mid)->transform();
        other = GameObject::Create("Other")->transform();
        root->SetPositionAndRotation({1.5f, -2, 0.25f}, Quaternion::Euler(10, 35, -5));
        root->setLocalScale({1.5f, 0.5f, 2});
        mid->setLocalPosition({0.3f, 1.1f, -0.7f});
        mid->setLocalEulerAngles({0, 71, 13});
        leaf->setLocalPosition({-0.4f, 0.2f, 0.9f});
        leaf->setLocalScale({0.8f, 1, 1.25f});
        other->SetPositionAndRotation({-3, 1, 4}, Quaternion::Euler(0, -90, 20));
    }
    void ExpectFresh(const char* what) {
        // Checks all four transforms after any change, so one that should not have moved is
        // covered as well.
        for (Transform* t : {root, mid, leaf, other}) {
            Fresh f = Compose(t);
            EXPECT_TRUE(Bits(t->position(), f.position)) << what << ": " << t->gameObject()->name << " position";
            EXPECT_TRUE(Bits(t->rotation(), f.rotation)) << what << ": " << t->gameObject()->name << " rotation";
            EXPECT_TRUE(Bits(t->lossyScale(), f.scale)) << what << ": " << t->gameObject()->name << " scale";
        }
    }
};

TEST_F(Hierarchy, EveryReadAfterAMoveAnywhereUpTheChainIsTheFreshComposition) {
    struct Move {
        const char* what;
        std::function<void()> apply;
    };
    // The lambdas reach the transforms through the fixture, not through copied pointers, so they
    // act on the objects of the latest SetUp.
    const std::vector<Move> moves = {
        {"root moved", [&] { root->setPosition({2, 0, -1}); }},
        {"root turned", [&] { root->Rotate({0, 15, 0}); }},
        {"root turned in world space", [&] { root->Rotate({1, 0, 0}, 20, Space::World); }},
        {"root scaled", [&] { root->setLocalScale({2, 2, 0.5f}); }},
        {"middle moved locally", [&] { mid->setLocalPosition({0, 3, 0}); }},
        {"middle turned locally", [&] { mid->setLocalRotation(Quaternion::Euler(5, 5, 5)); }},
        {"middle translated", [&] { mid->Translate({0.5f, 0, 0}); }},
        {"middle turned to look", [&] { mid->LookAt({9, 9, 9}); }},
        {"leaf placed in the world", [&] { leaf->SetPositionAndRotation({0, 1, 2}, Quaternion::Euler(0, 45, 0)); }},
        {"middle moved under another parent", [&] { mid->SetParent(other); }},
        {"middle moved under another parent keeping its local pose", [&] { mid->SetParent(other, false); }},
        {"middle made a root", [&] { mid->SetParent(nullptr); }},
        {"leaf moved up to the root", [&] { leaf->SetParent(root); }},
        {"root moved after its child had been read", [&] {
             (void)leaf->position();
             // Moves the top of the chain two levels above the leaf just read, so the change has
             // to reach past the middle object.
             root->setLocalPosition({-1, -1, -1});
         }},
    };
    ExpectFresh("at the start");
    for (const Move& m : moves) {
        // Rebuilds the hierarchy so that moves do not add up and a failure belongs to the named
        // move alone.
        SetUp();
        (void)leaf->position();  // read first, so a kept pose exists to go stale
        (void)mid->rotation();
        m.apply();
        ExpectFresh(m.what);
        // A second move after reading: nothing kept from between the two may leak through.
        root->Rotate({0, 0, 7});
        // Together with the root's turn this changes both ends of the chain, after the check above
        // has read every pose.
        leaf->setLocalPosition(leaf->localPosition() + Vector3{0.1f, 0, 0});
        ExpectFresh(m.what);
        TearDown();
    }
}

TEST_F(Hierarchy, CopiesOfATreeStartFromTheirOwnPlace) {
    (void)leaf->position();
    GameObject* copy = Instantiate(mid->gameObject(), {4, 5, 6}, Quaternion::Euler(0, 30, 0), other);
    Transform* copyLeaf = copy->transform()->GetChild(0);
    ASSERT_NE(copyLeaf, nullptr);
    for (Transform* t : {copy->transform(), copyLeaf}) {
        Fresh f = Compose(t);
        EXPECT_TRUE(Bits(t->position(), f.position)) << t->gameObject()->name;
        EXPECT_TRUE(Bits(t->rotation(), f.rotation)) << t->gameObject()->name;
    }
    // A tolerance instead of exact bits: the requested world place is stored relative to the
    // parent and composed back, which rounds.
    EXPECT_NEAR((copy->transform()->position() - Vector3{4, 5, 6}).magnitude(), 0.0f, 1e-4f);
    other->setPosition({0, 0, 0});
    Fresh f = Compose(copyLeaf);
    EXPECT_TRUE(Bits(copyLeaf->position(), f.position)) << "the copy follows its new parent";
}
}  // namespace
