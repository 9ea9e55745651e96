// Christmas lights: the six-colour fade cycle, grey while switched off, and the decoration
// switching its lights by the hour.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/platform/Clock.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/ChristimasTree.h"
#include "game/world/Cristmas.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Steps light bulbs one frame of 1/60 s at a time and compares their fade, their colour index and
// the colour that reached their material. Bulb builds a drawable object with a ChristimasTree on
// it, and the tests read and write that component's public fields directly. The last test puts a
// Cristmas component above two bulbs and moves a faked clock, to see groups and single lights
// switched together.
constexpr float kDt = 1.0f / 60.0f;

class LightsWorld : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllComponents(); }
    void TearDown() override {
        Clock::SetSource({});
        h.world.DestroyAll();
    }
    // At speed 1 the fade moves by 1 per second, so by about 0.017 in a frame of kDt.
    ChristimasTree* Bulb(const std::string& name, Transform* parent, float speed = 1) {
        GameObject* go = h.world.CreateObject(name, parent);
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        auto* tree = go->AddComponent<ChristimasTree>();
        tree->speed = speed;
        return tree;
    }
    // Reads the colour the renderer holds, whereas the component's own Shown() works the blend out
    // from its fields.
    static Color Shown(ChristimasTree* t) { return t->GetComponent<MeshRenderer>()->SharedMaterial()->color; }

    test::Harness h;
};

TEST_F(LightsWorld, TheFirstFrameShowsPureRed) {
    ChristimasTree* bulb = Bulb("Luz", nullptr);
    h.Step(1, kDt);
    // The first frame sets the direction but leaves the fade at 0, so the red has no white in it
    // yet.
    EXPECT_EQ(bulb->direction, 1);
    EXPECT_EQ(bulb->color, 0);
    EXPECT_EQ(Shown(bulb), Color(1, 0, 0, 1));
}

TEST_F(LightsWorld, ColoursChangeEvery1Point8SecondsThroughAllSix) {
    ChristimasTree* bulb = Bulb("Luz", nullptr);
    std::vector<double> switches;
    std::vector<int> order{0};
    // Twelve seconds hold six switches: the first comes after about 0.9 s and the others 1.8 s
    // apart, which puts the sixth near 9.9 s plus the turning frames.
    for (int i = 0; i < static_cast<int>(12 / kDt); ++i) {
        const int before = bulb->currentColor;
        h.Step(1, kDt);
        if (bulb->currentColor != before) {
            switches.push_back(Time::time);
            order.push_back(bulb->currentColor);
            // The switch happens while nearly white.
            EXPECT_GE(bulb->color, 0.9f);
        }
        // The fade may pass its ends, 0 and 0.9, by part of a frame's step of about 0.017; the
        // bounds leave room for that.
        EXPECT_GE(bulb->color, -0.05f);
        EXPECT_LE(bulb->color, 0.95f);
    }
    ASSERT_GE(switches.size(), 6u);
    // 0.9 up and 0.9 down at speed 1, plus the frames that only turn the fade round.
    for (size_t i = 1; i < switches.size(); ++i) {
        EXPECT_GE(switches[i] - switches[i - 1], 1.8 - 1e-6);
        EXPECT_LE(switches[i] - switches[i - 1], 1.8 + 5 * kDt);
    }
    // Six switches enclose only five intervals, so the first interval is counted twice to make
    // six: 6 x 1.8 = 10.8 s.
    EXPECT_NEAR(switches[5] - switches[0] + (switches[1] - switches[0]), 10.8, 0.45) << "the whole cycle";
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
}

TEST_F(LightsWorld, ShownColourIsTheBlendTowardsWhite) {
    ChristimasTree* bulb = Bulb("Luz", nullptr);
    h.Step(1, kDt);
    bulb->currentColor = 4;
    bulb->color = 0.5f;
    bulb->direction = -1;
    EXPECT_EQ(bulb->Shown(), math::Blend(Color(1, 0.92156863f, 0.015686275f, 1), Color::White(), 0.5f));
    // Without the clamp a factor of 1.3 would carry the blend past white.
    bulb->color = 1.3f;
    EXPECT_EQ(bulb->Shown(), Color::White()) << "the factor is clamped";
}

TEST_F(LightsWorld, ASwitchedOffLightIsGreyAndResumesWhereItStopped) {
    ChristimasTree* bulb = Bulb("Luz", nullptr);
    // The first frame does not move the fade, so 40 frames leave it near 39/60 = 0.65 and still
    // rising, well short of 0.9. The frame after resuming can therefore only add one step, with no
    // turn and no colour switch.
    h.Step(40, kDt);
    const float fade = bulb->color;
    const int colour = bulb->currentColor;
    bulb->SetEnabled(false);
    // Checked before any frame runs: disabling the component writes the grey itself.
    EXPECT_EQ(Shown(bulb), ChristimasTree::kGrey);
    h.Step(30, kDt);
    EXPECT_EQ(bulb->color, fade);
    bulb->SetEnabled(true);
    h.Step(1, kDt);
    EXPECT_NEAR(bulb->color, fade + kDt * bulb->speed, 1e-5f);
    EXPECT_EQ(bulb->currentColor, colour);
}

TEST_F(LightsWorld, DecorationSwitchesItsLightsByTheHour) {
    int hour = 20;
    // Captures the hour by reference, so assigning to it later moves the clock. TearDown removes
    // this source before it destroys the world, as the local is gone by then.
    Clock::SetSource([&] { return LocalTime{2026, 12, 20, hour, 0, 0}; });
    GameObject* decoration = h.world.CreateObject("Christmas");
    GameObject* tree = h.world.CreateObject("LuzesArvore", &decoration->transform);
    ChristimasTree* onTree = Bulb("Luz0", &tree->transform);
    ChristimasTree* loose = Bulb("Estrela", &decoration->transform);
    auto* cristmas = decoration->AddComponent<Cristmas>();
    // Only the tree is listed as a group; the loose bulb hangs directly below the decoration and
    // must be found as a component. Both start switched off so that the first switch has something
    // to change.
    cristmas->lights = {tree};
    tree->SetActive(false);
    loose->SetEnabled(false);

    h.Advance(0.9, kDt);
    EXPECT_FALSE(tree->ActiveSelf()) << "the first switch comes after one second";
    h.Advance(0.2, kDt);
    EXPECT_TRUE(tree->ActiveSelf());
    EXPECT_TRUE(onTree->Enabled());
    EXPECT_TRUE(loose->Enabled());

    hour = 7;
    // The clock was read at 1 s and is next read at 6 s. This stops at 5.6 s, and the 0.6 s below
    // goes past the reading.
    h.Advance(4.5, kDt);
    EXPECT_TRUE(tree->ActiveSelf()) << "the clock is read every five seconds";
    h.Advance(0.6, kDt);
    EXPECT_FALSE(tree->ActiveSelf());
    EXPECT_FALSE(loose->Enabled());
    EXPECT_EQ(Shown(loose), ChristimasTree::kGrey);
    EXPECT_EQ(Shown(onTree), ChristimasTree::kGrey) << "grey as its group goes dark";

    hour = 18;
    // From 6.2 s to 11.2 s, which takes in the reading at 11 s.
    h.Advance(5, kDt);
    EXPECT_TRUE(tree->ActiveSelf());
    EXPECT_TRUE(loose->Enabled());
}

}  // namespace
}  // namespace kal
