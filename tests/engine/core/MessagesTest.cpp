// Named messages, delayed calls, time and tasks.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Keeps a trace of each call, so tests can check content and order: got stores texts, ticks counts
// calls that carry none. Describe ties each name to a method, and those names are what SendMessage
// and Invoke are given below.
struct Receiver : Component {
    KAL_COMPONENT(Receiver)
    std::vector<std::string> got;
    int ticks = 0;
    void Ping() { got.push_back("Ping"); }
    void Say(const std::string& s) { got.push_back("Say " + s); }
    void Tick() { ++ticks; }
    void SelfDestruct() { Destroy(gameObject); }
    static void Describe(TypeBuilder<Receiver>& t) {
        t.Method("Ping", &Receiver::Ping).Method("Say", &Receiver::Say).Method("Tick", &Receiver::Tick);
        t.Method("SelfDestruct", &Receiver::SelfDestruct);
    }
};

// Lives outside the component so that it can still be read once an Other has been destroyed, when
// its own pings is gone. It outlasts a single test, so a test that reads it sets it to 0 first.
int otherPingsTotal = 0;

struct Other : Component {
    KAL_COMPONENT(Other)
    int pings = 0;
    void Ping() {
        ++pings;
        ++otherPingsTotal;
    }
    static void Describe(TypeBuilder<Other>& t) { t.Method("Ping", &Other::Ping); }
};

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponent<Receiver>();
        RegisterComponent<Other>();
        go = h.world.CreateObject("R");
        r = go->AddComponent<Receiver>();
        o = go->AddComponent<Other>();
    }
    // The world inside h holds the object and both components. The three pointers below only look
    // at them and must not be followed once the object is destroyed.
    test::Harness h;
    GameObject* go = nullptr;
    Receiver* r = nullptr;
    Other* o = nullptr;
};

TEST_F(Messages, SendMessageRunsTheMethodOnEveryComponentThatHasIt) {
    go->SendMessage("Ping");
    go->SendMessage("Say", "Sem entregas!");
    go->SendMessage("Nobody");  // no receiver: nothing happens
    // Two entries prove that "Nobody" left no trace. Other has a Ping but no Say, so its count
    // stands at 1.
    EXPECT_EQ(r->got, (std::vector<std::string>{"Ping", "Say Sem entregas!"}));
    EXPECT_EQ(o->pings, 1);
    // A one-text method sent without a text gets an empty one.
    go->SendMessage("Say");
    EXPECT_EQ(r->got.back(), "Say ");
    // Disabled components still receive; an inactive object does not.
    o->SetEnabled(false);
    go->SendMessage("Ping");
    EXPECT_EQ(o->pings, 2);
    go->SetActive(false);
    go->SendMessage("Ping");
    EXPECT_EQ(o->pings, 2);
}

TEST_F(Messages, InvokeRunsOnGameTimeAndStopsUnderTimeScaleZero) {
    // The wait is traced in game time: 0.45 s is short of 0.5, the 5 s at scale zero add nothing,
    // and 0.1 s more makes 0.55, so the call runs then. The last full second shows that Invoke
    // fires once.
    ASSERT_TRUE(r->Invoke("Tick", 0.5f));
    h.Advance(0.45);
    EXPECT_EQ(r->ticks, 0);
    EXPECT_TRUE(r->IsInvoking("Tick"));
    Time::timeScale = 0;
    h.Advance(5);
    EXPECT_EQ(r->ticks, 0);
    Time::timeScale = 1;
    h.Advance(0.1);
    EXPECT_EQ(r->ticks, 1);
    EXPECT_FALSE(r->IsInvoking("Tick"));
    h.Advance(1);
    EXPECT_EQ(r->ticks, 1);
}

TEST_F(Messages, InvokeRepeatingFiresAtEachIntervalUntilCancelled) {
    ASSERT_TRUE(r->InvokeRepeating("Tick", 0, 1));
    h.Step();
    EXPECT_EQ(r->ticks, 1);
    // The first call came in the step above. The next are due 1, 2 and 3 s later, giving 1 + 3 =
    // 4; the extra 0.01 s keeps the third from hanging on rounding.
    h.Advance(3.01);
    EXPECT_EQ(r->ticks, 4);
    r->CancelInvoke("Tick");
    h.Advance(3);
    EXPECT_EQ(r->ticks, 4);
}

TEST_F(Messages, DelayedCallsOfADestroyedComponentNeverRun) {
    r->Invoke("Tick", 0.2f);
    r->InvokeRepeating("Ping", 0.1f, 0.1f);
    o->InvokeRepeating("Ping", 0.1f, 0.1f);
    otherPingsTotal = 0;
    // A Ref turns false when its target is destroyed, so it can be tested after the object is
    // gone, unlike r.
    Ref<Receiver> weak(r);
    Destroy(go);
    h.Advance(1);
    EXPECT_FALSE(weak);
    EXPECT_EQ(otherPingsTotal, 0);
    // The object is gone; its components with it.
    EXPECT_EQ(h.world.ObjectCount(), 0u);
}

TEST_F(Messages, AnUnknownMethodIsAnErrorWhenScheduled) {
    log::SetQuiet(true);
    // Errors are compared with the count so far, since the counter may already hold some. It goes
    // on counting while the log is quiet.
    const int before = log::ErrorCount();
    EXPECT_FALSE(r->Invoke("Tock", 1));
    EXPECT_FALSE(r->InvokeRepeating("Tock", 1, 1));
    EXPECT_EQ(log::ErrorCount(), before + 2);
    log::SetQuiet(false);
}

TEST_F(Messages, ACallMayDestroyItsOwnObject) {
    r->Invoke("SelfDestruct", 0.1f);
    // Due at the same moment as SelfDestruct, so this entry may vanish while due calls are being
    // run.
    r->InvokeRepeating("Tick", 0.1f, 0.1f);
    h.Advance(1);
    EXPECT_EQ(h.world.ObjectCount(), 0u);
}

TEST(Time, FrameTimeIsCappedScaledAndFixedStepsFollowTheScaledTime) {
    struct Steps : Component {
        KAL_COMPONENT(Steps)
        int fixed = 0;
        float fixedDelta = 0;
        void FixedUpdate() override {
            ++fixed;
            // Inside a fixed step deltaTime reads as the step length, so it is copied here; after
            // the frame it shows the frame's time again.
            fixedDelta = Time::deltaTime;
        }
        static void Describe(TypeBuilder<Steps>&) {}
    };
    RegisterComponent<Steps>();
    test::Harness h;
    auto* s = h.world.CreateObject("S")->AddComponent<Steps>();
    h.world.Step(1.0f);  // a hitch: capped at 1/3 s
    EXPECT_FLOAT_EQ(Time::deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f);
    EXPECT_EQ(s->fixed, 16);  // floor((1/3) / 0.02)
    EXPECT_FLOAT_EQ(s->fixedDelta, 0.02f);
    Time::timeScale = 0.5f;
    h.world.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
    Time::timeScale = 0;
    const int before = s->fixed;
    const double t = Time::time;
    h.Step(30);
    EXPECT_EQ(s->fixed, before);
    EXPECT_EQ(Time::time, t);
    EXPECT_GT(Time::unscaledTime, 1.0);
    // Two single steps plus 30 at scale zero: frames are counted even when game time stands still.
    EXPECT_EQ(Time::frameCount, 32);
}

struct Waiter : Component {
    KAL_COMPONENT(Waiter)
    std::vector<std::string> steps;
    Task Inner() {
        steps.push_back("inner start");
        co_await NextFrame();
        steps.push_back("inner end");
    }
    Task Run() {
        steps.push_back("start");
        co_await WaitSeconds(1);
        steps.push_back("after 1 s");
        co_await Inner();
        steps.push_back("after inner");
        co_await WaitRealSeconds(1);
        steps.push_back("after real 1 s");
    }
    static void Describe(TypeBuilder<Waiter>&) {}
};

TEST(Tasks, RunOnTheFrameThreadInOrderAndDieWithTheirComponent) {
    RegisterComponent<Waiter>();
    test::Harness h;
    GameObject* go = h.world.CreateObject("W");
    auto* w = go->AddComponent<Waiter>();
    w->StartCoroutine(w->Run());
    // StartCoroutine runs the task up to its first wait at once, so "start" is there before any
    // frame.
    EXPECT_EQ(w->steps, (std::vector<std::string>{"start"}));
    h.Advance(0.9);
    EXPECT_EQ(w->steps.size(), 1u);
    while (w->steps.size() < 3 && Time::time < 2) h.Step();
    EXPECT_EQ(w->steps, (std::vector<std::string>{"start", "after 1 s", "inner start"}));
    EXPECT_GE(Time::time, 1.0);
    // The inner task waits one frame; the outer one goes on in the same pass as it ends.
    h.Step();
    EXPECT_EQ(w->steps, (std::vector<std::string>{"start", "after 1 s", "inner start", "inner end", "after inner"}));
    Time::timeScale = 0;  // real-time waits go on while paused
    h.Advance(1.1);
    EXPECT_EQ(w->steps.back(), "after real 1 s");
    // Game time must move again, or the second task's WaitSeconds(1) would never come due and the
    // check below would show nothing.
    Time::timeScale = 1;

    auto* w2 = go->AddComponent<Waiter>();
    w2->StartCoroutine(w2->Run());
    Destroy(go);
    h.Advance(2);  // the task is gone with its component: no crash, nothing more
}

}  // namespace
}  // namespace kal
