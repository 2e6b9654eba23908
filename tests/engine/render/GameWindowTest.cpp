// The window's events as the game sees them: the mouse as a finger in bottom-left pixels, key
// names, real touches, focus and closing.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/all/EngineSystems.h"
#include "engine/platform/Input.h"
#include "engine/render/GameWindow.h"
#include "tests/support/EngineTest.h"

namespace {
// Pushes made-up SDL events into SDL's queue, lets the window pump them, and checks what Input and
// the pointer listener report. One hidden window is opened for the whole suite and shared by its
// tests, so whatever a test does to it, such as pausing, is still there for the next one unless
// undone. The recorded events, in contrast, belong to one test, because each test has its own
// fixture object.
class GameWindowTest : public EngineTest {
protected:
    static inline GameWindow* window = nullptr;
    static inline std::string why;
    std::vector<PointerEvent> got;

    static void SetUpTestSuite() {
        InstallEngineSystems();  // the window delivers its input to the input system
        window = new GameWindow();
        WindowDesc d;
        d.width = 108;  // the game's own shape, 9:16: the view fills the window
        d.height = 192;
        d.hidden = true;
        d.resizable = false;
        d.vsync = false;
        // A machine without a display is no failure: the null window makes SetUp skip each test,
        // and the reason is kept for the message.
        if (!window->Open(d, &why)) {
            delete window;
            window = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (!window) GTEST_SKIP() << "no display: " << why;
        window->PumpEvents();  // whatever the window system sent on its own
        // The frame begins before the listener is added, so nothing the drained events cause here
        // ends up in got.
        Input::BeginFrame();
        Input::AddPointerListener([this](const PointerEvent& e) { got.push_back(e); });
    }
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // Motion and button events share storage in SDL's event union, so the type decides which
        // member is filled. Coordinates count from the top left, as SDL gives them.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        SDL_PushEvent(&e);
    }
    static void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        // The event is addressed to the window whose GL context is current, so the shared window's
        // context must be current when this is called.
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&e);
    }
    void Deliver() {
        window->PumpEvents();
        Engine::Get().Frame(kFrame);
    }
};

TEST_F(GameWindowTest, LeftButtonIsAFingerInPixelsFromTheBottomLeft) {
    EXPECT_EQ(Input::screenWidth(), window->drawableWidth());
    Mouse(SDL_MOUSEMOTION, 5, 5);  // hovering is not touching
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 30);
    Mouse(SDL_MOUSEMOTION, 40, 50);
    Mouse(SDL_MOUSEBUTTONUP, 60, 70);
    Deliver();
    ASSERT_EQ(got.size(), 3u);
    // SDL counts y from the top and the game from the bottom: at a height of 192, a press at y 30
    // is expected at 162.
    const float h = static_cast<float>(window->drawableHeight());
    EXPECT_EQ(got[0].phase, PointerPhase::Down);
    EXPECT_EQ(got[0].position, (Vector2{10, h - 30}));
    EXPECT_EQ(got[1].phase, PointerPhase::Move);
    EXPECT_EQ(got[1].position, (Vector2{40, h - 50}));
    EXPECT_EQ(got[2].phase, PointerPhase::Up);
    EXPECT_EQ(got[2].pointerId, 0);
    EXPECT_FALSE(got[0].touch) << "the mouse is no finger";
    EXPECT_FALSE(Input::pointerHeld());
}

TEST_F(GameWindowTest, TouchesAreFingersAndTheirMouseEchoesAreIgnored) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window, from the top left. A quarter down is
    // three quarters up, so at a height of 192 the finger is expected at 144.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    Mouse(SDL_MOUSEBUTTONDOWN, 60, 50, SDL_TOUCH_MOUSEID);  // what SDL makes of the same touch
    // The same event is reused, so the lift carries the finger id and place of the press.
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    Deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].phase, PointerPhase::Down);
    EXPECT_EQ(got[0].pointerId, 0) << "the first finger is pointer 0";
    EXPECT_NEAR(got[0].position.x, window->drawableWidth() * 0.5f, 0.5f);
    EXPECT_NEAR(got[0].position.y, window->drawableHeight() * 0.75f, 0.5f);
    EXPECT_TRUE(got[0].touch);
    EXPECT_TRUE(Input::lastPointerWasTouch());
    EXPECT_EQ(got[1].phase, PointerPhase::Up);
}

TEST_F(GameWindowTest, KeysArriveByTheirLowerCaseNames) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    for (Case c : {Case{SDLK_SPACE, "space"}, Case{SDLK_t, "t"}, Case{SDLK_1, "1"}, Case{SDLK_ESCAPE, "escape"},
                   Case{SDLK_LEFT, "left"}}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        SDL_PushEvent(&e);
        e.key.repeat = 1;  // held keys repeat; the game sees one press
        SDL_PushEvent(&e);
        // Press and release go into separate frames, because GetKeyDown and GetKeyUp report a
        // change in the current frame and each has to be seen by itself.
        Deliver();
        EXPECT_TRUE(Input::GetKeyDown(c.name)) << c.name;
        e.type = SDL_KEYUP;
        e.key.repeat = 0;
        SDL_PushEvent(&e);
        Deliver();
        EXPECT_TRUE(Input::GetKeyUp(c.name)) << c.name;
        EXPECT_FALSE(Input::GetKey(c.name)) << c.name;
    }
}

TEST_F(GameWindowTest, LosingFocusPausesAndLiftsAHeldFinger) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Deliver();
    EXPECT_TRUE(Input::pointerHeld());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Pumped without a frame, to show that the pause comes with the event itself; the held finger
    // is checked only after the frame that follows.
    window->PumpEvents();
    EXPECT_TRUE(window->paused());
    Engine::Get().Frame(kFrame);
    EXPECT_FALSE(Input::pointerHeld()) << "no drag stays stuck while away";
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PumpEvents();
    EXPECT_FALSE(window->paused());
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window->PumpEvents();
    EXPECT_TRUE(window->paused());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    window->PumpEvents();
    EXPECT_FALSE(window->paused());
}

// Last: closing ends the window's run.
TEST_F(GameWindowTest, ZClosingTheWindowEndsTheRun) {
    // The first pump shows that the run was not already over, so the false below can only come
    // from the close event.
    EXPECT_TRUE(window->PumpEvents());
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(window->PumpEvents());
    EXPECT_TRUE(window->closeRequested());
}
}  // namespace

namespace {
// Smooth edges: asked for, a GPU gets them, a GL on the CPU (which would shade every sample)
// opens without unless told otherwise, and either way the window opens.
TEST(GameWindowSamplesTest, SamplesAreTakenWhereTheyAreCheapAndNeverStopTheWindow) {
    InstallEngineSystems();  // the window delivers its input to the input system
    for (bool onSoftware : {false, true}) {
        SCOPED_TRACE(onSoftware ? "samples wanted on any GL" : "samples wanted on a GPU only");
        GameWindow w;
        WindowDesc d;
        d.width = 64;
        d.height = 64;
        d.hidden = true;
        d.vsync = false;
        d.samples = 4;
        d.samplesOnSoftware = onSoftware;
        std::string why;
        // Skipping returns from the whole test, so a failure to open in the first round also
        // leaves out the second.
        if (!w.Open(d, &why)) GTEST_SKIP() << "no display: " << why;
        // The other branch serves a GPU as well as a software GL told to sample. It accepts 0,
        // since a window may open without samples; for the software GL the next check is stricter.
        if (w.SoftwareRasteriser() && !onSoftware) EXPECT_EQ(w.samples(), 0);
        else EXPECT_TRUE(w.samples() == 0 || w.samples() >= 2) << w.samples();
        if (w.SoftwareRasteriser() && onSoftware) EXPECT_GE(w.samples(), 2) << "Mesa's llvmpipe offers multisampling";
    }
}
}  // namespace

// A landscape window keeps the portrait game's shape: a 9:16 column in its middle, whose pixels
// the screen size and the pointer give.
TEST_F(GameWindowTest, AWideWindowShowsTheGameAsAColumnInItsMiddle) {
    GameWindow wide;
    WindowDesc d;
    d.width = 320;
    d.height = 180;
    d.hidden = true;
    d.resizable = false;
    d.vsync = false;
    std::string error;
    ASSERT_TRUE(wide.Open(d, &error)) << error;
    const int h = wide.drawableHeight();
    // Adding 8 before dividing by 16 rounds to the nearest pixel: a height of 180 gives 1628 / 16,
    // so 101. In a width of 320 the column then starts at (320 - 101) / 2, which is 109.
    EXPECT_EQ(wide.viewWidth(), (h * 9 + 8) / 16);
    EXPECT_EQ(wide.viewX(), (wide.drawableWidth() - wide.viewWidth()) / 2);
    EXPECT_EQ(Input::screenWidth(), wide.viewWidth());
    EXPECT_EQ(Input::screenHeight(), h);
    wide.PumpEvents();
    Input::BeginFrame();
    // The listener from SetUp is still recording, so whatever opening the second window caused is
    // thrown away before the click.
    got.clear();
    // The press is given in window pixels: with the column at 109 it lands at 119 and must arrive
    // as 10.
    Mouse(SDL_MOUSEBUTTONDOWN, wide.viewX() + 10, 30);
    Mouse(SDL_MOUSEBUTTONUP, wide.viewX() + 10, 30);
    wide.PumpEvents();
    Engine::Get().Frame(kFrame);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].position, (Vector2{10, static_cast<float>(h - 30)})) << "measured from the column's left edge";
    wide.Close();
    // Opening the second window took over the current GL context. It is handed back because
    // WindowEvent finds its target through that context.
    window->MakeCurrent();
}
