// The marker over the current delivery address: a beam of light rising from the address, a
// ring on the ground and a turning pin above it, drawn unlit so it reads the same by day and by
// night.
//
// It must read from across the city, through the fog and past the buildings and trees in the way:
// beyond `nearDistance` from the main camera the whole marker is drawn nearer, on the line from
// the camera to the address, shrunk by the same factor. It keeps its place and size on screen,
// stays clear of the fog, and only what stands nearer than `nearDistance` can hide it, like a
// waypoint. The pin and the beam's width also grow with the distance (`pinGrowth` and `beamGrowth`
// per unit, from 1 up to `pinMax` and `beamMax` times) so that they stay a few pixels wide far
// away.
//
// Children: "Beam", "Ring", "Pin".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class DeliveryMarker : public Component {
    KAL_COMPONENT(DeliveryMarker)
public:
    Vec3 target{0, 0, 0};      // the address point (its foot, on the pavement)
    float nearDistance = 20;   // well inside the fog's start
    float pinHeight = 5;       // units above the address, before growth
    float pinGrowth = 0.035f;  // pin scale per unit of distance
    float pinMax = 7;
    float beamGrowth = 0.02f;  // beam width scale per unit of distance
    float beamMax = 8;
    float spin = 120;  // degrees per second

    Ref<GameObject> pin;
    Ref<GameObject> beam;

    void Awake() override;
    void LateUpdate() override;

    // The scale of the pin at `distance` units from the camera.
    float PinScaleAt(float distance) const;
    float BeamScaleAt(float distance) const;

    static void Describe(TypeBuilder<DeliveryMarker>& t);

private:
    float turn_ = 0;
};

}  // namespace kal
