// A person walking the pavements: follows `route`, a closed loop of points on the pavement, at
// `speed`, swinging the legs "PernaEsquerda" and "PernaDireita" (children of its object) as it
// goes. The player and the vehicles (objects tagged "Player", "Motorbike" or "Car") are in its way
// or not: it stops before one standing in its way, steps aside (at most `sideRoom` off its line,
// so it never leaves the pavement for the road) for one coming near, and turns back when its way
// stays blocked for `patience` seconds.
//
// Cheap per frame: a few vector operations and two leg poses. The vehicles near it are looked up
// once a second (staggered), not every frame. Farther than `kAwake` from the player (beyond the
// fog's end, where nobody sees it) it waits where it is and costs nothing.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Pedestrian : public Component {
    KAL_COMPONENT(Pedestrian)
public:
    std::vector<Vec3> route;  // world points on the pavement, walked in order and back to the first
    float speed = 1.3f;       // walking pace, units per second
    float sideRoom = 0.45f;   // how far it may step aside from its line, either way
    float patience = 4;       // seconds it waits for a blocked way before it turns back

    // Within this distance ahead, a person or vehicle on its line makes it stop; within
    // `kNear` (`kNearVehicle` for a moving vehicle) it steps aside.
    static constexpr float kStopAhead = 1.6f;
    static constexpr float kNear = 3.5f;
    static constexpr float kNearVehicle = 6;
    static constexpr float kAwake = 200;

    // What it is doing, for tests and the legs.
    bool waiting = false;
    float offset = 0;  // sideways from its line, + to its left
    int next = 1;      // the route point it walks to
    int step = 1;      // +1 along the route, -1 back

    void Start() override;
    void Update() override;
    // Looks up the vehicles near it; runs as a repeating delayed call.
    void LookAround();

    static void Describe(TypeBuilder<Pedestrian>& t);

private:
    struct Other {
        Vec3 position;
        Vec3 velocity;
    };
    void Gather(std::vector<Other>& out);
    // Farther than kAwake from the player: it waits and does not look around.
    bool Asleep() const;
    int Wrap(int i) const;

    Vec3 onLine_{0, 0, 0};  // where it is on its line, before the sideways step
    float phase_ = 0;
    float waited_ = 0;
    std::vector<Other> others_;  // kept between frames: no allocation per frame
    std::vector<Ref<GameObject>> near_;
    std::vector<Vec3> lastSeen_;
    Ref<GameObject> player_;
    Transform* legLeft_ = nullptr;  // its own children, gone only with it
    Transform* legRight_ = nullptr;
};

}  // namespace kal
