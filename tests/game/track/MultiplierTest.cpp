// Multiplier gates: the re-roll of the value, the blades and the copies laid out beside the cut
// log, one cut per gate per log, the cap, and the moving gate that stops for good at its first cut.
#include <cmath>
#include <map>
#include <set>

#include "tests/game/track/TrackFixture.h"

// Rolls multiplier gates, sends logs through them on the physics and checks what a cut leaves
// behind: multiplyValue - 1 copies, one more in currentMultipyNumber, and a log that the gate will
// not cut again. Tests with logs switch gravity off, so a log flies level at constant speed and
// its arrival time is distance over speed. They mostly wait with Until on the gate's counter or a
// log's position, since the exact step of a cut is not fixed. MovingGateTest adds waypoints,
// pauses and the change to Static at the first cut.
class MultiplierTest : public TrackTest {};

// --- The roll --------------------------------------------------------------------------------

TEST_F(MultiplierTest, ARollSpreadsTheBaseTwoEitherWayNeverShowsX1AndRemovesGatesAtZeroOrBelow) {
    // Zero is free to stand for a missing gate, because a gate that rolls zero is removed and
    // never shows it.
    constexpr int kRemoved = 0;
    struct Case {
        int base;
        std::map<int, double> odds;  // value shown (kRemoved: gate gone) -> chance
    };
    // Five rolls from base - 2 to base + 2 have a chance of 0.2 each, and a roll of 1 is shown as
    // 2. Base 3 rolls 1 to 5, so 2 collects 0.4. Base 1 rolls -1 to 3: -1 and 0 remove the gate
    // (0.4), 1 and 2 both show X2 (0.4), and 3 keeps 0.2.
    const Case cases[] = {
        {3, {{2, 0.4}, {3, 0.2}, {4, 0.2}, {5, 0.2}}},
        {2, {{kRemoved, 0.2}, {2, 0.4}, {3, 0.2}, {4, 0.2}}},
        {1, {{kRemoved, 0.4}, {2, 0.4}, {3, 0.2}}},
    };
    constexpr int kSeeds = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE("base " + std::to_string(c.base));
        std::map<int, int> seen;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            // Seeding before the gate is made ties its roll to the seed, so the 600 results are
            // the same on each run.
            Random::InitState(seed);
            Multiplier* made = MakeGate("Gate", {0, 0, 0}, c.base);
            // The gate may remove itself in its first frame. The Ref then tests false, whereas the
            // plain pointer must not be used after that frame.
            Ref<GameObject> object = made->gameObject();
            Frames(1);
            if (!object) {
                ++seen[kRemoved];
                continue;
            }
            Multiplier* gate = object->GetComponent<Multiplier>();
            ++seen[gate->multiplyValue];
            ASSERT_EQ(gate->muliplierText->text, std::string("X").append(std::to_string(gate->multiplyValue)));
            ASSERT_EQ(static_cast<int>(Blades(gate).size()), gate->multiplyValue - 1);
            // Gates are cleared one by one, so none is left standing when the next seed makes its
            // own.
            Destroy(object.get());
            Frames(1);
        }
        // Comparing the sets of values catches one that should not occur at all, which the loop
        // over the expected odds would pass by.
        std::set<int> values, expected;
        for (auto& [v, n] : seen) values.insert(v);
        for (auto& [v, p] : c.odds) expected.insert(v);
        EXPECT_EQ(values, expected);
        // With 600 samples the spread of a 0.4 chance is about 0.02, so 0.06 allows three times
        // that.
        for (auto& [v, p] : c.odds)
            EXPECT_NEAR(seen[v] / static_cast<double>(kSeeds), p, 0.06) << "value " << v;
    }
}

// --- Blades and copies -----------------------------------------------------------------------

TEST_F(MultiplierTest, BladesAndCopiesLieAtTheirOffsetsBesideTheBladeAndTheCutLog) {
    NoGravity();
    struct Case {
        int base, value;
        std::vector<float> blades;  // x of each blade from the gate's own blade, in child order
        std::vector<float> copies;  // x of each new log from the cut log, in the order made
    };
    // Blades fan out in steps of 0.2, right before left. Copies follow another pattern: the first,
    // third and fifth lie at the cut log's own x, while the second and fourth step 0.3 at a time
    // towards -x. X5 therefore has four blades and four copies, the last copy at -0.6.
    const Case cases[] = {
        {2, 2, {0}, {0}},
        {3, 5, {0, 0.2f, -0.2f, 0.4f}, {0, -0.3f, 0, -0.6f}},
        {4, 6, {0, 0.2f, -0.2f, 0.4f, -0.4f}, {0, -0.3f, 0, -0.6f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("X").append(std::to_string(c.value)));
        Restart();
        // Gravity is switched off again for each new track that Restart begins.
        NoGravity();
        Multiplier* gate = RollGate("Gate", {1, 0, 4}, c.base, c.value);
        ASSERT_TRUE(gate);
        const std::vector<Transform*> blades = Blades(gate);
        ASSERT_EQ(blades.size(), c.blades.size());
        const Vector3 blade = gate->sawBlade->transform()->position();
        for (size_t i = 0; i < blades.size(); ++i) {
            EXPECT_NEAR(blades[i]->position().x - blade.x, c.blades[i], 1e-5f) << "blade " << i;
            EXPECT_NEAR(blades[i]->position().y, blade.y, 1e-5f);
            EXPECT_NEAR(blades[i]->position().z, blade.z, 1e-5f);
            EXPECT_TRUE(blades[i]->rotation() == gate->sawBlade->transform()->rotation());
        }

        // A turned log rolls straight through; the copies appear where it was cut, turned as it is.
        const Quaternion turned = Quaternion::Euler(0, 20, 0);
        // The log enters half a metre off the gate's centre, so the offsets below can only match
        // if copies are placed from the log and not from the gate.
        WoodPiece* log = Log({1.5f, 0.5f, 1}, {0, 0, 3}, turned);
        ASSERT_TRUE(Until([&] { return gate->currentMultipyNumber == 1; }, 3));
        std::vector<WoodPiece*> copies;
        for (WoodPiece* w : LogsInPlay())
            if (w != log) copies.push_back(w);
        ASSERT_EQ(copies.size(), c.copies.size());
        // Height and depth are compared with the first copy, because the cut log has already
        // rolled on in z. Its x does not change, so the sideways offsets can still be taken from
        // it.
        const Vector3 first = copies[0]->transform()->position();
        for (size_t a = 0; a < copies.size(); ++a) {
            const Vector3 p = copies[a]->transform()->position();
            EXPECT_NEAR(p.x - log->transform()->position().x, c.copies[a], 1e-4f) << "copy " << a;
            EXPECT_NEAR(p.y, first.y, 1e-4f);
            EXPECT_NEAR(p.z, first.z, 1e-4f);
            EXPECT_LT(p.z, log->transform()->position().z + 1e-4f) << "made where the log was";
            EXPECT_TRUE(copies[a]->transform()->rotation() == turned);
            EXPECT_FALSE(copies[a]->CanMultiply(gate)) << "born in this gate";
            EXPECT_EQ(Body(copies[a])->velocity(), Vector3::zero()) << "the gate gives no velocity";
        }
        EXPECT_FALSE(log->CanMultiply(gate));
        EXPECT_EQ(CountEvents("haptic"), 1) << "one haptic per cut, not per copy";
        EXPECT_TRUE(gate->woodCutEffect->isEmitting());
    }
}

TEST_F(MultiplierTest, TheCuttingEffectRunsUntilAFewTenthsAfterTheLastCut) {
    NoGravity();
    Multiplier* gate = RollGate("Gate", {0, 0, 2}, 2, 2);
    ASSERT_TRUE(gate);
    Log({0, 0.5f, 0}, {0, 0, 4});
    Log({0, 0.5f, -0.8f}, {0, 0, 4});  // reaches the gate 0.2 s after the first
    ASSERT_TRUE(Until([&] { return gate->currentMultipyNumber == 1; }, 2));
    ASSERT_TRUE(Until([&] { return gate->currentMultipyNumber == 2; }, 1));
    const double secondCut = Time::time();
    // This is 0.4 s after the first cut, when an effect of about 0.3 s would be over had the
    // second cut not started it afresh.
    Step(0.2);
    EXPECT_TRUE(gate->woodCutEffect->isEmitting()) << "restarted by the second cut";
    ASSERT_TRUE(Until([&] { return !gate->woodCutEffect->isEmitting(); }, 1));
    EXPECT_NEAR(Time::time() - secondCut, 0.3, 0.05);
}

// --- One cut per gate per log ----------------------------------------------------------------

TEST_F(MultiplierTest, ALogBornAtAGateIsNotCutThereButIsCutAtTheNextGate) {
    NoGravity();
    Multiplier* a = RollGate("GateA", {0, 0, 2}, 2, 2);
    Multiplier* b = RollGate("GateB", {0, 0, 6}, 2, 2);
    ASSERT_TRUE(a && b);
    WoodPiece* log = Log({0, 0.5f, 0}, {0, 0, 3});
    ASSERT_TRUE(Until([&] { return a->currentMultipyNumber == 1; }, 2));
    ASSERT_EQ(LogsInPlay().size(), 2u);
    // The list keeps the order of making, so the second entry is the copy.
    WoodPiece* born = LogsInPlay()[1];
    Frames(5);
    EXPECT_EQ(a->currentMultipyNumber, 1) << "the new log lies in the gate it was born in";

    // Taken back out and sent through A again, then on through B.
    born->transform()->setPosition({0, 0.5f, 0});
    Body(born)->setVelocity({0, 0, 3});
    ASSERT_TRUE(Until([&] { return born->transform()->position().z > 8; }, 5));
    ASSERT_TRUE(Until([&] { return log->transform()->position().z > 8; }, 5));
    EXPECT_EQ(a->currentMultipyNumber, 1);
    EXPECT_EQ(b->currentMultipyNumber, 2) << "B cuts both the log and the one A made";
    EXPECT_FALSE(born->CanMultiply(a));
    EXPECT_FALSE(born->CanMultiply(b));
    // One log sent, one made by A and two made by B.
    EXPECT_EQ(LogsInPlay().size(), 4u);
}

TEST_F(MultiplierTest, AGateCutsNoMoreLogsThanItsCapAndLetsTheRestThroughUnchanged) {
    struct Case {
        int cap, sent, cut;
    };
    // The cases are a cap of one, a cap reached midway and a cap that is never reached. An X2 gate
    // makes one copy per cut, hence sent + cut logs at the end.
    for (Case c : {Case{1, 3, 1}, Case{3, 5, 3}, Case{200, 5, 5}}) {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        Restart();
        NoGravity();
        Multiplier* gate = RollGate("Gate", {0, 0, 2}, 2, 2);
        ASSERT_TRUE(gate);
        gate->maxMultiplyAmount = c.cap;
        std::vector<WoodPiece*> sent;
        // At 4 m/s a gap of 1.5 m puts the logs 0.375 s apart. They arrive in the order of the
        // list, so those from index cut onwards are the ones that met a full gate.
        for (int i = 0; i < c.sent; ++i) sent.push_back(Log({0, 0.5f, -1.5f * i}, {0, 0, 4}));
        ASSERT_TRUE(Until([&] { return sent.back()->transform()->position().z > 4; }, 5));
        EXPECT_EQ(gate->currentMultipyNumber, c.cut);
        EXPECT_EQ(static_cast<int>(LogsInPlay().size()), c.sent + c.cut);
        EXPECT_EQ(CountEvents("haptic"), c.cut);
        // A log let through is not marked either; its list of gates stays empty.
        for (int i = c.cut; i < c.sent; ++i) EXPECT_TRUE(sent[i]->multiplierList.empty()) << "log " << i;
        EXPECT_EQ(static_cast<int>(Blades(gate).size()), 1) << "a gate at its cap keeps its blades";
    }
}

// The label below the sign counts the cuts the gate has left, from set-up on, and stays at none
// while logs pass unchanged after the cap.
TEST_F(MultiplierTest, ACappedGateShowsTheCutsItHasLeftDownToNone) {
    NoGravity();
    TextLabel* left = nullptr;
    // The callback sets the cap and the label before the gate's set-up, which is why the label can
    // read 3 before any log has come.
    Multiplier* gate = RollGate("Gate", {0, 0, 2}, 2, 2, MultiplierTypes::Static, {4, 1.5f, 0.4f}, [&](Multiplier* g) {
        g->maxMultiplyAmount = 3;
        left = Make("CutsLeft", {0, 1.5f, 2}, g->transform())->AddComponent<TextLabel>();
        g->cutsLeftText = left;
    });
    ASSERT_TRUE(gate);
    EXPECT_EQ(left->text, "3");
    std::vector<std::string> shown;
    std::vector<WoodPiece*> sent;
    // Logs go one at a time, and the label is read once the log is past the gate, so each entry
    // belongs to one log.
    for (int i = 0; i < 5; ++i) {
        sent.push_back(Log({0, 0.5f, 0}, {0, 0, 4}));
        ASSERT_TRUE(Until([&] { return sent.back()->transform()->position().z > 3; }, 3));
        shown.push_back(left->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "0", "0", "0"}));
    EXPECT_EQ(gate->muliplierText->text, "X2") << "the sign itself is unchanged";
}

TEST_F(MultiplierTest, ACutMakesNoLogWithoutALauncherButStillCounts) {
    NoGravity();
    // An X4 gate would otherwise add three logs.
    Multiplier* gate = RollGate("Gate", {0, 0, 2}, 3, 4);
    ASSERT_TRUE(gate);
    WoodPiece* log = Log({0, 0.5f, 0}, {0, 0, 3});
    // The launcher is destroyed with the log already on its way; the extra frame lets the removal
    // take effect before the cut.
    Destroy(launcher->gameObject());
    Frames(1);
    ASSERT_TRUE(Until([&] { return gate->currentMultipyNumber == 1; }, 2));
    EXPECT_EQ(LogsInPlay().size(), 1u);
    EXPECT_FALSE(log->CanMultiply(gate));
}

// --- Moving gates ----------------------------------------------------------------------------

class MovingGateTest : public TrackTest {
protected:
    Transform* path = nullptr;
    Multiplier* gate = nullptr;

    // A gate at the origin travelling at 2 m/s between markers, pausing 1 s at each.
    void BuildGate(std::vector<Vector3> markers) {
        NoGravity();
        path = Make("Path", {0, 0, 0})->transform();
        for (Vector3 m : markers) Make("Marker", m, path);
        gate = RollGate("Gate", {0, 0, 0}, 2, 2, MultiplierTypes::Moving, {1.5f, 1.5f, 0.4f}, [this](Multiplier* g) {
            g->speed = 2.0f;
            g->waitingTime = 1.0f;
            g->wayPointsParent = path;
        });
        ASSERT_TRUE(gate);
    }
    // A log dropped into the gate where it stands.
    WoodPiece* CutNow() {
        // Waiting for one more than the present count makes the helper usable at a gate that has
        // cut before.
        const int before = gate->currentMultipyNumber;
        WoodPiece* w = Log(gate->transform()->position() + Vector3(0, 0.5f, 0));
        EXPECT_TRUE(Until([&] { return gate->currentMultipyNumber == before + 1; }, 1));
        return w;
    }
    float X() const { return gate->transform()->position().x; }
};

TEST_F(MovingGateTest, AMovingGateLoopsItsWaypointsPausingAtEach) {
    BuildGate({{-2, 0, 0}, {2, 0, 0}});
    ASSERT_EQ(gate->wayPoints.size(), 2u);
    path->GetChild(1)->setPosition({5, 0, 0});  // taken once: moving a marker later does nothing

    // From the origin the first marker is 2 m away, one second at 2 m/s, so half a second gets the
    // gate to -1.
    Step(0.5);
    EXPECT_NEAR(X(), -1.0f, 0.05f);
    EXPECT_FALSE(gate->isWaiting);
    Step(0.6);  // arrived after 1 s, pausing
    EXPECT_NEAR(X(), -2.0f, 1e-5f);
    EXPECT_TRUE(gate->isWaiting);
    // The index moves on at arrival, not when the pause ends, so during the pause it already names
    // the next marker.
    EXPECT_EQ(gate->currentWaypointIndex, 1);
    Step(1.0);  // the pause ends at 2 s
    EXPECT_FALSE(gate->isWaiting);
    EXPECT_GT(X(), -2.0f);
    // The clock now reads 4.1 s: the gate left at 2 s and needed 2 s for 4 m. Had it followed the
    // moved marker to 5, it would be past 2 and still travelling.
    Step(2.0);  // 4 m to the second marker's first place, then a pause
    EXPECT_NEAR(X(), 2.0f, 1e-5f);
    EXPECT_TRUE(gate->isWaiting);
    EXPECT_EQ(gate->currentWaypointIndex, 0) << "the last waypoint leads back to the first";
    Step(1.5);
    EXPECT_LT(X(), 2.0f);
}

TEST_F(MovingGateTest, AMovingGateStopsForGoodAtItsFirstCutEvenInTheMiddleOfAPause) {
    struct Case {
        const char* when;
        double cutAt;
        bool pausing;
    };
    // At 0.5 s the gate is halfway to its first marker; at 1.4 s it stands there in the pause that
    // lasts from 1 s to 2 s.
    for (Case c : {Case{"while travelling", 0.5, false}, Case{"while pausing", 1.4, true}}) {
        SCOPED_TRACE(c.when);
        Restart();
        BuildGate({{-2, 0, 0}, {2, 0, 0}});
        Step(c.cutAt);
        ASSERT_EQ(gate->isWaiting, c.pausing);
        CutNow();
        EXPECT_EQ(gate->type, MultiplierTypes::Static);
        const float stoppedAt = X();
        // Five seconds outlast the rest of the pause, so a gate that meant to travel on would have
        // moved by now.
        Step(5);
        EXPECT_FLOAT_EQ(X(), stoppedAt);
        EXPECT_FALSE(gate->isWaiting) << "a pause already running still ends";
        EXPECT_EQ(gate->type, MultiplierTypes::Static);
    }
}

TEST_F(MovingGateTest, AMovingGateWithOneWaypointStaysThereAndOneWithoutNeverMovesButStillCuts) {
    BuildGate({{1, 0, 0}});
    // The marker is reached after 0.5 s; the two checks, 3 s apart, show that later rounds do not
    // carry the gate away from it.
    Step(3);
    EXPECT_FLOAT_EQ(X(), 1.0f);
    Step(3);
    EXPECT_FLOAT_EQ(X(), 1.0f);

    Restart();
    // The path object exists but has no children, which leaves the gate with an empty route.
    BuildGate({});
    EXPECT_TRUE(gate->wayPoints.empty());
    Step(2);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_FALSE(gate->isWaiting);
    CutNow();
    // The cut log and its single copy: a gate without a route still works as a standing one.
    EXPECT_EQ(LogsInPlay().size(), 2u);
}
