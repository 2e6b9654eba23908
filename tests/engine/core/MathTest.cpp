// Maths and random ranges at their edges, where game code depends on the exact rule.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

// The third argument is the longest step allowed. From 9 towards 10 a step of 3 would reach 12, so
// the result is the target itself; going down works the same way.
TEST(Maths, MoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(10, 0, 20), 0);
    // The target is 5 away (3, 4, 5). A step of 10 lands exactly on it, and a step of 2.5 stops
    // halfway.
    Vector3 v = Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 10);
    EXPECT_TRUE(v == (Vector3{3, 4, 0}));
    v = Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 2.5f);
    EXPECT_NEAR(v.magnitude(), 2.5f, 1e-5f);
}

TEST(Maths, LerpClampsItsFactor) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 7), 4);
}

// Both 1.5 and 2.5 give 2, so halves do not simply round up. Values just beside a half, such as
// 2.4999 and 2.5001, go to the nearest integer.
TEST(Maths, RoundingSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    };
    for (Case c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{3.5f, 4}, Case{-0.5f, 0}, Case{-1.5f, -2},
                   Case{2.4999f, 2}, Case{2.5001f, 3}})
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(Maths, VectorEqualityIsWithinASquaredDistanceOf1em10) {
    Vector3 a{1, 2, 3};
    EXPECT_TRUE(a == (Vector3{1, 2, 3.000009f}));   // squared distance 8.1e-11
    EXPECT_FALSE(a == (Vector3{1, 2, 3.00002f}));   // squared distance 4e-10
    EXPECT_TRUE(Vector3{} == Vector3::zero());
    // The squared distance is 1e-12, well under the limit, so a tiny vector equals zero.
    EXPECT_TRUE((Vector3{1e-6f, 0, 0}) == Vector3::zero());
}

TEST(Maths, EulerAnglesRoundTripAndStayInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // The expected angles are the inputs brought into one turn: -90 + 360 = 270, and 725 - 720 =
    // 5.
    for (Case c : {Case{{0, 0, 0}, {0, 0, 0}}, Case{{0, -90, 0}, {0, 270, 0}}, Case{{10, 20, 30}, {10, 20, 30}},
                   Case{{0, 360, 0}, {0, 0, 0}}, Case{{-30, 0, 0}, {330, 0, 0}}, Case{{0, 0, 725}, {0, 0, 5}}}) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            float d = std::fabs(e[i] - c.out[i]);
            // Compares around the circle: 359.9999 against 0 differs by 359.9999 directly but by
            // only 0.0001 the other way, and the smaller counts.
            EXPECT_LT(std::min(d, 360.0f - d), 1e-3f) << "axis " << i << " of " << c.in.x << "," << c.in.y << "," << c.in.z;
        }
    }
}

TEST(Maths, RotationsFollowTheEngineAxes) {
    // Yaw turns forward towards right; pitch down is positive x; roll z applies first.
    EXPECT_TRUE(Quaternion::Euler(0, 90, 0) * Vector3::forward() == Vector3::right());
    EXPECT_TRUE(Quaternion::Euler(90, 0, 0) * Vector3::forward() == Vector3::down());
    Quaternion q = Quaternion::Euler(0, 90, 90);
    EXPECT_TRUE(q * Vector3::right() == Quaternion::Euler(0, 90, 0) * (Quaternion::Euler(0, 0, 90) * Vector3::right()));
    Quaternion look = Quaternion::LookRotation({1, 0, 0});
    EXPECT_TRUE(look * Vector3::forward() == Vector3::right());
    // A factor of 2 is held at 1, so the result is the end rotation and does not turn past it.
    EXPECT_TRUE(Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 2.0f) == Quaternion::Euler(0, 90, 0));
}

TEST(RandomRanges, IntegersExcludeTheTopAndTheEmptyRangeGivesItsLow) {
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 0), 0);
    EXPECT_EQ(Random::Range(5, 5), 5);
    std::set<int> seen;
    // The fixed seed makes the draws repeatable. With 2000 of them over three values, all of 0, 1
    // and 2 are expected to turn up.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    // A range one wide holds only its low end.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(4, 5), 4);
}

TEST(RandomRanges, FloatsIncludeBothEnds) {
    Random::InitState(7);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(0.5f, 1.0f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_FLOAT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    // Both ends are reachable: the top of 24 bits maps to exactly 1.
    bool sawZero = false, sawOne = false;
    // An end value is rare, about one draw in 2^24 (16.8 million), hence the high limit. The loop
    // stops as soon as both ends have been seen.
    for (int i = 0; i < 50'000'000 && !(sawZero && sawOne); ++i) {
        float v = Random::value();
        sawZero |= v == 0.0f;
        sawOne |= v == 1.0f;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

TEST(RandomRanges, TheSameSeedGivesTheSameSequence) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 10; ++i) a.push_back(Random::Range(0, 1000));
    // Seeding again rewinds the shared generator, so the second ten draws must repeat the first
    // ten in order.
    Random::InitState(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), a[i]);
}
