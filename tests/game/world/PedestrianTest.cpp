// A pedestrian on a square loop of pavement: it walks its route with swinging legs and never
// strays further from its line than its side room; it stops before the player standing in its way
// and walks on once the way is free, turns back when the way stays blocked, and steps aside for a
// vehicle coming at it.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/world/Pedestrian.h"
#include "support/FakeVehicle.h"
#include "support/Harness.h"

namespace kal::test {
namespace {

// A loop 20 x 20 from (0, 0, 0) round to (0, 0, 20): along +X first.
const std::vector<Vec3> kLoop = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}};

struct Street {
    Street() {
        RegisterComponent<Pedestrian>();
        GameObject* go = h.world.CreateObject("Pedestre");
        legLeft = h.world.CreateObject("PernaEsquerda");
        legLeft->transform.SetParent(&go->transform, false);
        h.world.CreateObject("PernaDireita")->transform.SetParent(&go->transform, false);
        walker = go->AddComponent<Pedestrian>();
        walker->route = kLoop;
    }
    ~Street() { h.world.DestroyAll(); }
    Vec3 At() const { return walker->transform->Position(); }
    // Distance from the loop's nearest side.
    static float OffLine(Vec3 p) {
        float best = 1e30f;
        for (size_t i = 0; i < kLoop.size(); ++i) {
            const Vec3 a = kLoop[i], b = kLoop[(i + 1) % kLoop.size()];
            const float t = math::Clamp01(glm::dot(p - a, b - a) / glm::dot(b - a, b - a));
            best = std::min(best, glm::distance(p, a + (b - a) * t));
        }
        return best;
    }
    GameObject* Other(const char* tag, Vec3 at) {
        GameObject* o = h.world.CreateObject(tag);
        o->tag = tag;
        o->transform.SetPosition(at);
        return o;
    }

    Harness h;
    Pedestrian* walker = nullptr;
    GameObject* legLeft = nullptr;
};

TEST(Pedestrian, WalksItsRouteWithSwingingLegsAndKeepsToItsLine) {
    Street s;
    // Placed beside its route, it joins it at the nearest point and walks on along it.
    s.walker->transform->SetPosition({7, 0, 0.3f});
    s.h.Step(1);
    EXPECT_LT(glm::distance(s.At(), Vec3(7, 0, 0)), 0.1f);
    EXPECT_EQ(s.walker->next, 1);
    float walked = 0, widestSwing = 0, furthest = 0;
    Vec3 last = s.At();
    for (int i = 0; i < 60 * 40; ++i) {
        s.h.Step(1);
        walked += glm::distance(s.At(), last);
        last = s.At();
        furthest = std::max(furthest, Street::OffLine(s.At()));
        const float pitch = math::EulerAngles(s.legLeft->transform.LocalRotation()).x;
        widestSwing = std::max(widestSwing, std::min(pitch, 360 - pitch));
    }
    EXPECT_NEAR(walked, 40 * s.walker->speed, 1.0f) << "walks at its pace, round the corners";
    EXPECT_LT(furthest, 0.01f) << "nobody about: on its line";
    EXPECT_GT(widestSwing, 15.0f);
    EXPECT_LT(glm::distance(s.At(), Vec3(1, 0, 20)), 0.5f) << "52 walked from 7: two sides and 19 along the third";
}

TEST(Pedestrian, StopsBeforeThePlayerInItsWayAndWalksOnWhenTheWayIsFree) {
    Street s;
    GameObject* player = s.Other("Player", {5, 0, 0});
    float closest = 1e30f;
    for (int i = 0; i < 60 * 3; ++i) {
        s.h.Step(1);
        closest = std::min(closest, glm::distance(s.At(), player->transform.Position()));
    }
    EXPECT_TRUE(s.walker->waiting);
    EXPECT_GT(closest, 0.8f) << "it never walks into the player";
    EXPECT_LE(Street::OffLine(s.At()), s.walker->sideRoom + 1e-3f) << "stepping aside stays on the pavement";
    player->transform.SetPosition({-30, 0, -30});
    s.h.Step(120);
    EXPECT_FALSE(s.walker->waiting);
    EXPECT_GT(s.At().x, 5.5f) << "walked on past where the player stood";
}

TEST(Pedestrian, TurnsBackWhenItsWayStaysBlocked) {
    Street s;
    s.Other("Player", {5, 0, 0});
    s.h.Step(60 * 3.5);
    EXPECT_TRUE(s.walker->waiting);
    const Vec3 stoppedAt = s.At();
    float jump = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        const Vec3 before = s.At();
        s.h.Step(1);
        jump = std::max(jump, glm::distance(before, s.At()));
    }
    EXPECT_FALSE(s.walker->waiting);
    EXPECT_EQ(s.walker->step, -1);
    EXPECT_LT(s.At().x, stoppedAt.x - 1) << "walking back the way it came";
    EXPECT_LT(jump, 0.05f) << "turning round, it does not jump to the other side of its line";
}

TEST(Pedestrian, StepsAsideForAVehicleComingAtItAndStaysOnThePavement) {
    Street s;
    // A motorbike riding along the kerb side of the pavement, towards the pedestrian.
    GameObject* bike = s.Other("Motorbike", {14, 0, -0.6f});
    bike->AddComponent<FakeVehicle>();
    s.h.Step(1);
    s.walker->LookAround();
    float closest = 1e30f, furthest = 0;
    for (int i = 0; i < 90; ++i) {
        bike->transform.SetPosition(bike->transform.Position() + Vec3(-6.0f / 60, 0, 0));
        s.h.Step(1);
        closest = std::min(closest, glm::distance(s.At(), bike->transform.Position()));
        furthest = std::max(furthest, Street::OffLine(s.At()));
    }
    EXPECT_GT(closest, 0.9f) << "it made room";
    EXPECT_LE(furthest, s.walker->sideRoom + 1e-3f);
    EXPECT_GT(s.At().z, 0.2f) << "away from the bike's side";
}

// Out of sight far from the player it waits where it is; it walks on once the player comes back.
TEST(Pedestrian, WaitsWhereItIsWhileThePlayerIsFarAway) {
    Street s;
    GameObject* player = s.Other("Player", {10, 0, 10 + Pedestrian::kAwake * 1.5f});
    s.h.Step(1);
    const Vec3 before = s.At();
    s.h.Advance(3);
    EXPECT_LT(glm::distance(s.At(), before), 1e-4f) << "far away";
    player->transform.SetPosition({10, 0, 10});
    s.h.Advance(3);
    EXPECT_GT(glm::distance(s.At(), before), 2.0f) << "the player is near";
}

}  // namespace
}  // namespace kal::test
