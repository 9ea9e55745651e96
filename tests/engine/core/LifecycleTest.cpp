// The lifecycle rules every game component relies on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/World.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Checks when a world calls the hooks of its components, by having probe components write each
// call into one shared list. The fixture points this pointer at its own log for the length of a
// test, and probes append their label and the hook's name. A test changes objects or components,
// runs frames with h.Step() and compares Take(), which also empties the log, so a comparison
// covers just what happened since the last one. Further tests use the same harness to check
// lookups, messages and the teardown of object trees.
std::vector<std::string>* journal = nullptr;

// Records its hooks in the journal; local classes derive from it to add or replace single hooks.
// The label is read at the moment of the call, so a probe made with AddComponent logs Awake and
// OnEnable as "p" even if its label is set on the same line.
struct Probe : Component {
    KAL_COMPONENT(Probe)
    std::string label = "p";
    void Note(const char* what) {
        // TearDown clears the pointer before the harness is destroyed, so hooks that run during
        // that destruction write nothing.
        if (journal) journal->push_back(label + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Describing the field lets a template set it by name, which happens before Awake.
    static void Describe(TypeBuilder<Probe>& t) { t.Field("label", &Probe::label); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Templates ask for the type by the string "Probe", so it has to be registered before one
        // is instantiated. SetUp runs before each test, so the same type is registered again and
        // again.
        RegisterComponent<Probe>();
        journal = &log;
    }
    void TearDown() override { journal = nullptr; }
    // Hands over the entries and leaves the log empty. The journal keeps pointing at the same
    // vector, so recording simply goes on.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    using V = std::vector<std::string>;
    std::vector<std::string> log;
    test::Harness h;
};

TEST_F(Lifecycle, AddComponentOnActiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
    GameObject* go = h.world.CreateObject("A");
    go->AddComponent<Probe>();
    // Both hooks have run by the time AddComponent returns; Start waits for the next frame.
    EXPECT_EQ(Take(), (V{"p:Awake", "p:OnEnable"}));
    h.Step();
    EXPECT_EQ(Take(), (V{"p:Start", "p:Update"}));
    h.Step();
    EXPECT_EQ(Take(), (V{"p:Update"}));
}

TEST_F(Lifecycle, ObjectCreatedInactiveAwakesOnlyWhenActivated) {
    h.assets.AddTemplate(R"({"name": "T", "active": false, "components": [{"type": "Probe"}]})");
    GameObject* go = h.world.Instantiate("T");
    // Three whole frames pass without a single hook, Awake included, because the object has not
    // been active yet.
    h.Step(3);
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    // Activation runs the hooks inside SetActive itself, before any frame.
    EXPECT_EQ(Take(), (V{"p:Awake", "p:OnEnable"}));
    h.Step();
    EXPECT_EQ(Take(), (V{"p:Start", "p:Update"}));
}

TEST_F(Lifecycle, DisablingTheComponentAndDeactivatingTheObjectBothPauseWithoutRepeatingAwakeOrStart) {
    GameObject* go = h.world.CreateObject("A");
    auto* p = go->AddComponent<Probe>();
    h.Step();
    Take();
    p->SetEnabled(false);
    // The frame spent disabled leaves no entry, which is why OnDisable and OnEnable stand side by
    // side in the expected list.
    h.Step();
    p->SetEnabled(true);
    h.Step();
    EXPECT_EQ(Take(), (V{"p:OnDisable", "p:OnEnable", "p:Update"}));
    go->SetActive(false);
    h.Step();
    go->SetActive(true);
    h.Step();
    EXPECT_EQ(Take(), (V{"p:OnDisable", "p:OnEnable", "p:Update"}));
    // A disabled component under a deactivated object: nothing on reactivation.
    p->SetEnabled(false);
    // The component is already disabled, so switching its object off and on adds nothing to the
    // one OnDisable that came from SetEnabled.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (V{"p:OnDisable"}));
}

TEST_F(Lifecycle, StartRunsOnlyOnceAndOnlyWhileEnabled) {
    h.assets.AddTemplate(R"({"name": "T", "components": [{"type": "Probe", "enabled": false}]})");
    GameObject* go = h.world.Instantiate("T");
    EXPECT_EQ(Take(), (V{"p:Awake"}));  // Awake even while disabled
    h.Step(2);
    EXPECT_TRUE(Take().empty());
    go->GetComponent<Probe>()->SetEnabled(true);
    h.Step();
    // Off and on again with no frame between still runs both hooks, but Start does not come a
    // second time.
    go->GetComponent<Probe>()->SetEnabled(false);
    go->GetComponent<Probe>()->SetEnabled(true);
    h.Step();
    EXPECT_EQ(Take(), (V{"p:OnEnable", "p:Start", "p:Update", "p:OnDisable", "p:OnEnable", "p:Update"}));
}

// Each pass visits only the classes that have its method, a method inherited from a base class
// included, in creation order; a component disabled before its first frame starts when enabled.
TEST_F(Lifecycle, EachPassRunsEveryClassThatHasItsMethodInCreationOrder) {
    // Its empty Update still counts as an override, so the class is visited in the update pass
    // while leaving no entry there.
    struct Late : Probe {
        KAL_COMPONENT(Late)
        void Update() override {}
        void LateUpdate() override { Note("LateUpdate"); }
        static void Describe(TypeBuilder<Late>&) {}
    };
    // Derives from Component directly, so it logs only its fixed updates and no Start.
    struct Fixed : Component {
        KAL_COMPONENT(Fixed)
        void FixedUpdate() override {
            if (journal) journal->push_back("f:FixedUpdate");
        }
        static void Describe(TypeBuilder<Fixed>&) {}
    };
    // Defines no hook of its own; the Update it gets from Probe must still be found.
    struct Inherits : Probe {
        KAL_COMPONENT(Inherits)
        static void Describe(TypeBuilder<Inherits>&) {}
    };
    struct Idle : Component {
        KAL_COMPONENT(Idle)
        static void Describe(TypeBuilder<Idle>&) {}
    };
    EXPECT_EQ(Idle().FrameHooks(), 0u);
    EXPECT_EQ(Late().FrameHooks(), unsigned(kHookUpdate | kHookLateUpdate));
    // The mask covers the per-frame passes only: Probe also has Awake and Start, yet nothing but
    // the update bit is set.
    EXPECT_EQ(Inherits().FrameHooks(), unsigned(kHookUpdate));
    EXPECT_EQ(Fixed().FrameHooks(), unsigned(kHookFixedUpdate));

    GameObject* go = h.world.CreateObject("A");
    go->AddComponent<Late>()->label = "late";
    go->AddComponent<Idle>();
    go->AddComponent<Fixed>();
    auto* inherits = go->AddComponent<Inherits>();
    inherits->label = "inherits";
    go->AddComponent<Probe>();
    auto* waiting = go->AddComponent<Probe>();
    waiting->label = "waiting";
    waiting->SetEnabled(false);
    // Drops the Awake and OnEnable entries, which were logged before the labels were set.
    Take();
    // Each frame of 0.02 s brings exactly one FixedUpdate here. All the Starts come before it, and
    // LateUpdate follows the Updates.
    h.Step(1, 0.02f);
    EXPECT_EQ(Take(), (V{"late:Start", "inherits:Start", "p:Start", "f:FixedUpdate", "inherits:Update", "p:Update",
                         "late:LateUpdate"}));
    h.Step(1, 0.02f);
    waiting->SetEnabled(true);
    h.Step(1, 0.02f);
    // Covers two frames with the enabling between them. The waiting probe starts at the head of
    // the second frame, but updates after "p" because it was created later.
    EXPECT_EQ(Take(),
              (V{"f:FixedUpdate", "inherits:Update", "p:Update", "late:LateUpdate", "waiting:OnEnable", "waiting:Start",
                 "f:FixedUpdate", "inherits:Update", "p:Update", "waiting:Update", "late:LateUpdate"}));
}

// Components enabled during a pass: a later one runs in the same pass, an earlier one from the
// next; many disabled ones and enabled again keep creation order.
TEST_F(Lifecycle, ComponentsEnabledDuringAPassRunInCreationOrder) {
    struct Switch : Probe {
        KAL_COMPONENT(Switch)
        std::function<void()> onUpdate;
        void Update() override {
            // Logged before the callback runs, so "switch:Update" precedes whatever the callback
            // enables.
            Probe::Update();
            // Calling an empty std::function would throw, and the callback is unset in most
            // frames.
            if (onUpdate) onUpdate();
        }
        static void Describe(TypeBuilder<Switch>&) {}
    };
    GameObject* go = h.world.CreateObject("A");
    auto* early = go->AddComponent<Probe>();
    early->label = "early";
    auto* toggle = go->AddComponent<Switch>();
    toggle->label = "switch";
    auto* late = go->AddComponent<Probe>();
    late->label = "late";
    std::vector<Probe*> idle;
    // Forty more probes, created after the others, make the disabled ones far outnumber the
    // enabled.
    for (int i = 0; i < 40; ++i) {
        idle.push_back(h.world.CreateObject("I")->AddComponent<Probe>());
        idle.back()->label = "i" + std::to_string(i);
    }
    // Gets every Start out of the way, so the lists below hold only enabling and updates.
    h.Step();
    for (Probe* p : idle) p->SetEnabled(false);
    early->SetEnabled(false);
    late->SetEnabled(false);
    // Three frames with almost everything disabled, so the passes have settled before components
    // come back.
    h.Step(3);
    Take();
    toggle->onUpdate = [&] {
        early->SetEnabled(true);
        late->SetEnabled(true);
        toggle->onUpdate = nullptr;
    };
    h.Step();
    EXPECT_EQ(Take(), (V{"switch:Update", "early:OnEnable", "late:OnEnable", "late:Update"}));
    // Enabled in the opposite order to creation: OnEnable follows the calls, i20 then i5, while
    // the updates go back to i5 then i20.
    idle[20]->SetEnabled(true);
    idle[5]->SetEnabled(true);
    h.Step();
    EXPECT_EQ(Take(), (V{"i20:OnEnable", "i5:OnEnable", "early:Update", "switch:Update", "late:Update", "i5:Update",
                         "i20:Update"}));
}

TEST_F(Lifecycle, ChildrenWakeAfterTheirParentWithAllReferencesInPlace) {
    // The labels come from the template, and seeing them already in the Awake entries shows that
    // fields are filled in before the hooks run.
    h.assets.AddTemplate(R"({"name": "T", "components": [{"type": "Probe", "label": "root"}],
        "children": [{"name": "C", "components": [{"type": "Probe", "label": "child"}]}]})");
    h.world.Instantiate("T");
    EXPECT_EQ(Take(), (V{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));
}

TEST_F(Lifecycle, DestroyHidesAtOnceAndRunsHooksAtTheEndOfTheFrame) {
    // Destroys its victim during its own Update and looks it up straight afterwards, in the same
    // call.
    struct Killer : Component {
        KAL_COMPONENT(Killer)
        Ref<GameObject> victim;
        // Starts as true so that the test fails if Update never reaches the lookup.
        bool seenAfter = true;
        void Update() override {
            // The reference tests false once its object is gone, so later frames do nothing.
            if (!victim) return;
            Destroy(victim.Get());
            seenAfter = GameObject::Find("Victim") != nullptr;
            if (journal) journal->push_back("destroyed");
        }
        static void Describe(TypeBuilder<Killer>&) {}
    };
    RegisterComponent<Killer>();
    GameObject* victim = h.world.CreateObject("Victim");
    victim->AddComponent<Probe>();
    GameObject* child = h.world.CreateObject("Child", &victim->transform);
    child->AddComponent<Probe>()->label = "c";
    // Runs the Starts of victim and child now, so that the list compared later holds one frame
    // only.
    h.Step();
    Take();
    auto* k = h.world.CreateObject("K")->AddComponent<Killer>();
    k->victim = victim;
    h.Step();
    EXPECT_FALSE(k->seenAfter);
    const V got = Take();
    // The victim's own Update ran before the killer's; then the hooks at the end of the frame.
    EXPECT_EQ(got,
              (V{"p:Update", "c:Update", "destroyed", "p:OnDisable", "p:OnDestroy", "c:OnDisable", "c:OnDestroy"}));
    EXPECT_FALSE(k->victim);
    // Only the killer's object is left; the child went with its parent.
    EXPECT_EQ(h.world.ObjectCount(), 1u);
}

TEST_F(Lifecycle, DestroyingManySiblingsKeepsTheOthersInOrder) {
    // A hook that destroys a sibling at the end of the frame joins the same teardown.
    struct TakesAlong : Component {
        KAL_COMPONENT(TakesAlong)
        GameObject* other = nullptr;
        // Runs while the world is already tearing objects down, so this request arrives in the
        // middle of that work.
        void OnDestroy() override { Destroy(other); }
        static void Describe(TypeBuilder<TakesAlong>&) {}
    };
    RegisterComponent<TakesAlong>();
    GameObject* parent = h.world.CreateObject("Parent");
    GameObject* doomed = h.world.CreateObject("Doomed");  // destroyed with its child in the same frame
    std::vector<GameObject*> kids;
    for (int i = 0; i < 12; ++i) kids.push_back(h.world.CreateObject(std::to_string(i), &parent->transform));
    // Created under the doomed object and then moved to kid 3, so it must survive the end of its
    // first parent.
    h.world.CreateObject("Inner", &doomed->transform)->transform.SetParent(&kids[3]->transform);
    // Kid 4 is destroyed below and takes 11 along, although 11 is not in the loop.
    kids[4]->AddComponent<TakesAlong>()->other = kids[11];
    h.Step();
    // Removes 0, 2, 4, 6, 8 and 10. With 11 gone too, the odd kids 1 to 9 remain; pointers to the
    // others must not be used after the Step.
    for (int i = 0; i < 12; i += 2) h.world.Destroy(kids[static_cast<size_t>(i)]);
    h.world.Destroy(doomed);
    h.Step();
    std::vector<std::string> left;
    for (Transform* c : parent->transform.Children()) left.push_back(c->gameObject->name);
    EXPECT_EQ(left, (V{"1", "3", "5", "7", "9"}));
    // Indices close up after removal: 1 is at 0, 3 at 1 and 5 at 2.
    EXPECT_EQ(kids[5]->transform.GetSiblingIndex(), 2);
    EXPECT_EQ(kids[3]->transform.ChildCount(), 1);  // a child moved away from a destroyed parent stays
    EXPECT_EQ(h.world.ObjectCount(), 7u);           // Parent, five children and Inner
    // Takes the remaining five kids along and Inner too, as it now hangs below kid 3.
    h.world.Destroy(parent);
    h.Step();
    EXPECT_EQ(h.world.ObjectCount(), 0u);
}

// A camera that swaps one view component for another in one frame must not find the one it just
// removed: removal hides a component from lookups and messages at once; its hooks still run at the
// end of the frame.
TEST_F(Lifecycle, AComponentAskedToGoIsNoLongerFoundNorMessaged) {
    struct View : Component {
        KAL_COMPONENT(View)
        int pokes = 0;
        void Poke() { ++pokes; }
        // SendMessage finds methods by the name given here, so the count would stay at 0 for the
        // wrong reason without it.
        static void Describe(TypeBuilder<View>& t) { t.Method("Poke", &View::Poke); }
    };
    RegisterComponent<View>();
    GameObject* cam = h.world.CreateObject("Cam");
    View* view = cam->AddComponent<View>();
    auto* probe = cam->AddComponent<Probe>();
    h.Step();
    Take();

    Destroy(view);
    Destroy(probe);
    EXPECT_EQ(cam->GetComponent<View>(), nullptr);
    EXPECT_TRUE(cam->GetComponents<Probe>().empty());
    EXPECT_TRUE(cam->GetComponentsInChildren<View>().empty());
    EXPECT_EQ(cam->GetComponentByName("View"), nullptr);
    cam->SendMessage("Poke");
    // The removed component may still be read because its destruction waits for the end of the
    // frame; after the Step below, this pointer is no longer valid.
    EXPECT_EQ(view->pokes, 0) << "no messages on the way out";

    // Added again in the same frame, the new one is the one found.
    View* again = cam->AddComponent<View>();
    EXPECT_EQ(cam->GetComponent<View>(), again);
    h.Step();
    EXPECT_EQ(Take(), (V{"p:OnDisable", "p:OnDestroy"})) << "its own hooks still run at the end of the frame";
    EXPECT_EQ(cam->GetComponent<View>(), again);
}

TEST_F(Lifecycle, AComponentThatRemovesItsObjectInAwakeNeverStarts) {
    struct Quitter : Probe {
        KAL_COMPONENT(Quitter)
        void Awake() override {
            Probe::Awake();
            // Destruction waits for the end of the frame, so OnEnable still follows this Awake.
            Destroy(gameObject);
        }
        static void Describe(TypeBuilder<Quitter>&) {}
    };
    RegisterComponent<Quitter>();
    h.world.CreateObject("Duplicate")->AddComponent<Quitter>();
    h.Step(2);
    // The object is removed without Start or Update having run, even though two frames were
    // stepped, and OnDisable still pairs with OnEnable.
    EXPECT_EQ(Take(), (V{"p:Awake", "p:OnEnable", "p:OnDisable", "p:OnDestroy"}));
}

TEST_F(Lifecycle, FindSeesActiveObjectsOnlyWhileChildPathsSeeInactiveOnes) {
    h.assets.AddTemplate(R"({"name": "Panel", "children": [
        {"name": "Buttons", "active": false, "children": [{"name": "Play"}]}]})");
    GameObject* panel = h.world.Instantiate("Panel");
    // Set by hand so that the lookups do not depend on the name Instantiate gives the object.
    panel->name = "Panel";
    EXPECT_EQ(GameObject::Find("Panel"), panel);
    // Play is switched on itself but sits under an inactive parent, which is enough to hide it
    // from the global search.
    EXPECT_EQ(GameObject::Find("Play"), nullptr);
    EXPECT_EQ(GameObject::Find("Panel/Buttons/Play"), nullptr);
    Transform* play = panel->transform.Find("Buttons/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->gameObject->ActiveInHierarchy());
    EXPECT_TRUE(play->gameObject->ActiveSelf());
    // Only the parent's own flag was off, so switching it on makes Play active without touching
    // Play.
    play->Parent()->gameObject->SetActive(true);
    EXPECT_EQ(GameObject::Find("Play"), play->gameObject);
    EXPECT_EQ(GameObject::Find("Panel/Buttons/Play"), play->gameObject);
    EXPECT_EQ(panel->transform.Find("Buttons/Missing"), nullptr);
}

TEST_F(Lifecycle, TagsFindActiveObjectsOnly) {
    GameObject* a = h.world.CreateObject("A");
    GameObject* b = h.world.CreateObject("B");
    a->tag = b->tag = "Adress";
    b->SetActive(false);
    // Both objects carry the tag, so the missing one is left out only because it is inactive.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Adress"), (std::vector<GameObject*>{a}));
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

// The tree is r with children a and b, and a1 below a. Visiting level by level would give r, a, b,
// a1, so the expected order tells the two walks apart.
TEST_F(Lifecycle, GetComponentsInChildrenWalksDepthFirstAndSkipsInactiveUnlessAsked) {
    GameObject* root = h.world.CreateObject("R");
    root->AddComponent<Probe>()->label = "r";
    GameObject* a = h.world.CreateObject("A", &root->transform);
    a->AddComponent<Probe>()->label = "a";
    GameObject* a1 = h.world.CreateObject("A1", &a->transform);
    a1->AddComponent<Probe>()->label = "a1";
    GameObject* b = h.world.CreateObject("B", &root->transform);
    b->AddComponent<Probe>()->label = "b";
    b->SetActive(false);
    auto labels = [](const std::vector<Probe*>& v) {
        std::vector<std::string> out;
        for (auto* p : v) out.push_back(p->label);
        return out;
    };
    EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>()), (V{"r", "a", "a1"}));
    // Passing true brings back the inactive branch in its usual place, after everything below a.
    EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>(true)), (V{"r", "a", "a1", "b"}));
}

}  // namespace
}  // namespace kal
