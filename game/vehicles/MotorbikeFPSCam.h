// The rider's-eye view of a motorbike, on the main camera's object while first-person is chosen.
//
// It hangs the shared look rig (VehicleFPSCam) from the bike's wheelie pivot "RotZ/RotX", so the
// view leans and pitches with the bike, and places the eye markers "FpsCam1" (seated) and
// "FpsCam2" (full wheelie) under the same pivot. Every physics step the eye blends between the
// two markers by the bike's wheelie and the right stick looks around (up to 45 degrees either
// side and 45 up, never down); throttle with the stick pulled back (the wheelie gesture)
// recentres the view.
//
// Set `motorcycle` right after adding the component (Motorbike::FirstPerson does).
#pragma once

#include <string>

#include "game/vehicles/VehicleFPSCam.h"

namespace kal {

class Motorbike;

class MotorbikeFPSCam : public VehicleFPSCam {
    KAL_COMPONENT(MotorbikeFPSCam)
public:
    // Seated eye marker: height, and forward offset by bike name.
    static constexpr float kSeatHeight = 1.021524f;
    static float SeatForward(const std::string& bikeName);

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
