// Timed routines and deferred calls: when each step runs, at every time scale.
#include <gtest/gtest.h>

#include "tests/support/EngineTest.h"

namespace {
// Checks when coroutines and delayed calls run by driving them on one component and reading what
// they left behind. The component's routines append to a string log, so order and count can be
// read from it; other tests count in local variables instead. A test starts work under a name,
// advances frames or seconds, and compares. Waits use scaled time, so the time scale has to be set
// before the clock moves.
class Host : public ComponentBase<Host> {
public:
    std::vector<std::string> log;
    // The tag is taken by value because the coroutine frame then keeps its own copy; a reference
    // could dangle once the routine suspends. Two steps with tag "c" log c0, c1, cdone.
    Routine Counter(std::string tag, int steps, float wait) {
        for (int i = 0; i < steps; ++i) {
            log.push_back(tag + std::to_string(i));
            co_await WaitForSeconds(wait);
        }
        log.push_back(tag + "done");
    }
    Routine StopsItself() {
        log.push_back("before");
        // The stop comes from inside the routine it names, while its frame is still executing, so
        // control is given up for good at the co_await below.
        StopCoroutine("self");
        co_await NextFrame{};
        log.push_back("after");  // never reached
    }
};

class Routines : public EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
        Frames(1);
    }
};
}  // namespace

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
    host->StartCoroutine("count", host->Counter("c", 2, 0.5f));
    EXPECT_EQ(host->log, (std::vector<std::string>{"c0"}));
}

TEST_F(Routines, StartingByNameAlwaysStartsANewInstanceAndStopStopsAll) {
    host->StartCoroutine("count", host->Counter("a", 100, 0.1f));
    host->StartCoroutine("count", host->Counter("b", 100, 0.1f));
    host->StartCoroutine("other", host->Counter("o", 100, 0.1f));
    EXPECT_EQ(host->RunningCoroutines("count"), 2);
    host->StopCoroutine("count");
    EXPECT_EQ(host->RunningCoroutines("count"), 0);
    EXPECT_EQ(host->RunningCoroutines("other"), 1);
    // Drops the first entries logged inside the start calls; the a0 and b0 among them would fail
    // the loop below.
    host->log.clear();
    Step(0.5);
    for (auto& s : host->log) EXPECT_EQ(s[0], 'o') << s;
}

TEST_F(Routines, ARoutineMayStopItselfByName) {
    host->StartCoroutine("self", host->StopsItself());
    Frames(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(host->RunningCoroutines("self"), 0);
}

TEST_F(Routines, WaitsFollowTheTimeScale) {
    struct Case {
        float scale;
        double realSeconds;
        size_t expectedEntries;  // "c0" plus one per elapsed wait of 1 scaled second
    };
    // At scale 3, 1.05 real seconds make 3.15 scaled ones: c0 plus the waits ending at 1, 2 and 3
    // give 4 entries. The extra 0.05 keeps the last deadline off the edge.
    for (Case c : {Case{0.0f, 3.0, 1}, Case{1.0f, 2.05, 3}, Case{3.0f, 1.05, 4}}) {
        host->log.clear();
        Time::setTimeScale(c.scale);
        host->StartCoroutine("count", host->Counter("c", 10, 1.0f));
        Step(c.realSeconds);
        EXPECT_EQ(host->log.size(), c.expectedEntries) << "time scale " << c.scale;
        // The counter still has steps left and would log into the next case.
        host->StopAllCoroutines();
    }
}

TEST_F(Routines, EndOfFrameWaitsRunAtTimeScaleZero) {
    Time::setTimeScale(0.0f);
    int steps = 0;
    // The lambda captures nothing: its closure is a temporary that dies with this statement, while
    // a parameter is copied into the coroutine frame.
    host->StartCoroutine("eof", [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await EndOfFrame{};
        }
    }(&steps));
    Frames(5);
    EXPECT_EQ(steps, 6);  // the first step, then one per frame
}

TEST_F(Routines, DestroyingTheOwnerStopsItsRoutines) {
    host->StartCoroutine("count", host->Counter("c", 100, 0.0f));
    Destroy(host->gameObject());
    Frames(1);
    Frames(5);  // the frame is gone; nothing may touch it
    SUCCEED();
}

TEST_F(Routines, DeferredCallsRunOnceAfterScaledDelayAndCanBeCancelled) {
    int a = 0, b = 0;
    host->Invoke("A", 1.0f, [&] { ++a; });
    host->Invoke("B", 1.0f, [&] { ++b; });
    EXPECT_TRUE(host->IsInvoking("A"));
    host->CancelInvoke("B");
    EXPECT_FALSE(host->IsInvoking("B"));
    Step(0.95);
    EXPECT_EQ(a, 0);
    Step(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Step(2);
    EXPECT_EQ(a, 1);
    Time::setTimeScale(0.0f);
    host->Invoke("A", 0.5f, [&] { ++a; });
    Step(2);
    EXPECT_EQ(a, 1);  // no scaled time passes
    Time::setTimeScale(1.0f);
    // The call made at scale zero is still pending, and 0.6 passes its 0.5 delay.
    Step(0.6);
    EXPECT_EQ(a, 2);
}

TEST_F(Routines, ZeroDelayCallRunsInTheNextFrameNotTheCurrentOne) {
    int n = 0;
    host->Invoke("now", 0.0f, [&] { ++n; });
    EXPECT_EQ(n, 0);
    Frames(1);
    EXPECT_EQ(n, 1);
}
