// The shell's panels as a player sees them: the privacy summary and its full text (kept inside
// its frame, scrolled with the mouse wheel), the menu with its follow line, the profile opened
// from the menu (no "Jogo pausado") and the pause panel in play (with it), the welcome card, the
// settings and the policy read again from them, the loading bar, the house advert.
// Pictures go to $KAL_SHOT_DIR (or a temporary directory) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/render/Overlay.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiModule.h"
#include "game/shell/Ads.h"
#include "tests/scenarios/ShellFixture.h"

namespace kal::test {
namespace {

class PanelLook : public ShellScenario {
protected:
    void TearDown() override {
        InputInject::ResetAll();
        if (overlay >= 0) RemoveOverlayPass(overlay);
        if (render && game) game->world().RemoveModule(render.get());
        render.reset();
        ShellScenario::TearDown();
    }
    void OpenRenderer() {
        render = std::make_unique<RenderModule>(
            RenderOptions{.windowed = true, .windowWidth = 640, .windowHeight = 360, .hidden = true, .vsync = false});
        std::string error;
        if (!render->Open(error)) {
            ADD_FAILURE() << "no renderer: " << error;
            render.reset();
            return;
        }
        game->world().AddModule(render.get());
        Screen::SetResolution(640, 360, false);
        if (UiModule* ui = UiModule::Current()) overlay = AddOverlayPass([ui](int w, int h) { ui->Draw(w, h); });
    }
    void Shot(const std::string& name) {
        if (!render) return;
        game->Step(2);
        const char* dir = std::getenv("KAL_SHOT_DIR");
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir) : dataDir->Path();
        std::filesystem::create_directories(p);
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((p / (name + ".png")).string(), error)) << error;
    }
    static RectTransform* RectAt(const std::string& path) {
        GameObject* go = At(path);
        return go ? go->GetComponent<RectTransform>() : nullptr;
    }

    std::unique_ptr<RenderModule> render;
    int overlay = -1;
};

TEST_F(PanelLook, PrivacyTextStaysInItsFrameAndScrollsWithTheWheel) {
    BootToMenu();
    OpenRenderer();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons2/Play");
    ASSERT_TRUE(GameObject::Find("PrivacyPanel"));
    Shot("PanelPrivacy");
    Tap("PrivacyPanel/Panel/Shotcut/ReadMore");
    ASSERT_TRUE(Shown("PrivacyPanel/Panel/Full"));
    game->Step(2);
    Shot("PanelPrivacyFull");

    // Every paragraph's lines end inside the viewport's width; the viewport inside the frame.
    RectTransform* frame = RectAt("PrivacyPanel/Panel/Full");
    RectTransform* view = RectAt("PrivacyPanel/Panel/Full/Viewport");
    ASSERT_TRUE(frame && view);
    const UiRect f = frame->ScreenRect(), v = view->ScreenRect();
    EXPECT_GE(v.x, f.x + 6) << "a margin at the left";
    EXPECT_LE(v.x + v.width, f.x + f.width - 6) << "room for the scrollbar at the right";
    for (const char* button : {"PrivacyPanel/Panel/Back", "PrivacyPanel/Panel/Agree"})
        EXPECT_LE(RectAt(button)->ScreenRect().y + RectAt(button)->ScreenRect().height, f.y)
            << button << " lies below the frame, its rim in sight";
    GameObject* content = At("PrivacyPanel/Panel/Full/Viewport/Content");
    ASSERT_TRUE(content);
    for (Transform* row : content->transform.Children()) {
        const UiRect r = row->gameObject->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, v.x - 0.5f) << row->gameObject->name;
        EXPECT_LE(r.x + r.width, v.x + v.width + 0.5f) << row->gameObject->name;
    }

    // The wheel scrolls the text down and back; the handle is visible and moves with it.
    auto* scroll = At("PrivacyPanel/Panel/Full")->GetComponent<ScrollView>();
    ASSERT_TRUE(scroll);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-3) << "starts at the top";
    const Vec2 middle = v.Center();
    InputInject::MouseMove(middle);
    game->Step();
    const auto wheel = [](float notches) {
        InputEvent e;
        e.kind = InputEvent::Kind::MouseWheel;
        e.delta = {0, notches};
        InputInject::Event(e);
    };
    for (int i = 0; i < 4; ++i) {
        wheel(-1);
        game->Step();
    }
    const float down = scroll->VerticalNormalizedPosition();
    EXPECT_LT(down, 0.9f) << "four wheel steps down";
    Shot("PanelPrivacyFullScrolled");
    RectTransform* handle = RectAt("PrivacyPanel/Panel/Full/Scrollbar/Sliding Area/Handle");
    ASSERT_TRUE(handle);
    EXPECT_GT(handle->ScreenRect().height, 12) << "a handle one can see";
    wheel(10);
    game->Step(2);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-3) << "back at the top, not past it";
}

TEST_F(PanelLook, MenuProfileHasNoPauseLineAndThePausePanelHasIt) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    OpenRenderer();
    Shot("PanelMenu");
    GameObject* caption = At("SystemManager/MenuPanel/Panel/Social/Caption");
    ASSERT_TRUE(caption && caption->ActiveInHierarchy());
    EXPECT_EQ(caption->GetComponent<Text>()->Lines().size(), 1u) << "the follow line fits one line";
    // Each link carries a drawn icon, and no letters.
    for (const char* link : {"Instagram", "Facebook", "Youtube", "Twitter", "Tiktok"}) {
        GameObject* button = At(std::string("SystemManager/MenuPanel/Panel/Social/") + link);
        ASSERT_TRUE(button) << link;
        Transform* icon = button->transform.Find("Icon");
        ASSERT_TRUE(icon) << link;
        auto* image = icon->gameObject->GetComponent<Image>();
        EXPECT_TRUE(image && image->sprite) << link << ": the picture is loaded";
        EXPECT_TRUE(button->GetComponentsInChildren<Text>().empty()) << link;
    }
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Profile");
    GameObject* profile = GameObject::Find("ProfilePanel");
    ASSERT_TRUE(profile);
    Shot("PanelProfileMenu");
    Transform* paused = profile->transform.Find("Panel/Buttons1/Paused");
    EXPECT_FALSE(paused && paused->gameObject->ActiveInHierarchy()) << "the menu's profile is not a pause";
}

TEST_F(PanelLook, SettingsOpenThePolicyWithBackAloneInTheMiddle) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    OpenRenderer();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Settings");
    Shot("PanelSettings");
    // The two buttons side by side below the card, neither over the other nor over the card.
    const UiRect card = RectAt("SystemManager/GooglePlayGamesPanel/Panel/Border")->ScreenRect();
    const UiRect policy = RectAt("SystemManager/GooglePlayGamesPanel/Panel/Policy")->ScreenRect();
    const UiRect back = RectAt("SystemManager/GooglePlayGamesPanel/Panel/Back")->ScreenRect();
    EXPECT_LT(policy.x + policy.width, back.x);
    for (const UiRect& b : {policy, back}) EXPECT_TRUE(b.y + b.height <= card.y || b.y >= card.y + card.height);
    EXPECT_EQ(At("SystemManager/GooglePlayGamesPanel/Panel/Policy/Text")->GetComponent<Text>()->Lines().size(), 1u);
    Tap("SystemManager/GooglePlayGamesPanel/Panel/Policy");
    Shot("PanelPolicyFromSettings");
    const UiRect centred = RectAt("SystemManager/PrivacyPanel/Panel/Back")->ScreenRect();
    EXPECT_NEAR(centred.Center().x, Screen::Width() / 2.0f, 1) << "Back alone, in the middle";
}

// Brightness of a pixel, 0 to 255.
int Luma(const uint8_t* px) { return (px[0] * 3 + px[1] * 6 + px[2]) / 10; }

TEST_F(PanelLook, LoadingBarsFillReadsApartFromItsTrack) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    OpenRenderer();
    if (!render) return;
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    Slider* bar = At("SystemManager/LoadPanel/Panel/Slider")->GetComponent<Slider>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(game->StepUntil([&] { return bar->value >= 0.3f; }, 10));
    Shot("PanelLoading");

    // Along the bar's middle row: the fill, then a dark edge where it ends, then the track; the
    // edge is darker than both, whatever the theme's two colours are.
    const UiRect r = RectAt("SystemManager/LoadPanel/Panel/Slider")->ScreenRect();
    const FramePixels f = render->ReadPixels();
    ASSERT_GT(f.width, 0);
    // Screen rectangles count y from the bottom, the frame's rows from the top.
    const int y = f.height - static_cast<int>(r.Center().y) + 2;  // below the fill's bevel
    const int end = static_cast<int>(r.x + r.width * bar->NormalizedValue());
    const int fill = Luma(f.At(static_cast<int>(r.x) + 6, y)), track = Luma(f.At(end + 6, y));
    int darkest = 255;
    for (int x = end - 3; x <= end + 1; ++x) darkest = std::min(darkest, Luma(f.At(x, y)));
    EXPECT_LT(darkest, std::min(fill, track) - 40) << "fill " << fill << ", track " << track;
}

TEST_F(PanelLook, HouseAdvertShowsHowMuchIsWatched) {
    BootToMenu();
    OpenRenderer();
    Ads* ads = GameObject::Find("Ads")->GetComponent<Ads>();
    ads->ShowVideo(ads->rewardedVideo, nullptr, "");
    game->Step();
    ASSERT_TRUE(GameObject::Find("HouseAdvert"));
    game->Advance(5);
    Shot("PanelAdvert");
    EXPECT_TRUE(Shown("HouseAdvert/Screen/Progress"));
}

TEST_F(PanelLook, PausePanelSaysTheGameIsPaused) {
    WriteSave([](Data& d) { d.setup = true; });
    BootToMenu();
    OpenRenderer();
    Tap("SystemManager/MenuPanel/Panel/Buttons/Buttons1/Play");
    RunLoader();
    Shot("PanelWelcome");
    ASSERT_TRUE(GameObject::Find("WellcomePanel"));
    EXPECT_EQ(At("WellcomePanel/Panel/Social/Caption")->GetComponent<Text>()->Lines().size(), 1u);
    Tap("WellcomePanel/Panel/Done");
    SelectKeyboard();
    Press("escape");
    Release("escape");
    game->Advance(0.3);
    GameObject* profile = GameObject::Find("ProfilePanel");
    ASSERT_TRUE(profile);
    Shot("PanelPause");
    Transform* paused = profile->transform.Find("Panel/Buttons1/Paused");
    ASSERT_TRUE(paused);
    EXPECT_TRUE(paused->gameObject->ActiveInHierarchy());
}

}  // namespace
}  // namespace kal::test
