// The hand on its own (closing and removing itself) and the building pieces that fly to their
// places, play their build animation once on arrival and turn white when it tells them to.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/building/Hand.h"
#include "game/building/LogItemBuildingPiece.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TraceRecorder.h"

// Tests of the hand and the flying pieces, run in fixed ticks so that a number of ticks is an
// exact time. A piece moves until it is close to its destination and then sets the "build"
// trigger; its animator enters the Build state, and the clip's last event calls DisableAnimator by
// name, which freezes the animator and puts on the white material. The fixture supplies that
// chain: SetUp fills the registry, PieceController takes the component type from it for the event,
// and MakePiece joins controller, renderer and piece. The registry must therefore be filled before
// an animated piece is made.
class HandAndPieces : public EngineTest {
protected:
    // Seconds per tick; 50 ticks make one second.
    static constexpr double kTick = 0.02;
    TraceRecorder trace;
    // A reference into the recorder, so trace has to be declared before it.
    std::vector<nlohmann::json>& events = trace.events;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuildingComponents(registry);
        Listen();
    }
    void Listen() override { trace.Start(); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kTick);
    }
    int Count(const std::string& ev, const std::string& action) const {
        int n = 0;
        // Events without an action give an empty string here instead of throwing, and so do not
        // match.
        for (auto& e : events) n += e["ev"] == ev && e.value("action", "") == action;
        return n;
    }

    // A piece's animator: idle until "build", then a short punch whose last event whitens it.
    std::shared_ptr<const AnimatorController> PieceController() {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {{"build", AnimatorParameterType::Trigger}};
        AnimationClip punch;
        punch.name = "build";
        punch.length = 0.2f;
        // The scale is back at 1 by 0.18 s, before the event at 0.2 s freezes the animator; a
        // later last key would leave the piece frozen at the wrong size.
        punch.tracks = {{"", AnimatedProperty::Scale, false, {{0, {1, 1, 1}}, {0.1f, {1.5f, 1.5f, 1.5f}}, {0.18f, {1, 1, 1}}}}};
        AnimationEvent whiten;
        // The same as the clip's length, so the event has to fire even though it lies on the very
        // end.
        whiten.time = 0.2f;
        // The event finds its method through the registered type, which is why the registry is
        // filled in SetUp.
        whiten.call.type = registry.FindShared("LogItemBuildingPiece");
        whiten.call.method = "DisableAnimator";
        punch.events = {whiten};
        c->clips = {punch};
        c->states = {{"Idle", "", 1.0f, ""}, {"Build", "build", 1.0f, ""}};
        c->transitions = {{"Idle", "Build", {{"build", AnimatorConditionMode::Trigger, 0}}, false, 1.0f}};
        c->defaultState = "Idle";
        return c;
    }

    LogItemBuildingPiece* MakePiece(Vector3 from, Vector3 to, float speed, bool animated = true) {
        GameObject* g = GameObject::Create("Piece");
        g->transform()->setPosition(from);
        auto* piece = g->AddComponent<LogItemBuildingPiece>();
        piece->speed = speed;
        piece->destination = to;
        piece->ball = g->AddComponent<MeshRenderer>();
        // Red to begin with, so a test can tell a whitened piece from an untouched one.
        piece->ball->setSharedMaterial(std::make_shared<Material>("Red", Color::red()));
        piece->whiteMaterial = std::make_shared<Material>("White", Color::white());
        // Without this the piece has neither an Animator component nor a value in anim.
        if (animated) {
            auto* anim = g->AddComponent<Animator>();
            anim->controller = PieceController();
            piece->anim = anim;
        }
        return piece;
    }

    ComponentRegistry registry;
};

// ---------------------------------------------------------------------------------------------
// Hand
// ---------------------------------------------------------------------------------------------

TEST_F(HandAndPieces, TheHandTakesItsOwnAnimatorBeforeItsFirstFrame) {
    GameObject* other = GameObject::Create("Other");
    auto* foreign = other->AddComponent<Animator>();
    GameObject* g = GameObject::Create("Hand");
    auto* own = g->AddComponent<Animator>();
    auto* hand = g->AddComponent<Hand>();
    // Set on purpose to an animator on another object: only a lookup on the hand's own object can
    // put the right one back.
    hand->anim = foreign;
    Ticks(1);
    EXPECT_EQ(hand->anim.get(), own);

    GameObject* bare = GameObject::Create("BareHand");
    auto* lonely = bare->AddComponent<Hand>();
    lonely->anim = foreign;
    Ticks(1);
    // The lookup replaces the field even when it finds nothing, so the foreign animator does not
    // stay.
    EXPECT_FALSE(lonely->anim) << "a hand without an animator of its own has none";
}

TEST_F(HandAndPieces, ClosingSetsStopAndRemovesTheHandOneSecondAfterTheFirstClose) {
    GameObject* g = GameObject::Create("Hand");
    auto* anim = g->AddComponent<Animator>();
    auto* hand = g->AddComponent<Hand>();
    // A Ref turns false once its object is destroyed, where the raw pointer would dangle.
    Ref<Hand> ref = hand;
    Ticks(1);
    hand->CloseHand();
    EXPECT_TRUE(anim->IsTriggerSet("stop"));
    Ticks(25);
    // Cleared by hand, because otherwise the trigger from the first close would hide whether the
    // second sets it again.
    anim->ResetTrigger("stop");
    hand->CloseHand();  // within that second: the trigger again, the same removal asked again
    EXPECT_TRUE(anim->IsTriggerSet("stop"));
    Ticks(24);
    // 25 and 24 ticks make 49, or 0.98 s.
    EXPECT_TRUE(ref) << "0.98 s after the first close";
    Ticks(2);
    // 51 ticks, or 1.02 s. Had the second close started the second anew, the hand would stay until
    // 1.5 s.
    EXPECT_FALSE(ref) << "1 s after the first close, not after the second";
    EXPECT_EQ(Count("hand", "close"), 2);
}

TEST_F(HandAndPieces, AHandWithoutAnAnimatorNeverClosesNorGoes) {
    GameObject* g = GameObject::Create("Hand");
    auto* hand = g->AddComponent<Hand>();
    Ref<Hand> ref = hand;
    Ticks(1);
    hand->CloseHand();
    // Two seconds, twice the delay after which a closed hand is gone.
    Ticks(100);
    EXPECT_TRUE(ref);
    EXPECT_EQ(Count("hand", "close"), 0);
}

// ---------------------------------------------------------------------------------------------
// Building pieces
// ---------------------------------------------------------------------------------------------

struct FlightCase {
    // Also used as the test's name, so it may hold letters and digits only, without spaces.
    const char* name;
    float distance;     // from the destination, along x
    float speed;
    int arrivalTick;    // -1: never arrives
    float restsAt;      // distance left once arrived
};
// GoogleTest finds this by argument lookup and prints the name in its messages instead of the
// struct's bytes.
void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

class PieceFlight : public HandAndPieces, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(PieceFlight, FliesTowardsItsDestinationAndArrivesWithinATenth) {
    const FlightCase c = GetParam();
    const Vector3 to{1, 2, 3};
    LogItemBuildingPiece* piece = MakePiece(to + Vector3(c.distance, 0, 0), to, c.speed);
    int arrived = -1;
    // Ends at the first tick that reports arrival; the limit of 200 ticks, 4 s, is what lets the
    // case without speed finish.
    for (int tick = 1; tick <= 200 && arrived < 0; ++tick) {
        Ticks(1);
        if (piece->isreachedDestination) arrived = tick;
    }
    EXPECT_EQ(arrived, c.arrivalTick);
    // The piece without speed has no resting place to check.
    if (c.arrivalTick < 0) return;
    EXPECT_NEAR(Vector3::Distance(piece->transform()->position(), to), c.restsAt, 1e-4f);
    if (c.restsAt == 0.0f) {
        EXPECT_TRUE(piece->transform()->position() == to) << "it lands on the destination exactly";
    }

    // Arrived for good: a new destination no longer moves it.
    const Vector3 at = piece->transform()->position();
    piece->destination = {50, 0, 0};
    // 0.6 s, enough for the 0.2 s build clip to end and for a second arrival or whitening to show.
    Ticks(30);
    EXPECT_TRUE(piece->transform()->position() == at);
    EXPECT_EQ(Count("piece", "arrived"), 1);
    EXPECT_EQ(Count("piece", "white"), 1) << "the build animation played once and whitened it";
}

// A piece moves speed × 0.02 per tick. At speed 100 a step is 2, more than the 0.5 left, so it is
// cut short at the destination. From 0.15 at speed 1 the distances are 0.13, 0.11 and 0.09, the
// first under a tenth, so it stops there on tick 3. From 2.05 at speed 5, tick 19 leaves 0.15 and
// tick 20 leaves 0.05.
INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceFlight,
    ::testing::Values(FlightCase{"AStepPastTheDestinationLandsOnIt", 0.5f, 100.0f, 1, 0.0f},
                      FlightCase{"ArrivesOnceWithinATenthAndStaysThere", 0.15f, 1.0f, 3, 0.09f},
                      FlightCase{"AFarFlightAtItsSpeed", 2.05f, 5.0f, 20, 0.05f},
                      FlightCase{"WithoutSpeedItNeverArrives", 1.0f, 0.0f, -1, 0.0f},
                      FlightCase{"AlreadyThereArrivesOnItsFirstTick", 0.0f, 0.0f, 1, 0.0f}),
    [](const ::testing::TestParamInfo<FlightCase>& info) { return std::string(info.param.name); });

TEST_F(HandAndPieces, TheBuildAnimationPlaysOnceThenTheAnimatorFreezesAndThePieceTurnsWhite) {
    const Vector3 to{0, 1, 0};
    // One step is 30 × 0.02 = 0.6, more than the 0.3 to go, so the piece lands on the first tick.
    LogItemBuildingPiece* piece = MakePiece(to + Vector3(0, 0.3f, 0), to, 30.0f);
    auto* anim = piece->GetComponent<Animator>();
    Ticks(1);
    ASSERT_TRUE(piece->isreachedDestination);
    Ticks(1);
    EXPECT_EQ(anim->currentStateName(), "Build");
    EXPECT_FALSE(anim->IsTriggerSet("build")) << "the animator took the trigger";
    // Arrival and the start of the animation do not whiten the piece; that waits for the clip's
    // event.
    EXPECT_EQ(piece->ball->sharedMaterial()->name, "Red");
    // 0.24 s, just past the end of the 0.2 s clip.
    Ticks(12);
    EXPECT_FALSE(anim->enabled()) << "the clip's last event froze it";
    EXPECT_EQ(piece->ball->sharedMaterial(), piece->whiteMaterial);
    EXPECT_TRUE(piece->transform()->position() == to) << "whitening leaves it where it is";
    EXPECT_NEAR(piece->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_EQ(Count("piece", "white"), 1);
    Ticks(30);
    // The frozen animator does not reach the event a second time.
    EXPECT_EQ(Count("piece", "white"), 1);
}

TEST_F(HandAndPieces, DisableAnimatorOnlyFreezesAndWhitens) {
    LogItemBuildingPiece* piece = MakePiece({0, 5, 0}, {0, 0, 0}, 1.0f);
    // Ten ticks at speed 1 cover 0.2 of the 5 units, so the piece is still well in flight.
    Ticks(10);
    const Vector3 at = piece->transform()->position();
    piece->DisableAnimator();
    EXPECT_FALSE(piece->anim->enabled());
    EXPECT_EQ(piece->ball->sharedMaterial(), piece->whiteMaterial);
    EXPECT_TRUE(piece->transform()->position() == at);
    EXPECT_FALSE(piece->isreachedDestination) << "a piece whitened in flight flies on";
    Ticks(5);
    // DisableAnimator stops the animation but not the flight: five more ticks take it about 0.1
    // lower.
    EXPECT_LT(piece->transform()->position().y, at.y);

    // Without a white material it keeps the one it shows.
    LogItemBuildingPiece* plain = MakePiece({0, 5, 0}, {0, 0, 0}, 1.0f, false);
    plain->whiteMaterial = nullptr;
    // This piece has no animator either, so the call must cope with both fields empty.
    plain->DisableAnimator();
    EXPECT_EQ(plain->ball->sharedMaterial()->name, "Red");
}

TEST_F(HandAndPieces, DestryAfterTimeRemovesThePieceAfterThatManyScaledSeconds) {
    LogItemBuildingPiece* piece = MakePiece({0, 0, 0}, {0, 0, 0}, 1.0f, false);
    Ref<LogItemBuildingPiece> ref = piece;
    // At scale 2 a tick counts for 0.04 s, so 24 ticks are 0.96 s and 26 are 1.04 s. Measured in
    // real time the piece would still be there after 0.52 s.
    Time::setTimeScale(2.0f);
    piece->DestryAfterTime(1.0f);
    Ticks(24);
    EXPECT_TRUE(ref) << "0.96 scaled seconds";
    Ticks(2);
    EXPECT_FALSE(ref);
}
