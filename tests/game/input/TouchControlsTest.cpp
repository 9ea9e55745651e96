// The touch source: press handlers, first-use fading and its save points, the button-8 list,
// the info overlay and ShowAll.
//
// Sections: press handlers · fading · highlights and ShowAll · info overlay · blink
#include <vector>

#include "InputFixture.h"
#include "engine/core/Time.h"
#include "game/input/BlinkButton.h"
#include "support/FakeVehicle.h"

namespace kal::test {
namespace {

// ---- press handlers -----------------------------------------------------------------------------

// Records, per frame, whether button 8 read as Down, and counts physics steps.
class DownProbe : public Component {
public:
    static const char* StaticTypeName() { return "DownProbe"; }
    const TypeInfo& Type() const override { return TypeOf<DownProbe>(); }
    // Must be set before the first frame, because Update reads through it without a check. The
    // test does so right after adding the component.
    InputManager* im = nullptr;
    int fixedSteps = 0;
    std::vector<std::pair<bool, int>> frames;  // (button8Down in Update, physics steps so far)
    // Update pairs the flag with this count, so a frame can be judged by the physics steps that
    // had run when the flag was read, not by an assumed order or step length.
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { frames.push_back({im->button8Down, fixedSteps}); }
};

// The press has to outlive rendering frames that contain no physics step, or FixedUpdate code
// would miss it. The probe logs eight frames of 0.008 s, 0.064 s in all, and the test works out
// from the logged step counts when Down must end.
TEST_F(InputSystemTest, ATouchPressReadsAsDownUntilAPhysicsStepOfALaterFrame) {
    auto* probe = h->world.CreateObject("Probe")->AddComponent<DownProbe>();
    probe->im = im;
    const Vec2 p = ScreenCentre("Button8");
    InputInject::TouchDown(0, p);
    // Frames shorter than the physics step: several frames see Down.
    for (int i = 0; i < 8; ++i) h->Step(1, 0.008f);
    ASSERT_EQ(probe->frames.size(), 8u);
    EXPECT_TRUE(probe->frames[0].first) << "the frame of the press must see Down";
    // Taken from the frame of the press, so a physics step that ran within that same frame does
    // not count as a later one.
    const int stepsAtPress = probe->frames[0].second;
    for (size_t i = 1; i < probe->frames.size(); ++i) {
        // If the press frame logged 1 step, frames that still log 1 must read Down, and the first
        // frame that logs 2 must already read it cleared.
        const bool laterStep = probe->frames[i].second > stepsAtPress;
        EXPECT_EQ(probe->frames[i].first, !laterStep) << "frame " << i;
    }
    EXPECT_TRUE(im->button8Stay);
    InputInject::TouchUp(0, p);
    h->Step();
    EXPECT_TRUE(im->button8Up);
    EXPECT_FALSE(im->button8Stay);
    h->Step(3);
    EXPECT_FALSE(im->button8Up);
}

// The inner loop covers 1 to 11, including numbers that are not pressed here, so a touch that
// leaks into a neighbouring button fails too.
TEST_F(InputSystemTest, EveryOnScreenButtonDrivesItsOwnLogicalButton) {
    for (int n : {1, 2, 8, 9, 11}) {
        SCOPED_TRACE(n);
        const Vec2 p = ScreenCentre("Button" + std::to_string(n));
        InputInject::TouchDown(0, p);
        h->Step();
        for (int other = 1; other <= 11; ++other) EXPECT_EQ(im->Button(other).stay, other == n) << other;
        InputInject::TouchUp(0, p);
        // Three frames let the Up flag of this button clear before the next one is pressed.
        h->Step(3);
        EXPECT_FALSE(im->Button(n).stay);
    }
}

// The handlers are called directly, with no finger involved. Both presses happen in the same frame
// and last equally long, so only the button number can explain why 9 is cleared and 12 is not.
TEST_F(InputSystemTest, DownOfButtonsTwelveToSixteenIsNeverCleared) {
    touch->ButtonDown(12);
    touch->ButtonDown(9);
    h->Step(10);
    EXPECT_TRUE(im->button12Down);
    EXPECT_FALSE(im->button9Down);
}

// ---- fading -------------------------------------------------------------------------------------

struct FadeCase {
    const char* message;
    // A pointer to member, so one loop can drive counters that are separate fields of Data.
    float Data::*value;
    // The buttons start at 1 because their counter ignores uses while it is 0. The sticks may
    // start at 0, since their first use takes that as 1.
    float start;
    // Counts the use that turns the value into -1.
    int usesUntilLearnt;
    // Numbers of the uses, counted from 1, after which a save was requested.
    std::vector<int> saves;
};

// A counter loses a fixed amount per use and jumps to -1 once learnt. Button 1 loses 0.1, so nine
// uses bring it from 1 to about 0.1; button 9 loses 0.05 and needs eighteen. The last entry of
// each save list equals the learning use, so the learnt state itself gets saved.
TEST_F(InputSystemTest, FadeValuesReachLearntAndSaveAtTheirCheckpoints) {
    const FadeCase cases[] = {
        {"SaveButton1Transparence", &Data::showButton1Count, 1, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"SaveButton2Transparence", &Data::showButton2Count, 1, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"SaveButton9Transparence", &Data::showButton9Count, 1, 18, {2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"SaveButton8", &Data::showButton8Count, 1, 91, {11, 22, 33, 44, 55, 66, 77, 87, 91}},
        {"SaveTouchAxisTransparence", &Data::touchJoystickCount, 0, 181, {21, 42, 63, 84, 105, 126, 147, 168, 181}},
    };
    // SaveButton8 carries the kind of thing the button was used on; the other messages take no
    // argument.
    auto Send = [&](const std::string& m) {
        if (m == "SaveButton8") touchObject->SendMessage(m, "Player");
        else touchObject->SendMessage(m);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        data().*c.value = c.start;
        std::vector<int> saves;
        int uses = 0;
        // -1 is an exact marker, so comparing floats with != is sound here. The limit of 1000 ends
        // the loop when a counter never gets there, and the use count below then fails.
        while (data().*c.value != -1 && uses < 1000) {
            ++uses;
            Send(c.message);
            // Reading the request also clears it, so each save is credited to one use only.
            if (ConsumeSave()) saves.push_back(uses);
        }
        EXPECT_EQ(uses, c.usesUntilLearnt);
        EXPECT_EQ(saves, c.saves);
        // One more use after learning must not count down from -1.
        Send(c.message);
        EXPECT_EQ(data().*c.value, -1);
        // Drops a request the extra use may have made, as button 8 does for a new kind. Left
        // pending, it would show up as a save at use 1 of the next case.
        ConsumeSave();
    }
}

// A counter at 0 means the highlight was never shown. The buttons then ignore the use, and button
// 8 does not record the kind either, while the sticks go from 0 through 1 to 0.995 at once.
TEST_F(InputSystemTest, AButtonNeverShownIgnoresItsFadingButTheSticksStartAtOne) {
    for (const char* m : {"SaveButton1Transparence", "SaveButton2Transparence", "SaveButton9Transparence"}) {
        touchObject->SendMessage(m);
    }
    touchObject->SendMessage("SaveButton8", "Door");
    EXPECT_EQ(data().showButton1Count, 0);
    EXPECT_EQ(data().showButton2Count, 0);
    EXPECT_EQ(data().showButton8Count, 0);
    EXPECT_EQ(data().showButton9Count, 0);
    EXPECT_TRUE(data().showButton8List.empty());
    touchObject->SendMessage("SaveTouchAxisTransparence");
    EXPECT_FLOAT_EQ(data().touchJoystickCount, 0.995f);
    // The expected colour belongs to the value 1, although the counter already reads 0.995.
    EXPECT_EQ(ColorOf("LeftAxis/Radius"), C1(1));
    EXPECT_EQ(ColorOf("RightAxis/Radius/Point"), C2(1));
    EXPECT_FALSE(ConsumeSave());
}

TEST_F(InputSystemTest, FadingRecoloursTheHighlightsOfButtonsOneAndNineOnly) {
    data().showButton1Count = data().showButton2Count = data().showButton9Count = 1;
    // A colour no highlight code would produce, so an untouched graphic can be told from a
    // recoloured one.
    const Color marker{0.1f, 0.2f, 0.3f, 0.4f};
    Child("Button2/Button")->GetComponent<Graphic>()->color = marker;
    touchObject->SendMessage("SaveButton1Transparence");
    touchObject->SendMessage("SaveButton2Transparence");
    touchObject->SendMessage("SaveButton9Transparence");
    EXPECT_EQ(ColorOf("Button1/Button"), C1(0.9f));
    EXPECT_EQ(ColorOf("Button9/Button"), C1(0.95f));
    EXPECT_EQ(ColorOf("Button2/Button"), marker);
}

TEST_F(InputSystemTest, SaveButton8RecordsEachNewKindOnceAfterTheHighlightIsLearnt) {
    // Set directly to learnt, which skips the 91 uses and leaves the kind list as the only reason
    // to save.
    data().showButton8Count = -1;
    touchObject->SendMessage("SaveButton8", "Tv");
    EXPECT_TRUE(ConsumeSave());
    EXPECT_EQ(data().showButton8List, (std::vector<std::string>{"Tv"}));
    touchObject->SendMessage("SaveButton8", "Tv");
    EXPECT_FALSE(ConsumeSave());
    touchObject->SendMessage("SaveButton8", "Door");
    EXPECT_TRUE(ConsumeSave());
    EXPECT_EQ(data().showButton8List, (std::vector<std::string>{"Tv", "Door"}));
}

TEST_F(InputSystemTest, ArrayHelpers) {
    const std::vector<std::string> list{"Player", "Door"};
    // No list at all counts as a list without the item.
    EXPECT_FALSE(TouchControls::ArrayCheckItem("Player", nullptr));
    EXPECT_TRUE(TouchControls::ArrayCheckItem("Door", list));
    EXPECT_FALSE(TouchControls::ArrayCheckItem("door", list));  // ordinal comparison
    EXPECT_EQ(TouchControls::AddArrayItem("Tv", list), (std::vector<std::string>{"Player", "Door", "Tv"}));
    EXPECT_EQ(TouchControls::AddArrayItem("Tv", {}), (std::vector<std::string>{"Tv"}));
}

// ---- highlights and ShowAll ---------------------------------------------------------------------

TEST_F(InputSystemTest, ShowAndHideHighlights) {
    data().button1Info = data().button8Info = true;  // no overlay in the way
    touchObject->SendMessage("ShowButton1");
    // Showing a button for the first time lifts its counter from 0 to 1, which is what lets later
    // uses fade it. This alone requests no save.
    EXPECT_EQ(data().showButton1Count, 1);
    EXPECT_EQ(ColorOf("Button1/Button"), C1(1));
    EXPECT_FALSE(ConsumeSave());
    data().showButton8Count = 0.5f;
    touchObject->SendMessage("ShowButton8");
    EXPECT_EQ(ColorOf("Button8/Button"), C1(0.5f));
    touchObject->SendMessage("HideButton8");
    EXPECT_EQ(ColorOf("Button8/Button"), Color(1, 1, 1, 0));
    data().showButton9Count = -1;
    data().button9Info = true;
    touchObject->SendMessage("ShowButton9");
    EXPECT_EQ(ColorOf("Button9/Button"), C1(-1));  // learnt: drawn with alpha -1, invisible
}

// A ridden motorbike as the touch controls see it.
GameObject* MakeRiddenMotorbike(World& world) {
    GameObject* bike = world.CreateObject("MT001Delivery");
    bike->tag = "Motorbike";
    bike->AddComponent<test::FakeVehicle>()->state = 1;
    // A rider is an inactive Player below the bike; on foot the tests use an active Player at the
    // root.
    world.CreateObject("Player", &bike->transform)->SetActive(false);
    return bike;
}

TEST_F(InputSystemTest, ShowAllOnFootTouchesOnlyButtonTwoAndTheSticks) {
    for (bool riding : {false, true}) {
        SCOPED_TRACE(riding ? "riding" : "on foot");
        // Starts each round from fresh data, so counters raised by ShowAll on foot cannot affect
        // the riding round.
        data() = Database::DefaultState(Database::kDefaultJson);
        data().button1Info = data().button2Info = true;
        data().money = 500;
        data().showButton8Count = 0.4f;
        data().showButton9Count = 0.3f;
        const Color marker{0.1f, 0.2f, 0.3f, 0.4f};
        for (const char* p : {"Button1/Button", "Button8/Button", "Button9/Button"})
            Child(p)->GetComponent<Graphic>()->color = marker;
        GameObject* scene = riding ? MakeRiddenMotorbike(h->world) : h->world.CreateObject("Player");
        touchObject->SendMessage("ShowAll");
        EXPECT_EQ(ColorOf("Button2/Button"), C1(1));
        EXPECT_TRUE(Child("LeftAxis/Radius")->ActiveSelf());
        EXPECT_EQ(ColorOf("LeftAxis/Radius"), C1(1));
        EXPECT_EQ(ColorOf("RightAxis/Radius/Point"), C2(1));
        EXPECT_EQ(Child("Button4")->ActiveSelf(), riding);  // the view button only while riding
        if (riding) {
            EXPECT_EQ(ColorOf("Button1/Button"), C1(1));  // shown because button 9 is below 0.5
            EXPECT_EQ(ColorOf("Button8/Button"), C1(0.4f));
            EXPECT_EQ(ColorOf("Button9/Button"), C1(0.3f));
        } else {
            for (const char* p : {"Button1/Button", "Button8/Button", "Button9/Button"}) EXPECT_EQ(ColorOf(p), marker);
        }
        // The on-foot Player has to be gone before the motorbike is built, or the second round
        // would hold both.
        h->world.Destroy(scene);
        h->Step();
    }
}

TEST_F(InputSystemTest, TheViewButtonShowsForARiderAndHidesOnFoot) {
    EXPECT_FALSE(Child("Button4")->ActiveSelf());
    touchObject->SendMessage("ShowViewButton");
    EXPECT_TRUE(Child("Button4")->ActiveInHierarchy());
    touchObject->SendMessage("HideViewButton");
    EXPECT_FALSE(Child("Button4")->ActiveSelf());
}

TEST_F(InputSystemTest, HideAllHidesTheHighlightsAndTheRings) {
    touchObject->SendMessage("ShowAll");
    // With the flag set, ShowButton1 only lights the highlight and no overlay opens.
    data().button1Info = true;
    touchObject->SendMessage("ShowButton1");
    touchObject->SendMessage("HideAll");
    for (const char* p : {"Button1/Button", "Button2/Button", "Button8/Button", "Button9/Button"})
        EXPECT_EQ(ColorOf(p), Color(1, 1, 1, 0)) << p;
    // Rings are hidden by deactivating their objects, highlights by a colour with alpha 0, so the
    // two need different checks.
    EXPECT_FALSE(Child("LeftAxis/Radius")->ActiveSelf());
    EXPECT_FALSE(Child("RightAxis/Radius")->ActiveSelf());
}

// ---- info overlay -------------------------------------------------------------------------------

const char* const kOrder[] = {"Button10", "Button11", "LeftAxis", "RightAxis", "Button1", "Button2", "Button3",
                              "Button4",  "Button5",  "Button6",  "Button7",   "Button8", "Button9", "Panel"};

// The order runs from back to front. Panel is last, at index 13, so an open overlay covers every
// control until the explained button is moved past it.
TEST_F(InputSystemTest, TheLayoutIsInItsDrawingOrder) {
    ASSERT_EQ(touchObject->transform.ChildCount(), 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(touchObject->transform.GetChild(i)->gameObject->name, kOrder[i]);
    for (const char* p : {"Panel/Text1", "Panel/Image1", "Panel/Text2", "Panel/Image2", "Panel/Text8", "Panel/Image8",
                          "Panel/Text9", "Panel/Image9", "LeftAxis/Radius/Point", "RightAxis/Radius/Point",
                          "Button1/Button", "Button2/Button", "Button8/Button", "Button9/Button"})
        EXPECT_NE(Child(p), nullptr) << p;
    EXPECT_FALSE(Child("Panel")->ActiveSelf());
}

TEST_F(InputSystemTest, AnInfoOverlayShowsOncePerSaveFileAndAnyOfTheFourButtonsDismissesIt) {
    for (int dismiss : {1, 2, 8, 9}) {
        SCOPED_TRACE(dismiss);
        // Clearing the flag lets the overlay open again for the next dismissing button.
        data().button8Info = false;
        touchObject->SendMessage("ShowButton8");
        ASSERT_TRUE(Child("Panel")->ActiveSelf());
        EXPECT_TRUE(Child("Panel/Text8")->ActiveSelf());
        EXPECT_TRUE(Child("Panel/Image8")->ActiveSelf());
        EXPECT_FALSE(Child("Panel/Text1")->ActiveSelf());
        EXPECT_EQ(ColorOf("Panel/Text8"), Constants::C1());
        EXPECT_EQ(ColorOf("Button8/Button"), C1(1));
        // Button8 moves from index 11 to the end, which shifts Panel from 13 to 12 and puts the
        // button at 13.
        EXPECT_EQ(SiblingIndex("Button8"), SiblingIndex("Panel") + 1);  // drawn above the overlay
        EXPECT_FALSE(touch->leftAxis->Enabled());
        EXPECT_FALSE(touch->rightAxis->Enabled());
        EXPECT_TRUE(data().button8Info);
        EXPECT_FALSE(ConsumeSave());

        touch->ButtonDown(dismiss);
        // Dismissal happens in a physics step while the button is held, so the press must last
        // long enough for one to run.
        h->Step(3);
        touch->ButtonUp(dismiss);
        h->Step(3);
        EXPECT_FALSE(Child("Panel")->ActiveSelf());
        // The rows are switched off one by one as well; a row left on would appear together with
        // the next explanation.
        for (Transform* row : Child("Panel")->transform.Children()) EXPECT_FALSE(row->gameObject->ActiveSelf());
        // Closing must put Button8 back at index 11, not merely hide the panel.
        for (int i = 0; i < 14; ++i) EXPECT_EQ(SiblingIndex(kOrder[i]), i) << kOrder[i];
        EXPECT_TRUE(touch->leftAxis->Enabled());
        EXPECT_TRUE(touch->rightAxis->Enabled());
    }
    // Once its flag is set the overlay never comes back for this save file.
    touchObject->SendMessage("ShowButton8");
    EXPECT_FALSE(Child("Panel")->ActiveSelf());
}

// ShowButton8 opens its overlay within the call, but this one waits. The checks at 0.9 s and 1.1 s
// bracket the one-second delay.
TEST_F(InputSystemTest, ShowButtonOneOpensItsOverlayAfterOneSecond) {
    touchObject->SendMessage("ShowButton1");
    h->Advance(0.9);
    EXPECT_FALSE(Child("Panel")->ActiveSelf());
    h->Advance(0.2);
    EXPECT_TRUE(Child("Panel")->ActiveSelf());
    EXPECT_TRUE(Child("Panel/Text1")->ActiveSelf());
    EXPECT_EQ(SiblingIndex("Button1"), SiblingIndex("Panel") + 1);
    // A held button dismisses at the next physics step; with none held nothing happens.
    h->Step(5);
    EXPECT_TRUE(Child("Panel")->ActiveSelf());
    Tap("Button1");
    EXPECT_FALSE(Child("Panel")->ActiveSelf());
}

TEST_F(InputSystemTest, DismissingAnOverlayShowsTheDeliveryAddressAgain) {
    GameObject* sm = h->world.CreateObject("SystemManager");
    // This panel has no DeliveryPause component, so hiding and restoring the address must work
    // without one.
    GameObject* panel = h->world.CreateObject("DeliveryPanel", &sm->transform);
    GameObject* adress = h->world.CreateObject("DeliveryAdress", &panel->transform);
    touchObject->SendMessage("Button9Info");
    EXPECT_FALSE(adress->ActiveSelf());
    touch->ButtonDown(2);  // not the explained button
    h->Step(3);
    EXPECT_FALSE(Child("Panel")->ActiveSelf());
    EXPECT_TRUE(adress->ActiveSelf());
}

// ---- blink --------------------------------------------------------------------------------------

// Frames of one blink from the highlight's current colour, with the peak alpha it reached.
struct Blink {
    int frames = 0;
    float peak = 0;
    // Stays false when the blink component is still there after 600 frames.
    bool ended = false;
};

// Steps frame by frame until the BlinkButton component is gone from the highlight, which is the
// sign that the blink is over. The alpha is sampled before that check, so the last frame counts
// towards the peak.
Blink RunBlink(InputSystemTest& t, GameObject* touchObject, Harness& h, Graphic* highlight) {
    touchObject->SendMessage("BlinkButton8");
    Blink b;
    while (b.frames < 600) {
        h.Step();
        ++b.frames;
        b.peak = std::max(b.peak, highlight->color.a);
        if (!highlight->gameObject->GetComponent<BlinkButton>()) {
            b.ended = true;
            break;
        }
    }
    return b;
}

TEST_F(InputSystemTest, BlinkFadesInOnceThenOutAndRemovesItself) {
    Graphic* highlight = Child("Button8/Button")->GetComponent<Graphic>();
    const Blink fromHidden = RunBlink(*this, touchObject, *h, highlight);
    ASSERT_TRUE(fromHidden.ended);
    EXPECT_GE(fromHidden.peak, 0.99f);
    EXPECT_EQ(highlight->color, Color(1, 1, 1, 0));

    // From alpha -1 the fade-in has about twice the way to go as from 0, hence more frames.
    highlight->color = C1(-1);  // a learnt button 8 after ShowAll
    const Blink fromLearnt = RunBlink(*this, touchObject, *h, highlight);
    ASSERT_TRUE(fromLearnt.ended);
    EXPECT_GT(fromLearnt.frames, fromHidden.frames);
}

TEST_F(InputSystemTest, OneBlinkAtATimeAndHideButton8StopsIt) {
    Transform* highlight = touchObject->transform.Find("Button8/Button");
    touchObject->SendMessage("BlinkButton8");
    touchObject->SendMessage("BlinkButton8");
    // Checked before any frame runs, so the second message must be refused at once and not cleaned
    // up later.
    EXPECT_EQ(highlight->gameObject->GetComponents<BlinkButton>().size(), 1u);
    h->Step(3);
    touchObject->SendMessage("HideButton8");
    EXPECT_EQ(ColorOf("Button8/Button"), Color(1, 1, 1, 0));
    touchObject->SendMessage("BlinkButton8");  // a new blink may start at once
    // A single component together with a visible alpha shows that the new blink is running and the
    // stopped one has not lingered beside it.
    h->Step();
    EXPECT_EQ(highlight->gameObject->GetComponents<BlinkButton>().size(), 1u);
    EXPECT_GT(ColorOf("Button8/Button").a, 0);
}

}  // namespace
}  // namespace kal::test
