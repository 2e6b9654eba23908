// The image's fill amount, which a loading bar writes every frame.
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/Image.h"
#include "tests/support/EngineTest.h"

namespace {
class ImageTest : public EngineTest {};

TEST_F(ImageTest, FillAmountStaysWithinZeroAndOne) {
    auto* bar = GameObject::Create("LoadingBar")->AddComponent<Image>();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.35f, 0.35f}, {-0.2f, 0.0f}, {1.7f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        bar->setFillAmount(c.in);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.out) << c.in;
    }
    // Growing by a frame's delta at a time never overshoots.
    bar->setFillAmount(0.99f);
    bar->setFillAmount(bar->fillAmount() + 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
}
}  // namespace
