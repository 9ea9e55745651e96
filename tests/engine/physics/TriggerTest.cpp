#include "PhysicsFixture.h"

namespace kal::test {
namespace {

class TriggerTest : public PhysicsTest {
protected:
    std::vector<std::string> log;
    // A static trigger volume 4 wide around x = 0, listening.
    BoxCollider* Zone() {
        BoxCollider* zone = StaticBox("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
        zone->isTrigger = true;
        zone->AddComponent<TriggerLog>()->log = &log;
        return zone;
    }
    CharacterController* Walker(const Vec3& pos) {
        GameObject* go = Object("Walker", pos);
        auto* cc = go->AddComponent<CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        go->AddComponent<TriggerLog>()->log = &log;
        return cc;
    }
    void MoveTo(CharacterController* cc, float x) {
        Time::deltaTime = 1.0f / 60;
        cc->Move(Vec3(x - cc->transform->Position().x, 0, 0));
        Steps(1);
    }
};

TEST_F(TriggerTest, EnterAndExitOnceEachOnBothObjects) {
    Zone();
    CharacterController* cc = Walker(Vec3(-6, 1, 0));
    Steps(2);
    EXPECT_TRUE(log.empty());
    MoveTo(cc, -1);
    MoveTo(cc, 0);
    MoveTo(cc, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Walker", "Walker enter Zone"}));
    log.clear();
    MoveTo(cc, 6);
    Steps(3);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone exit Walker", "Walker exit Zone"}));
}

TEST_F(TriggerTest, FallingBodyPassesThroughAndStaticCollidersNeverReport) {
    Zone();
    StaticBox("Post", Vec3(0, 1, 0), Vec3(0.5f, 3, 0.5f))->AddComponent<TriggerLog>()->log = &log;
    Rigidbody* rock = DynamicBox("Rock", Vec3(1.5f, 5, 1.5f), Vec3(0.5f, 0.5f, 0.5f));
    rock->AddComponent<TriggerLog>()->log = &log;
    Seconds(2);
    // Through the volume without being stopped; the static post inside it never counts.
    EXPECT_LT(rock->transform->Position().y, -3);
    EXPECT_EQ(log,
              (std::vector<std::string>{"Zone enter Rock", "Rock enter Zone", "Zone exit Rock", "Rock exit Zone"}));
}

// A vehicle's box that is solid while parked and a trigger while ridden, with a walker inside.
TEST_F(TriggerTest, SwitchingToSolidEndsTheOverlapAndBackStartsItAgain) {
    GameObject* bike = Object("Bike", Vec3(0, 1, 0));
    auto* box = bike->AddComponent<BoxCollider>();
    box->size = Vec3(2, 2, 3);
    box->isTrigger = true;
    auto* rb = bike->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeAll;
    rb->useGravity = false;
    bike->AddComponent<TriggerLog>()->log = &log;
    CharacterController* cc = Walker(Vec3(0, 1, 0));
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Bike enter Walker", "Walker enter Bike"}));
    log.clear();
    box->isTrigger = false;
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Bike exit Walker", "Walker exit Bike"}));
    log.clear();
    box->isTrigger = true;
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Bike enter Walker", "Walker enter Bike"}));
    EXPECT_NE(cc, nullptr);
}

// A parked vehicle in a garage's static volume: its body falls asleep and is still inside.
TEST_F(TriggerTest, ABodyAsleepInsideAStaticVolumeStaysInside) {
    Zone();
    GameObject* bike = Object("Bike", Vec3(0, 1, 0));
    bike->AddComponent<BoxCollider>()->size = Vec3(1, 1, 2);
    auto* rb = bike->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeAll;
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Bike"}));
    log.clear();
    Seconds(5);
    ASSERT_TRUE(rb->IsSleeping());
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(TriggerTest, DisabledOrDestroyedCollidersLeaveWithoutAnExit) {
    Zone();
    CharacterController* cc = Walker(Vec3(0, 1, 0));
    Rigidbody* crate = DynamicBox("Crate", Vec3(1, 1, 1), Vec3(0.5f, 0.5f, 0.5f));
    crate->useGravity = false;
    Steps(1);
    EXPECT_EQ(log.size(), 3u);  // two for the walker, one for the crate (it has no listener)
    log.clear();
    cc->SetEnabled(false);
    Steps(2);
    EXPECT_TRUE(log.empty());
    // Enabled again while still inside: a fresh enter.
    cc->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Walker", "Walker enter Zone"}));
    log.clear();
    h.world.Destroy(cc->gameObject);
    h.world.Destroy(crate->gameObject);
    Steps(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerTest, ACallbackMayDestroyWhatItTouches) {
    BoxCollider* zone = Zone();
    zone->GetComponent<TriggerLog>()->onEnter = [this](Collider* other) { h.world.Destroy(other->gameObject); };
    Walker(Vec3(0, 1, 0));
    Object("Other", Vec3(0.5f, 1, 0))->AddComponent<CharacterController>();
    Steps(3);
    // The zone hears both; the walker, destroyed by the first call, hears nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Walker", "Zone enter Other"}));
    EXPECT_EQ(GameObject::Find("Walker"), nullptr);
}

}  // namespace
}  // namespace kal::test
