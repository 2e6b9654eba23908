/*
 * Draws its numbers from one Mersenne Twister with a fixed starting seed, so the sequence repeats
 * even when nothing reseeds it. Integers, floats and points all go through NextBits, which counts
 * the draws; reseeding leaves that count alone.
 */
#include "engine/core/Random.h"

#include <random>

namespace {
std::mt19937& Generator() {
    static std::mt19937 gen(12345u);
    return gen;
}
}  // namespace

void Random::InitState(uint64_t seed) {
    std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    Generator().seed(seq);
}

uint64_t drawCount = 0;

uint32_t Random::NextBits() {
    ++drawCount;
    return Generator()();
}

uint64_t Random::draws() { return drawCount; }

int Random::Range(int low, int high) {
    if (high <= low) return low;
    // Widened first, as high - low can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t bits;
    do {
        // With a span of 3 the limit is 4294967295, so only that top value is redrawn.
        bits = NextBits();
    } while (bits >= limit);
    return static_cast<int>(low + static_cast<int64_t>(bits % span));
}

float Random::value() {
    // 24 bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(NextBits() >> 8) / 16777215.0f;
}

float Random::Range(float low, float high) { return low + (high - low) * value(); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // A point outside the ball costs three more draws.
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}
