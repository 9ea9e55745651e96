// The device layer: SDL events as the window system delivers them become input by name.
#include <SDL.h>

#include "InputFixture.h"

namespace kal::test {
namespace {

// Pushes events into SDL's own queue, where the module finds them on the next h.Step(), so the
// translation from SDL is tested and not only the state behind Input.
class SdlInputTest : public InputTest {
protected:
    // Does not call the base SetUp, whose Open would turn devices off. SDL's event part has to be
    // up before the module starts.
    void SetUp() override {
        log::SetQuiet(true);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        InputModuleDesc desc;
        module = std::make_unique<InputModule>(desc);  // devices on: reads SDL's queue
        std::string error;
        ASSERT_TRUE(module->Start(error)) << error;
        h.world.AddModule(module.get());
    }
    // The order counts: the base closes the module while SDL's events are still running.
    void TearDown() override {
        InputTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // Fields left at zero include repeat, so each call reads as a fresh press or release.
    static void Key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    // x and y are fractions of the window from the top left, as SDL reports fingers.
    static void Finger(uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(SdlInputTest, KeysByTheirGameNames) {
    const struct {
        SDL_Keycode sym;
        const char* name;
    } cases[] = {{SDLK_e, "e"},
                 {SDLK_ESCAPE, "escape"},
                 {SDLK_LCTRL, "left ctrl"},
                 {SDLK_LALT, "left alt"},
                 {SDLK_CAPSLOCK, "caps lock"},
                 {SDLK_LSHIFT, "left shift"},
                 {SDLK_SPACE, "space"},
                 {SDLK_TAB, "tab"},
                 {SDLK_LEFT, "left"},
                 {SDLK_DOWN, "down"},
                 {SDLK_F5, "f5"},
                 {SDLK_KP_5, "[5]"}};
    for (const auto& c : cases) {
        Key(c.sym, true);
        h.Step();
        EXPECT_TRUE(Input::GetKeyDown(c.name)) << c.name;
        Key(c.sym, false);
        h.Step();
        EXPECT_TRUE(Input::GetKeyUp(c.name)) << c.name;
    }
}

TEST_F(SdlInputTest, KeyRepeatIsNotANewPress) {
    Key(SDLK_f, true);
    h.Step();
    // Built by hand because Key cannot set repeat.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_f;
    e.key.repeat = 1;
    SDL_PushEvent(&e);
    h.Step();
    EXPECT_FALSE(Input::GetKeyDown("f"));
    EXPECT_TRUE(Input::GetKey("f"));
}

TEST_F(SdlInputTest, FingersBecomeTouchesInWindowPixelsFromTheBottomLeft) {
    // With simulation on, the finger itself would press mouse 0 and hide whether SDL's copy below
    // was dropped.
    Input::SetSimulateMouseWithTouches(false);
    Finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.25f);
    // SDL's mouse copy of the same finger must not press a mouse button.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&m);
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    const Touch t = Input::GetTouch(0);
    // SDL's large id is replaced by the lowest free number.
    EXPECT_EQ(t.fingerId, 0);
    // 0.25 of 640 is 160; y is flipped, so 0.25 from the top is 0.75 of 360, which is 270 from the
    // bottom.
    EXPECT_EQ(t.position, Vec2(160, 270));  // 640 x 360 without a window
    EXPECT_FALSE(Input::GetMouseButton(0));
    Finger(SDL_FINGERUP, 987654321, 0.25f, 0.25f);
    h.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, LosingTheFocusReleasesHeldKeysAndQuitEndsTheGame) {
    Key(SDLK_w, true);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the right button 3, while Input calls it 1.
    b.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&b);
    h.Step();
    ASSERT_TRUE(Input::GetKey("w"));
    ASSERT_TRUE(Input::GetMouseButton(1));
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&f);
    h.Step();
    // No key up event was pushed: the release comes from losing the focus alone.
    EXPECT_TRUE(Input::GetKeyUp("w"));
    EXPECT_FALSE(Input::GetMouseButton(1));

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    h.Step();
    EXPECT_TRUE(h.world.QuitRequested());
}

}  // namespace
}  // namespace kal::test
