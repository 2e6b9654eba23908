// The pause menu's hint names what the player's own input can do: the Escape key after mouse or
// keys, RESUME after a finger on a touch screen.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/PauseMenu.h"
#include "tests/support/EngineTest.h"

class PauseMenuTest : public EngineTest {};

// Both cases open the menu with Escape, so the finger case also requires that this key press does
// not itself turn the hint to the keyboard wording.
TEST_F(PauseMenuTest, TheHintFitsTheInputLastUsed) {
    struct Case {
        const char* name;
        bool touch;
        const char* hint;
    };
    for (Case c : {Case{"mouse", false, "Esc to resume"}, Case{"finger", true, "Tap RESUME to play on"}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh engine, so neither the pause nor the last input of the
        // mouse case carries into the finger case.
        ResetEngine();
        GameObject* root = GameObject::Create("PauseMenu");
        GameObject* panel = GameObject::Create("Panel");
        panel->transform()->SetParent(root->transform());
        TextLabel* hint = panel->AddComponent<TextLabel>();
        PauseMenu* menu = root->AddComponent<PauseMenu>();
        // Both references are set before the first frame runs, so the menu has them by its first
        // update.
        menu->panel = panel;
        menu->hint = hint;
        Frames(1);
        // The press and release differ between cases only in the last field, the touch flag.
        Input::QueuePointer({PointerPhase::Down, {100, 100}, 0, c.touch});
        Input::QueuePointer({PointerPhase::Up, {100, 100}, 0, c.touch});
        Frames(1);
        Input::QueueKeyDown("escape");
        Frames(1);
        // No frame follows this, so the checks below see the state left by the key press alone.
        Input::QueueKeyUp("escape");
        ASSERT_TRUE(menu->paused());
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(hint->text, c.hint);
        EXPECT_EQ(Time::timeScale(), 0.0f);
        // Time must run again within this call, as no frame passes before the check.
        menu->OnClickResume();
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}
