// The rider's-eye view of a motorbike, on the main camera's object while first-person is chosen.
//
// It builds (or reuses) one shared rig, found anywhere by name: "Cam" (eye position) under the
// bike's wheelie pivot "RotZ/RotX", "CamRotY" (look yaw) under it, "CamRotX" (look pitch) under
// that, and the main camera under "CamRotX"; plus the eye markers "FpsCam1" (seated) and
// "FpsCam2" (full wheelie) under the same pivot. Every physics step the eye blends between the
// two markers by the bike's wheelie and the right stick looks around (up to 45 degrees either
// side and 45 up, never down). The rig outlives the component and stays under the last bike.
//
// Set `motorcycle` right after adding the component (Motorbike::FirstPerson does).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class InputManager;
class Motorbike;

class MotorbikeFPSCam : public Component {
    KAL_COMPONENT(MotorbikeFPSCam)
public:
    // Seated eye marker: height, and forward offset by bike name.
    static constexpr float kSeatHeight = 1.021524f;
    static float SeatForward(const std::string& bikeName);

    Ref<InputManager> inputManager;
    Ref<GameObject> cam;
    Ref<GameObject> camRotY;
    Ref<GameObject> camRotX;
    Ref<GameObject> fpsCam1;
    Ref<GameObject> fpsCam2;
    Ref<Motorbike> motorcycle;

    void Start() override;
    void FixedUpdate() override;

    static void Describe(TypeBuilder<MotorbikeFPSCam>& t);

private:
    bool built_ = false;
    void Build();
};

}  // namespace kal
