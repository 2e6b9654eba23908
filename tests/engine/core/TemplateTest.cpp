// Copying object trees: references inside the copied tree point into the copy.
#include <gtest/gtest.h>

#include "tests/support/EngineTest.h"

namespace {
// Checks what copying an object tree does to the references held by a component in it. The
// component carries references to a child, to itself and to an object outside the tree, plus plain
// values and a wake counter. Tests fill these in on an original, copy it, and compare pointers:
// inside targets must become the copy's own, outside targets must stay. The counter shows whether
// an instance woke, which also tells stored templates from their copies.
class Log : public ComponentBase<Log> {
public:
    Ref<GameObject> fireEffect;   // a child of the log
    Ref<Transform> parentStack;   // outside the log
    Ref<Log> self;
    std::vector<Ref<GameObject>> children;
    float speed = 1;
    int awakeCount = 0;
    void Awake() override { ++awakeCount; }
};
}  // namespace

using Templates = EngineTest;

TEST_F(Templates, CopiesRemapReferencesInsideTheTreeOnly) {
    auto* stack = GameObject::Create("stack");
    auto* tmpl = GameObject::Create("Log");
    auto* fire = GameObject::Create("Fire", tmpl->transform());
    // Switched off so that the copy can show it keeps a child's inactive state.
    fire->SetActive(false);
    auto* log = tmpl->AddComponent<Log>();
    log->fireEffect = fire;
    log->parentStack = stack->transform();
    log->self = log;
    // One element inside the tree and one outside, so remapping has to be decided per element and
    // not for the list as a whole.
    log->children = {Ref<GameObject>(fire), Ref<GameObject>(stack)};
    log->speed = 7;
    tmpl->setLayer(9);

    // The stack is both the new parent and an outside target, so becoming an ancestor of the copy
    // must not change references to it.
    auto* copyObj = Instantiate(tmpl, Vector3{1, 2, 3}, Quaternion::Euler(0, 90, 0), stack->transform());
    auto* copy = copyObj->GetComponent<Log>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, log);
    EXPECT_EQ(copy->speed, 7);
    EXPECT_EQ(copyObj->layer(), 9);
    EXPECT_EQ(copy->self.get(), copy);
    ASSERT_TRUE(copy->fireEffect);
    EXPECT_NE(copy->fireEffect.get(), fire);
    EXPECT_EQ(copy->fireEffect->transform()->parent(), copyObj->transform());
    EXPECT_FALSE(copy->fireEffect->activeSelf());
    EXPECT_EQ(copy->parentStack.get(), stack->transform());
    EXPECT_EQ(copy->children[0].get(), copy->fireEffect.get());
    EXPECT_EQ(copy->children[1].get(), stack);
    EXPECT_EQ(copyObj->transform()->parent(), stack->transform());
    EXPECT_TRUE(copyObj->transform()->position() == (Vector3{1, 2, 3}));
    // The counter is an ordinary field: the copy takes over the original's count, then its own
    // Awake adds one.
    EXPECT_EQ(copy->awakeCount, log->awakeCount + 1);  // woke once more than the settings it copied
    // The original is untouched.
    EXPECT_EQ(log->fireEffect.get(), fire);
    EXPECT_EQ(log->self.get(), log);
}

TEST_F(Templates, StoredTemplatesNeverRunButTheirCopiesDo) {
    auto* stored = GameObject::Create("LogTemplate", Engine::Get().templateScene());
    auto* log = stored->AddComponent<Log>();
    Frames(2);
    EXPECT_EQ(log->awakeCount, 0);
    EXPECT_EQ(GameObject::Find("LogTemplate"), nullptr);  // not part of any loaded scene
    auto* copy = Instantiate(stored, Vector3{}, Quaternion::identity())->GetComponent<Log>();
    // The stored count is 0, so the 1 comes entirely from the copy's own Awake.
    EXPECT_EQ(copy->awakeCount, 1);  // the copy wakes in the level
    EXPECT_EQ(copy->gameObject()->scene(), Engine::Get().activeScene());
}

TEST_F(Templates, ThousandsOfCopiesStayIndependent) {
    auto* tmpl = GameObject::Create("Log");
    auto* log = tmpl->AddComponent<Log>();
    log->self = log;
    std::vector<Log*> copies;
    for (int i = 0; i < 2000; ++i)
        copies.push_back(Instantiate(tmpl, Vector3{float(i), 0, 0}, Quaternion::identity())->GetComponent<Log>());
    for (Log* c : copies) EXPECT_EQ(c->self.get(), c);
    // Destroys every second copy; the survivors must still refer to themselves after the frame
    // that follows.
    for (size_t i = 0; i < copies.size(); i += 2) Destroy(copies[i]->gameObject());
    Frames(1);
    for (size_t i = 1; i < copies.size(); i += 2) EXPECT_EQ(copies[i]->self.get(), copies[i]);
}
