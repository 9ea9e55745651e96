// What the first-person views of the motorbike and the car share: the look rig.
//
// The rig is three empty objects found anywhere by name and created when missing, so that one
// set serves every ride of every vehicle: "Cam" (eye position, under the vehicle), "CamRotY"
// (look left and right) under it, "CamRotX" (look up) under that, and the main camera under
// "CamRotX". It outlives the camera components and stays under the last vehicle ridden.
//
// The two first-person components derive from this; a vehicle's CameraFree removes any of them.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class InputManager;
class World;

class VehicleFPSCam : public Component {
public:
    Ref<InputManager> inputManager;
    Ref<GameObject> cam;
    Ref<GameObject> camRotY;
    Ref<GameObject> camRotX;

protected:
    // Finds the input service and the rig objects, creating the missing ones.
    void FindRig();
    static GameObject* FindOrCreate(World& world, const std::string& name);
    // Parents `child` to `parent` at the parent's origin, unturned.
    static void AttachAtOrigin(Transform& child, Transform* parent);
    // Turns the look yaw toward `yaw` degrees and the look pitch toward `pitch`, by 2.5·dt.
    void LookToward(float yaw, float pitch, float dt);

    template <class C>
    static void DescribeRig(TypeBuilder<C>& t) {
        t.template Field<Ref<GameObject>>("cam", &VehicleFPSCam::cam)
            .template Field<Ref<GameObject>>("camRotY", &VehicleFPSCam::camRotY)
            .template Field<Ref<GameObject>>("camRotX", &VehicleFPSCam::camRotX);
    }
};

}  // namespace kal
