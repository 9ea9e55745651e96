// Whole tours ridden through the city's streets by keyboard, with nothing carried: a rider who
// knows the street grid follows the card from the depot to each address, brakes, hands over with
// Shift and rides on; after the statement, f starts the next tour. This is what a tour pays and
// how long it takes on each delivery vehicle; the figures are printed for the people who tune the
// pay (KAL_DELIVERY_TOURS=n rides more tours).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tests/scenarios/DeliveryFixture.h"

namespace kal::test {
namespace {

// The city's street grid (tools/citygen/layout.json): streets along X at these z, along Z at
// these x, each the whole length of the map.
const std::vector<float> kStreetsAlongX = {-90, -25, 5, 65, 125, 190};
const std::vector<float> kStreetsAlongZ = {-60, 0, 35, 90, 150};
const Vec3 kDepots[] = {{0, 0, -1}, {28, 0, 67}, {67, 0, 125}};

struct Street {
    bool alongX = true;  // z = at; otherwise x = at
    float at = 0;
};

Street NearestStreet(const Vec3& p) {
    Street best{true, kStreetsAlongX[0]};
    float gap = 1e9f;
    for (float z : kStreetsAlongX)
        if (std::abs(p.z - z) < gap) gap = std::abs(p.z - z), best = {true, z};
    for (float x : kStreetsAlongZ)
        if (std::abs(p.x - x) < gap) gap = std::abs(p.x - x), best = {false, x};
    return best;
}

Vec3 OnStreet(const Street& s, const Vec3& p) { return s.alongX ? Vec3(p.x, 0, s.at) : Vec3(s.at, 0, p.z); }
Vec3 Crossing(const Street& a, const Street& b) { return a.alongX ? Vec3(b.at, 0, a.at) : Vec3(a.at, 0, b.at); }

// Waypoints from `from` to the road beside the hand-over point: along the streets, turning at
// crossings, ending 2.5 units from the street's middle towards the point.
std::vector<Vec3> Route(const Vec3& from, const Vec3& point) {
    const Street a = NearestStreet(from), b = NearestStreet(point);
    const Vec3 onB = OnStreet(b, point);
    const Vec3 side = Vec3(point.x, 0, point.z) - onB;
    const Vec3 door = onB + (glm::length(side) > 0 ? glm::normalize(side) * 2.5f : Vec3(0));
    if (a.alongX == b.alongX && a.at == b.at) return {door};
    if (a.alongX != b.alongX) return {Crossing(a, b), door};
    // Parallel streets: over the cross street that makes the shortest way.
    Street via{!a.alongX, 0};
    float best = 1e9f;
    for (float c : a.alongX ? kStreetsAlongZ : kStreetsAlongX) {
        const float f = a.alongX ? from.x : from.z, t = a.alongX ? door.x : door.z;
        const float way = std::abs(f - c) + std::abs(t - c);
        if (way < best) best = way, via.at = c;
    }
    return {Crossing(a, via), Crossing(via, b), door};
}

float Heading(const Transform& t) {
    const Vec3 f = t.Forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}

struct TourFigures {
    size_t jobs = 0;
    double seconds = 0;  // from the tour's start to the next tour's start (the countdown included)
    int pay = 0;
    bool paid = false;
};

class DeliveryRide : public DeliveryScenario {
protected:
    void Key(const char* key, bool on) {
        bool& held = keys_[key];
        if (held == on) return;
        held = on;
        if (on) InputInject::KeyDown(key);
        else InputInject::KeyUp(key);
    }
    void ReleaseAll() {
        for (auto& [k, held] : keys_)
            if (held) InputInject::KeyUp(k);
        keys_.clear();
    }

    // Rides the route to the current job and stops at the door. False when it took too long.
    bool RideToCurrentJob(Vehicle* b, Delivery* d) {
        Vec3 point;
        float distance = 0;
        if (!d->NearestPoint(point, distance)) return false;
        const std::vector<Vec3> route = Route(Pose(b).Position(), point);
        size_t k = 0;
        // The first stretch runs along the middle of the street it stands in (not along the
        // kerb of the last door), so the lane keeps it clear of the cars parked there.
        Vec3 segmentStart = OnStreet(NearestStreet(Pose(b).Position()), Pose(b).Position());
        double slowSince = -1;
        double reverseUntil = -1;
        int tries = 0;
        const bool arrived = game->StepUntil(
            [&] {
                const Vec3 p3 = Pose(b).Position();
                const Vec3 p(p3.x, 0, p3.z);
                const float v = b->ForwardVelocity();
                d->NearestPoint(point, distance);
                const bool last = k + 1 == route.size();
                if (last && distance <= 4.2f) return true;
                if (!last && glm::length(route[k] - p) < 4) segmentStart = route[k++];
                const Vec3 end = route[k];
                const Vec3 seg = end - segmentStart;
                const float len = std::max(glm::length(seg), 0.01f);
                const Vec3 dir = seg / len;
                const float along = math::Clamp(glm::dot(p - segmentStart, dir) + 7, 0, len);
                const float toEnd = glm::length(end - p);
                // Keeps to the right-hand lane until the last stretch to the door: wide round the
                // delivery vehicles that wait in the middle of the streets of the depots (where
                // nobody parks), close in elsewhere, clear of the cars parked along the kerb.
                bool byDepot = false;
                for (const Vec3& depot : kDepots) byDepot = byDepot || glm::length(depot - p) < 25;
                const float lane = last && toEnd < 15 ? 0.0f : byDepot ? 2.0f : 1.1f;
                const Vec3 aim = segmentStart + dir * along + Vec3(dir.z, 0, -dir.x) * lane;
                const float want = std::atan2(aim.x - p.x, aim.z - p.z) * math::kRad2Deg;
                const float err = math::DeltaAngle(Heading(Pose(b)), want);

                // Unstick: a bike that makes no way backs off for a moment.
                const double now = Time::time;
                if (now < reverseUntil) {
                    // Steering while backing off, or straight when that did not free it (a
                    // turn can sweep the side of a van into a post).
                    const bool steer = tries % 2 == 1;
                    Key("w", false), Key("s", true), Key("a", steer && err > 0), Key("d", steer && err < 0);
                    return false;
                }
                // Each try in a row backs off farther (a van needs more room than a bike).
                if (std::abs(v) < 0.3f) {
                    if (slowSince < 0) slowSince = now;
                    if (now - slowSince > 2.5) {
                        reverseUntil = now + 1.2 * ++tries;
                        slowSince = -1;
                    }
                } else {
                    slowSince = -1;
                    if (std::abs(v) > 3) tries = 0;
                }

                float speed = 15;
                if (std::abs(err) > 50) speed = 3;
                else if (std::abs(err) > 20) speed = 6;
                if (!last && toEnd < 16) speed = std::min(speed, 6.0f);
                if (last && toEnd < 14) speed = std::min(speed, 4.0f);
                Key("d", err > 3);
                Key("a", err < -3);
                Key("w", v < speed - 0.5f);
                Key("s", v > speed + 2);
                return false;
            },
            240);
        Key("w", false), Key("a", false), Key("d", false);
        // Brake to a stand at the door.
        Key("s", true);
        game->StepUntil([&] { return b->ForwardVelocity() < 0.3f; }, 5);
        Key("s", false);
        return arrived;
    }

    // Rides every job of the running tour; then the statement shows.
    void RideTour(Vehicle* b, Delivery* d) {
        while (d->startDelivery) {
            const int job = d->currentDelivery;
            const double t0 = Time::time;
            const bool ok = RideToCurrentJob(b, d);
            if (std::getenv("KAL_DELIVERY_DEBUG"))
                std::printf("  job %d: %s in %.1f s, at %.1f %.1f, time left %.1f\n", job, ok ? "arrived" : "LOST",
                            Time::time - t0, Pose(b).Position().x, Pose(b).Position().z, d->deliveryTime);
            if (!ok) return;
            Press("left shift");
            Release("left shift");
            if (!d->waitFinishDelivery) return;
            game->StepUntil([&] { return !d->waitFinishDelivery; }, d->completeWaitFinishDeliveryTime + 3);
            // The 3-second pause, or the statement after the last job.
            game->StepUntil([&] { return !d->startDelivery || d->currentDelivery != job; }, 5);
        }
        ReleaseAll();
    }

    // Rides `count` tours on a bike from its depot; the figures of each.
    std::vector<TourFigures> RideTours(const std::string& bikeName, int count) {
        std::vector<TourFigures> figures;
        Vehicle* b = Bike(bikeName);
        Delivery* d = TourOf(b);
        if (!b || !d) {
            ADD_FAILURE() << bikeName;
            return figures;
        }
        GetOn(b);
        double start = Time::time;
        for (int i = 0; i < count; ++i) {
            TourFigures f;
            f.jobs = d->deliveries.size();
            const int money = Database::data.money;
            RideTour(b, d);
            game->Step(2);
            if (d->startDelivery) {
                ADD_FAILURE() << bikeName << ": the rider lost the way on tour " << i;
                return figures;
            }
            f.pay = Database::data.money - money;
            f.paid = f.pay > 0;
            game->Advance(1.0);  // reads the statement
            Press("f");
            Release("f");
            game->StepUntil([&] { return d->startDelivery; }, 6);
            f.seconds = Time::time - start;
            start = Time::time;
            figures.push_back(f);
        }
        return figures;
    }

    std::map<const char*, bool> keys_;
};

TEST_F(DeliveryRide, ToursRiddenThroughTheStreetsPayFairlyOnEachBike) {
    const char* env = std::getenv("KAL_DELIVERY_TOURS");
    const int tours = env && std::atoi(env) > 0 ? std::atoi(env) : 2;
    struct Summary {
        double seconds = 0, pay = 0, jobs = 0;
        int tours = 0;
    };
    std::map<std::string, Summary> summaries;
    uint64_t seed = 2026;
    for (const char* name : {"MT001Delivery", "Motorbike2Delivery", "car1Delivery"}) {
        SCOPED_TRACE(name);
        Random::Seed(seed++);
        StartInTheCity();
        if (!TourOf(Bike(name))) {
            EXPECT_STRNE(name, "Motorbike2Delivery") << "the delivery bikes are in the city";
            EXPECT_STRNE(name, "MT001Delivery");
            EXPECT_STRNE(name, "car1Delivery");
            continue;
        }
        Summary& s = summaries[name];
        for (const TourFigures& f : RideTours(name, tours)) {
            EXPECT_TRUE(f.paid) << "every job of a tour is in time for a rider who knows the way";
            std::printf("%-20s tour: %2zu jobs, %5.1f s, pays %d\n", name, f.jobs, f.seconds, f.pay);
            s.seconds += f.seconds, s.pay += f.pay, s.jobs += double(f.jobs), ++s.tours;
        }
        ASSERT_EQ(s.tours, tours);
        const Delivery* d = TourOf(Bike(name));
        // A tour has 1 to 10 jobs, 5.5 on average; a typical tour is that many of the jobs ridden.
        const double perJob = s.seconds / s.jobs;
        const double typicalTour = 5.5 * perJob;
        const double typicalPay = 5.5 * d->deliveryValue;
        std::printf(
            "%-20s %.1f s a job: a typical tour (5.5 jobs) lasts %.1f min and pays %.0f (%.0f a minute); "
            "500 takes %.1f tours\n",
            name, perJob, typicalTour / 60, typicalPay, typicalPay / (typicalTour / 60), 500 / typicalPay);
        EXPECT_GE(500 / typicalPay, 3) << "the first vehicle takes three to five tours";
        EXPECT_LE(500 / typicalPay, 5);
        EXPECT_GT(typicalTour, 60) << "a tour of a few minutes";
        EXPECT_LT(typicalTour, 6 * 60);
        InputInject::ResetAll();
    }
}

}  // namespace
}  // namespace kal::test
