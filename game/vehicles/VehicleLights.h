// A vehicle's headlight and tail light at night.
//
// Every motorbike and car gets one when it wakes (WheeledVehicle adds it): it finds the model's
// lamp surfaces (the sub-meshes drawn with a material named "...Headlight" or "...Taillight") and
// puts a light at the middle of each kind, on the lamp's own part so it follows the steering: a
// spot light shining ahead and a little down onto the road, and a small red point light behind.
// They are on while the night set is in force (DayNight::night) and the vehicle is ridden; a
// parked vehicle keeps them off unless `parkedLightsOn` (every lit vehicle near the view costs
// the software renderer a light on the whole street).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Light;

class VehicleLights : public Component {
    KAL_COMPONENT(VehicleLights)
public:
    Color headlightColor{1, 0.93f, 0.78f, 1};
    float headlightIntensity = 4.5f;
    float headlightRange = 24;
    float headlightAngle = 60;  // the cone's full width, degrees
    float headlightDip = 6;     // degrees below the vehicle's forward direction
    Color tailLightColor{1, 0.08f, 0.04f, 1};
    float tailLightIntensity = 1.2f;
    float tailLightRange = 3.5f;
    bool parkedLightsOn = false;

    Light* Headlight() const { return headlight_.Get(); }
    Light* TailLight() const { return tailLight_.Get(); }

    void Start() override;
    void Update() override;
    // Switches the lights on or off to match the day or night set and the vehicle's state.
    void Apply();
    static void Describe(TypeBuilder<VehicleLights>& t);

private:
    Ref<Light> headlight_, tailLight_;
    bool on_ = false;
    bool Wanted() const;
};

}  // namespace kal
