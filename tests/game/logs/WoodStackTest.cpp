// The log stacks: slots and placement ring by ring, the set-up build, consumption by the truck,
// and catching logs that fall into the trigger.
#include "tests/game/logs/LogsFixture.h"

class WoodStackTest : public LogsTest {
protected:
    // Where the n-th log of a pile lies with 4 slots and the given height step (n from 0).
    static Vector3 Place(WoodStack* s, int n, float heightStep) {
        return s->woodRefrences[static_cast<size_t>(n % 4)]->position() + Vector3(0, heightStep * (n / 4), 0);
    }
};

TEST_F(WoodStackTest, SlotsAreTheDirectChildrenInOrderAndTheirMeshesAreHidden) {
    Level l = BuildLevel({.gameManager = false});
    Frames(1);
    ASSERT_EQ(l.second->woodRefrences.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.second->woodRefrences[i]->gameObject()->name, "Slot" + std::to_string(i));
        EXPECT_FALSE(l.second->woodRefrences[i]->gameObject()->GetComponent<MeshRenderer>()->enabled());
    }
    EXPECT_EQ(l.first->woodRefrences.size(), 4u) << "built logs added later are not slots";
}

// With 4 slots and heightStep 0.5: logs 1 to 4 at the slots, 5 to 8 half a unit up, log 9 one
// unit up on the first slot. Built logs take the slot's local rotation as their own, and are 0.2
// smaller on every axis than the slot's scale.
TEST_F(WoodStackTest, TheSetUpBuildLaysLogsRingByRing) {
    struct Case {
        int count;
        float heightStep;
    };
    for (Case c : {Case{9, 0.5f}, Case{10, 0.5f}, Case{5, 1.25f}, Case{1, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.count << " logs, step " << c.heightStep);
        Restart();
        Level l = BuildLevel({.gameManager = false, .supply = c.count});
        l.first->heightStep = c.heightStep;
        Frames(1);
        WoodStack* s = l.first;
        ASSERT_EQ(s->woodPieces.size(), static_cast<size_t>(c.count));
        for (int n = 0; n < c.count; ++n) {
            SCOPED_TRACE(n);
            WoodPiece* w = s->woodPieces[n].get();
            ASSERT_NE(w, nullptr);
            Transform* slot = s->woodRefrences[n % 4].get();
            EXPECT_TRUE(w->transform()->position() == Place(s, n, c.heightStep));
            EXPECT_TRUE(w->transform()->rotation() == slot->localRotation());
            EXPECT_TRUE(w->transform()->localScale() == slot->localScale() - Vector3(0.2f, 0.2f, 0.2f));
            EXPECT_EQ(w->transform()->parent(), s->transform());
            EXPECT_TRUE(w->isBuilding);
            EXPECT_TRUE(w->isreachedDestination);
            EXPECT_EQ(w->gameObject()->GetComponent<Rigidbody>(), nullptr);
            EXPECT_EQ(w->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
            EXPECT_EQ(w->gameObject()->GetComponent<Animator>(), nullptr);
        }
        EXPECT_EQ(s->ringCounterIndex, c.count % 4);
        EXPECT_EQ(s->heightCounter, c.count / 4);
        EXPECT_EQ(s->currentWoodIndex, c.count - 1);
        Step(1.0);
        EXPECT_TRUE(s->woodPieces.back()->transform()->position() == Place(s, c.count - 1, c.heightStep))
            << "a built log stays put";
    }
}

TEST_F(WoodStackTest, ConsumingTakesLogsFromTheTopAndKeepsTheEntries) {
    Level l = BuildLevel({.gameManager = false});
    std::vector<std::string> lines;
    Debug::SetListener([&](const std::string&, const std::string& text) { lines.push_back(text); });
    Frames(1);
    WoodStack* s = l.first;
    const std::string topName = s->woodPieces[9]->gameObject()->name;
    for (int i = 0; i < 3; ++i) s->ConsumeWood();
    Frames(1);
    EXPECT_EQ(s->currentWoodIndex, 6);
    ASSERT_EQ(s->woodPieces.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<bool>(s->woodPieces[i]), i < 7) << i;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], topName);
}

TEST_F(WoodStackTest, ConsumingAnEmptyStackTakesNothing) {
    Level l = BuildLevel({.gameManager = false, .supply = 1});
    Frames(1);
    l.first->ConsumeWood();
    EXPECT_EQ(l.first->currentWoodIndex, -1);
    l.first->ConsumeWood();
    EXPECT_EQ(l.first->currentWoodIndex, -1);
    l.second->ConsumeWood();  // never built: index 0 of an empty list
    EXPECT_EQ(l.second->currentWoodIndex, 0);
}

// A log falling into the armed trigger leaves play and flies to the next place of the pile.
TEST_F(WoodStackTest, ACaughtLogFliesToTheNextPlace) {
    Level l = BuildLevel();
    Step(3.1);  // armed
    WoodPiece* w = DropLog(l, {0, 2.5f, 5});
    for (int i = 0; i < 60 && !w->isBuilding; ++i) Frames(1);
    ASSERT_TRUE(w->isBuilding);
    EXPECT_EQ(w->transform()->parent(), l.second->transform());
    EXPECT_EQ(l.woodParent->childCount(), 0);
    EXPECT_EQ(w->gameObject()->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(w->gameObject()->GetComponent<Animator>(), nullptr);
    EXPECT_FALSE(w->isMakingBuildAnimation);
    Transform* slot = l.second->woodRefrences[0].get();
    EXPECT_TRUE(w->positionDestination == slot->position());
    EXPECT_TRUE(w->rotationDestination == slot->rotation());
    EXPECT_TRUE(w->scaleDestination == slot->localScale());
    Step(2.0);
    EXPECT_TRUE(w->isreachedDestination);
    EXPECT_LT(Vector3::Distance(w->transform()->position(), slot->position()), 0.1f);
    EXPECT_EQ(l.second->ringCounterIndex, 1);
    ASSERT_EQ(l.second->woodPieces.size(), 1u);
    EXPECT_EQ(l.second->woodPieces[0].get(), w);
}

// Each catch: a weak haptic, truck 2's counter and effects, the stuck timer reset, a trace event.
TEST_F(WoodStackTest, EachCatchReportsProgress) {
    Level l = BuildLevel();
    Step(3.1);
    l.gm->stuckTimer = 2.5f;
    l.effect->Stop(true, true);
    const size_t hapticsBefore = Events("haptic").size();
    WoodPiece* a = DropLog(l, {-0.5f, 2.5f, 5});
    WoodPiece* b = DropLog(l, {0.5f, 2.5f, 5});
    for (int i = 0; i < 60 && !(a->isBuilding && b->isBuilding); ++i) Frames(1);
    ASSERT_TRUE(a->isBuilding && b->isBuilding);
    EXPECT_LT(l.gm->stuckTimer, 0.5f);
    EXPECT_EQ(Events("haptic").size() - hapticsBefore, 2u);
    EXPECT_EQ(l.text2->text, "2");
    EXPECT_TRUE(l.effect->isEmitting());
    const auto caught = Events("caught");
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0]["by"], "stack");
    EXPECT_EQ(caught[0]["count"], 1);
    EXPECT_EQ(caught[1]["count"], 2);
}

TEST_F(WoodStackTest, NothingIsCaughtInTheFirstThreeSeconds) {
    Level l = BuildLevel();
    Frames(1);
    WoodPiece* w = DropLog(l, {0, 2.5f, 5});
    Step(2.5);
    EXPECT_FALSE(w->isBuilding) << "it lies in the volume, not caught";
    EXPECT_EQ(l.woodParent->childCount(), 1);
    Step(0.7);
    EXPECT_TRUE(w->isBuilding) << "the armed trigger finds it lying there";
}

TEST_F(WoodStackTest, AStackWhoseTriggerStartsOffNeverCatches) {
    Level l = BuildLevel();
    l.second->myCollider->setEnabled(false);
    Frames(1);
    WoodPiece* w = DropLog(l, {0, 2.5f, 5});
    Step(4.0);
    EXPECT_FALSE(w->isBuilding);
    EXPECT_FALSE(l.second->myCollider->enabled());
}

TEST_F(WoodStackTest, LogsTakenElsewhereAndOtherBodiesPassThrough) {
    Level l = BuildLevel();
    Step(3.1);
    WoodPiece* taken = DropLog(l, {0, 2.5f, 5});
    taken->isBuilding = true;
    taken->isreachedDestination = true;
    taken->GetComponent<Rigidbody>()->setVelocity({0, -1, 0});
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->setPosition({0.5f, 2.5f, 5});
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>()->setSize({0.3f, 0.3f, 0.3f});
    Step(1.0);
    EXPECT_TRUE(l.second->woodPieces.empty());
    EXPECT_NE(taken->gameObject()->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(l.second->ringCounterIndex, 0);
    EXPECT_TRUE(Events("caught").empty());
}

// A scene file may set the ring counter past the stack's slots (or below 0): such a stack builds
// and catches nothing rather than reading a slot it does not have.
TEST_F(WoodStackTest, ARingCounterOutsideTheSlotsTakesNoLogs) {
    for (int counter : {4, 9, -1}) {
        SCOPED_TRACE(counter);
        Restart();
        Level l = BuildLevel();
        l.first->ringCounterIndex = counter;
        l.second->ringCounterIndex = counter;
        Step(3.1);
        EXPECT_TRUE(l.first->woodPieces.empty()) << "the set-up build";
        WoodPiece* log = DropLog(l, {0, 2.5f, 5});
        Step(1.0);
        EXPECT_TRUE(l.second->woodPieces.empty());
        EXPECT_FALSE(log->isBuilding);
        EXPECT_TRUE(Events("caught").empty());
    }
}

// A stack that built 10 logs and then caught 3 has 13 entries; the catches continue the rings where
// the build stopped, and fly in at the slots' full scale, 0.2 larger than the built ones.
TEST_F(WoodStackTest, CatchesContinueTheRingsOfTheBuild) {
    Level l = BuildLevel();
    l.second->initialNumber = 10;
    Step(3.1);
    std::vector<WoodPiece*> logs;
    for (int i = 0; i < 3; ++i) {
        logs.push_back(DropLog(l, {-1.0f + i, 2.5f, 5}));
        Frames(8);
    }
    for (int i = 0; i < 60 && !logs.back()->isBuilding; ++i) Frames(1);
    WoodStack* s = l.second;
    ASSERT_EQ(s->woodPieces.size(), 13u);
    EXPECT_EQ(s->ringCounterIndex, 1);
    EXPECT_EQ(s->heightCounter, 3);
    EXPECT_EQ(s->currentWoodIndex, 9) << "arrivals do not raise the index";
    for (int n = 10; n < 13; ++n) {
        SCOPED_TRACE(n);
        WoodPiece* w = s->woodPieces[n].get();
        EXPECT_TRUE(w->positionDestination == Place(s, n, 0.5f));
        EXPECT_TRUE(w->scaleDestination == s->woodPieces[n - 8]->transform()->localScale() + Vector3(0.2f, 0.2f, 0.2f));
    }
}
