// A motorbike: the component on every motorbike object (tag "Motorbike", unique name).
//
// It drives with the shared core (WheeledVehicle: input, torque, brake, steering, speed cap,
// upright body, sounds, buttons, the two states and the reset) on four physics wheels in two
// side-by-side pairs: a two-wheeler simulated on four. What is its own: it leans the visible bike
// into corners, lifts the front in a wheelie (visual only; it raises the engine pitch and the
// first-person eye), poses the rigged fork and swing arm from the wheel pairs, takes the parked
// and riding poses of its bones, puts the dismounting rider down within a unit of its centre, and
// rides with MotorbikeFPSCam and MotorbikeTPSCam.
//
// The template provides, below the bike object, "Cube", "Wheels/..." (with the mid-wheel markers
// "FrontMidleWheel" and "BackMidleWheel"), "RotZ/RotX/Motorcycle1/Armature/Bone.016/..." and
// "RotZ/RotX/Human1"; see Motorbike.cpp's lookup section.
#pragma once

#include "game/vehicles/WheeledVehicle.h"

namespace kal {

class Motorbike : public WheeledVehicle {
    KAL_COMPONENT(Motorbike)
public:
    // Rolling resistance of each wheel, a fraction of its load.
    static constexpr float kRollingResistance = 0.06f;
    Ref<GameObject> root;
    Ref<GameObject> steer;
    Ref<GameObject> frontMidleWheel;
    Ref<GameObject> frontVisualSuspension;
    Ref<GameObject> frontVisualWheel;
    float defaultFrontMidleWheelPosY = 0;
    float defaultFrontVisualSuspensionPosY = 0;
    float frontVisualSuspensionAngle = 0;
    Ref<GameObject> backMidleWheel;
    Ref<GameObject> backVisualSuspension;
    Ref<GameObject> backVisualWheel;
    float defaultBackMidleWheelPosY = 0;
    Ref<GameObject> rotZ;
    Ref<GameObject> wheelieObj;
    float wheelie = 0;  // -1 full wheelie .. 0; right stick pulled back with throttle asks for it

    void ApplyVisualFrontSuspension() override;
    void ApplyVisualBackSuspension() override;
    void ApplyWheelie();

    void FirstPerson() override;
    void ThirdPerson() override;

    static void Describe(TypeBuilder<Motorbike>& t);

protected:
    const char* Kind() const override { return "motorbike"; }
    void WakeModel(bool& missing) override;
    void Lean(float dt) override;
    float ExtraEnginePitch() const override;
    void ApplyVisuals() override;
    void ApplyRidingPose() override;
    void ApplyParkedPose() override;
    void PutRiderDown(Transform& rider) override;

private:
    void CaptureRestGeometry();
};

}  // namespace kal
