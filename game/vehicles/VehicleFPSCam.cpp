/*
 * Finds the shared look rig by name and eases its two pivots toward the wanted angles, yaw on one
 * object and pitch on the other.
 */
#include "game/vehicles/VehicleFPSCam.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/input/InputManager.h"

namespace kal {

GameObject* VehicleFPSCam::FindOrCreate(World& world, const std::string& name) {
    if (GameObject* go = world.Find(name)) return go;
    return world.CreateObject(name);
}

void VehicleFPSCam::AttachAtOrigin(Transform& child, Transform* parent) {
    child.SetParent(parent, false);
    child.SetLocalPosition(Vec3(0));
    child.SetLocalRotation(math::Identity());
}

void VehicleFPSCam::FindRig() {
    World& world = *gameObject->world;
    if (GameObject* go = world.Find("InputManager")) inputManager = go->GetComponent<InputManager>();
    cam = FindOrCreate(world, "Cam");
    camRotY = FindOrCreate(world, "CamRotY");
    camRotX = FindOrCreate(world, "CamRotX");
}

// Needs FindRig first: with either pivot unset it does nothing. Each call starts from the present
// rotation, so the turn builds up over repeated calls; dt = 0.02 gives a blend weight of 0.05.
void VehicleFPSCam::LookToward(float yaw, float pitch, float dt) {
    if (!camRotY || !camRotX) return;
    Transform& y = camRotY->transform;
    Transform& x = camRotX->transform;
    y.SetLocalRotation(math::RotationBlend(y.LocalRotation(), math::Euler(0, yaw, 0), 2.5f * dt));
    x.SetLocalRotation(math::RotationBlend(x.LocalRotation(), math::Euler(pitch, 0, 0), 2.5f * dt));
}

}  // namespace kal
