// The rules of the shell that do not need the whole game running: the staged bar, the loading
// text, the Christmas season, the profile figures and the level-of-detail pass.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiComponents.h"
#include "game/shell/LoadPanel.h"
#include "game/shell/ProfilePanel.h"
#include "game/shell/StagedProgress.h"
#include "game/shell/SystemManager.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Records which steps the stage machine started, with the bar value at that moment.
class StageProbe : public Component {
    KAL_COMPONENT(StageProbe)
    Ref<Slider> slider;
    // The first name only fills index 0: it has no method here, and the first call the tests
    // expect is Step2, when the first quarter is full.
    std::vector<std::string> functions{"First", "Step2", "Step3", "Step4"};
    int functionCount = 0;
    // Progress within the current stage, not the whole bar; with four names a stage is full at
    // 0.25.
    float progress = 0;
    std::vector<std::pair<std::string, float>> calls;
    void Update() override {
        // Nothing runs until a test assigns the slider. This check also covers the recording
        // methods below, which read slider->value unguarded when the stage machine calls them.
        if (slider) staged::Step(*this, *slider, functions, functionCount, progress, 1.5f, Time::deltaTime);
    }
    void Step2() { calls.emplace_back("Step2", slider->value); }
    void Step3() { calls.emplace_back("Step3", slider->value); }
    void Step4() { calls.emplace_back("Step4", slider->value); }
    // Not in the functions list: the stage machine calls it by this name once the last stage is
    // over.
    void Done() { calls.emplace_back("Done", slider->value); }
    // The stage machine is handed names as strings, so a method has to be registered here under
    // exactly the name it is called by.
    static void Describe(TypeBuilder<StageProbe>& t) {
        t.Method("Step2", &StageProbe::Step2)
            .Method("Step3", &StageProbe::Step3)
            .Method("Step4", &StageProbe::Step4)
            .Method("Done", &StageProbe::Done);
    }
};

TEST(StagedProgress, FourStagesFillTheBarInQuartersAndEndWithDone) {
    RegisterUiComponents();
    RegisterComponent<StageProbe>();
    test::Harness h;
    GameObject* go = h.world.CreateObject("Stages");
    auto* slider = go->AddComponent<Slider>();
    auto* probe = go->AddComponent<StageProbe>();
    probe->slider = slider;
    h.Advance(3.0);

    // Each stage lasts 1 / 1.5 s: four stages end after about 2.67 s; Done follows once.
    ASSERT_GE(probe->calls.size(), 4u);
    // Each name is paired with the bar at the end of the stage before it: Step2 starts at 0.25,
    // and Done comes at 1.0 after Step4's quarter.
    const char* names[] = {"Step2", "Step3", "Step4", "Done"};
    const float bars[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(probe->calls[static_cast<size_t>(i)].first, names[i]);
        EXPECT_NEAR(probe->calls[static_cast<size_t>(i)].second, bars[i], 0.01f) << names[i];
    }
    EXPECT_EQ(probe->functionCount, 3) << "the step index never runs past the last name";
}

TEST(StagedProgress, LastStageEndingAHairBelowFullStillCallsDone) {
    RegisterUiComponents();
    RegisterComponent<StageProbe>();
    test::Harness h;
    GameObject* go = h.world.CreateObject("Stages");
    auto* slider = go->AddComponent<Slider>();
    auto* probe = go->AddComponent<StageProbe>();
    probe->slider = slider;
    // The last stage is over (progress at a full quarter) but the sum stays just below 1.
    probe->functionCount = 3;
    // Together with index 3 this puts the probe at the end of the last stage without playing the
    // first three. A finish check that relied on the bar being exactly 1 could miss Done here.
    probe->progress = 0.25f;
    slider->value = 0.9999f;
    h.Step(2);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // called.
    ASSERT_FALSE(probe->calls.empty());
    EXPECT_EQ(probe->calls.back().first, "Done");
    EXPECT_EQ(probe->functionCount, 3);
}

TEST(LoadPanelText, PercentageIsCutNotRounded) {
    // 0.4286 gives 42.86, which rounding would turn into 43, and 0.999 must not read as 100. 0.42f
    // is stored slightly below 0.42: multiplied by 100 in float it comes to 42, but in double it
    // would be cut to 41.
    const struct {
        float bar;
        const char* percent;
    } cases[] = {{0, "(0%)"}, {0.42f, "(42%)"}, {0.4286f, "(42%)"}, {0.999f, "(99%)"}, {1, "(100%)"}};
    for (const auto& c : cases) EXPECT_EQ(LoadPanel::Percent(c.bar), c.percent) << c.bar;
    EXPECT_EQ(LoadPanel::LoadingText(0.4286f, "\\Loja de Motos\\Moto4"),
              "Carregando... (42%)\n\n\\Loja de Motos\\Moto4");
}

TEST(LoadPanelSeason, ChristmasRunsFromSixteenNovemberToNewYearsEve) {
    // The pairs straddle both ends of the season. 1 December shows that the day limit of 16
    // applies to November alone, and 16 June that the day without the month is not enough.
    const struct {
        int month, day;
        bool season;
    } cases[] = {{11, 15, false}, {11, 16, true}, {11, 30, true},  {12, 1, true},
                 {12, 31, true},  {1, 1, false},  {10, 20, false}, {6, 16, false}};
    for (const auto& c : cases) {
        LocalTime t;
        t.year = 2026, t.month = c.month, t.day = c.day;
        EXPECT_EQ(LoadPanel::IsChristmasSeason(t), c.season) << c.day << "/" << c.month;
    }
}

TEST(ProfileFigures, VehicleValueComesFromTheStockPrices) {
    Data d;
    d.money = 1200;
    d.stockMotorbikes = {{"MT1", 0, 1000}, {"MT2", 1, 2000}, {"BCM1", 3, 500}};
    d.userMotorbikes = {{"MT1", 0, 1000}, {"BCM1", 3, 500}};
    ProfilePanel::Figures f = ProfilePanel::Compute(d);
    EXPECT_EQ(f.money, 1200);
    // 1000 for MT1 plus 500 for BCM1; the patrimony adds the money, 1200 + 1500 = 2700. Owned and
    // stock prices agree here, so this case cannot tell which of them was used.
    EXPECT_EQ(f.vehicles, 1500);
    EXPECT_EQ(f.patrimony, 2700);

    // The stock price counts, not the price stored with the owned record; an owned vehicle the
    // stock does not list adds nothing.
    d.userMotorbikes = {{"MT2", 1, 1}, {"Ghost", 9, 99999}};
    f = ProfilePanel::Compute(d);
    // MT2 counts at its stock price of 2000 although the owned record says 1, and Ghost's 99999 is
    // left out.
    EXPECT_EQ(f.vehicles, 2000);
    EXPECT_EQ(ProfilePanel::GetIndex({"Ghost", 0, 0}, d.stockMotorbikes), -1);
    // The name now stands at indexes 0 and 3; a search that stopped at the first match would
    // return 0.
    d.stockMotorbikes.push_back({"MT1", 0, 1500});
    EXPECT_EQ(ProfilePanel::GetIndex({"MT1", 0, 0}, d.stockMotorbikes), 3) << "the last record of that name";
}

TEST(LevelOfDetail, ThresholdFromTheNumberAfterTheOneUnderscore) {
    // The whole text after a single underscore must be a number, otherwise the threshold is 100:
    // "25x" is refused, not read as 25. The part before the underscore may be empty, as in "_40".
    const struct {
        const char* name;
        float threshold;
    } cases[] = {{"Tree_250", 250}, {"Block_30", 30},  {"Tree", 100},     {"Tree_2_50", 100},
                 {"Tree_", 100},    {"Tree_abc", 100}, {"Tree_25x", 100}, {"_40", 40}};
    for (const auto& c : cases) EXPECT_EQ(SystemManager::LodThreshold(c.name), c.threshold) << c.name;
}

class LevelOfDetailPass : public ::testing::Test {
protected:
    // The harness is a fixture member, so its world already exists when these types are
    // registered; objects are added only afterwards, in the test bodies.
    void SetUp() override {
        RegisterRenderComponents();
        RegisterComponent<SystemManager>();
    }
    // A motorbike with renderers at the part paths the pass knows (no rear suspension).
    GameObject* Bike(const Vec3& at) {
        GameObject* bike = h.world.CreateObject("Bike");
        bike->tag = "Motorbike";
        bike->transform.SetPosition(at);
        Transform* parent = &bike->transform;
        // Each new object becomes the parent of the next, so the loop ends with parent at the
        // innermost "Bone", from which the front and rear branches start.
        for (const char* name : {"RotZ", "RotX", "Motorcycle1", "Armature", "Bone.016", "Bone"})
            parent = &h.world.CreateObject(name, parent)->transform;
        Transform* bone = parent;
        Transform* front =
            &h.world.CreateObject("Bone.018", &h.world.CreateObject("Bone.003", bone)->transform)->transform;
        Transform* fork = &h.world.CreateObject("Bone.004", front)->transform;
        Transform* back = &h.world.CreateObject("Bone.001", bone)->transform;
        // The two wheel bones are created inside the list itself. Renderers are appended to parts,
        // so a second call adds to those of the first bike.
        for (auto [p, name] : std::initializer_list<std::pair<Transform*, const char*>>{
                 {bone, "Chassi"},
                 {front, "Steer"},
                 {fork, "SuspensionFront"},
                 {&h.world.CreateObject("Bone.005", fork)->transform, "WheelFront"},
                 {&h.world.CreateObject("Bone.002", back)->transform, "WheelBack"}})
            parts.push_back(h.world.CreateObject(name, p)->AddComponent<MeshRenderer>());
        return bike;
    }
    // The manager's player field is not assigned here; the component is left to find the tagged
    // object itself. The tests step the world once between this call and the pass.
    SystemManager* Manager(const Vec3& playerAt) {
        GameObject* player = h.world.CreateObject("Player");
        player->tag = "Player";
        player->transform.SetPosition(playerAt);
        GameObject* root = h.world.CreateObject("SystemManager");
        auto* m = root->AddComponent<SystemManager>();
        return m;
    }
    test::Harness h;
    std::vector<MeshRenderer*> parts;
};

TEST_F(LevelOfDetailPass, MotorbikePartsShowUpToThirtyUnits) {
    // The limit is inclusive for motorbike parts: at exactly 30 they still show, whereas scenery
    // at exactly its threshold is hidden.
    const struct {
        float distance;
        bool shown;
    } cases[] = {{29.9f, true}, {30.0f, true}, {30.01f, false}};
    for (const auto& c : cases) {
        // The previous round destroyed its bike, so the pointers left in parts must not be read
        // again.
        parts.clear();
        Bike({c.distance, 0, 0});
        SystemManager* m = Manager({0, 0, 0});
        h.Step();
        m->LevelOfDetail();
        for (MeshRenderer* r : parts) EXPECT_EQ(r->Enabled(), c.shown) << c.distance << " " << r->Name();
        // Player, manager and bike are built anew under the same names and tags each round, so the
        // old ones have to go first, with a step after the Destroy calls.
        for (GameObject* root : h.world.RootObjects()) h.world.Destroy(root);
        h.Step();
    }
}

TEST_F(LevelOfDetailPass, SceneryBelowItsThresholdStaysAndComesBack) {
    GameObject* near = h.world.CreateObject("Arvore_30");
    GameObject* far = h.world.CreateObject("Predio");     // no number: 100
    GameObject* odd = h.world.CreateObject("Poste_1_2");  // two "_": 100
    for (GameObject* go : {near, far, odd}) go->tag = "LOD";
    near->transform.SetPosition({30, 0, 0});
    far->transform.SetPosition({0, 0, 100});
    // Half a unit inside the default of 100; had either number in the name been taken as the
    // threshold, the object would be hidden.
    odd->transform.SetPosition({0, 0, 99.5f});
    SystemManager* m = Manager({0, 0, 0});
    h.Step();
    m->LevelOfDetail();
    EXPECT_FALSE(near->ActiveSelf()) << "exactly at the threshold is hidden";
    EXPECT_FALSE(far->ActiveSelf());
    EXPECT_TRUE(odd->ActiveSelf());

    // Hidden objects stay managed: the pass shows them again when the player comes near.
    GameObject::Find("Player")->transform.SetPosition({1, 0, 1});
    // From (1, 0, 1) the first object is about 29.02 away, under its 30, and the second about
    // 99.005, under 100, so a move of little more than one unit brings both back.
    m->LevelOfDetail();
    EXPECT_TRUE(near->ActiveSelf());
    EXPECT_TRUE(far->ActiveSelf());
}

}  // namespace
}  // namespace kal
